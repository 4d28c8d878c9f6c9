#pragma once

#include "ScriptRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Scripts that drive any of the four clients the same way, and the lines
// each logs while connecting.
namespace clientse2e {

enum class Client { Sftp, Ftp, WebDAV, S3 };

const char* nameOf(Client client);

// Where a client goes and how it logs in. The S3 client reaches the port
// through MALLOWBRINE_S3_ENDPOINT, which run() sets.
struct Target {
    Client client = Client::Sftp;
    quint16 port = 0;
    bool tls = false;                            // FTPS (explicit) or https
    QString password = QStringLiteral("secret"); // the right one for every test server
};

// The address the client is given: "sftp://127.0.0.1:PORT" and so on (S3: its endpoint).
QString address(const Target& t);
// A script with c, the client for t, a TDirList d and a TStringList l, that runs body.
QByteArray job(const Target& t, const QByteArray& body);
// Statements that run inner while c is open and close it, or log "not opened".
QByteArray whileOpen(const QByteArray& inner);
// The lines an Open logs before it reaches the server, as full-line patterns.
QStringList connecting(const Target& t);
// The line of an Open that failed.
QString couldNotConnect(const Target& t);
// The first line of a run and the last.
extern const QString kLoading;
extern const QString kRunTime;

// Writes a file, making its folder.
bool put(const QString& path, const QByteArray& bytes);

// Runs the script with the S3 endpoint set for t.
sftpe2e::RunResult run(sftpe2e::ScriptRunner& ex, const Target& t, const QByteArray& script);
sftpe2e::RunResult runOnTerminal(sftpe2e::ScriptRunner& ex, const Target& t, const QByteArray& script,
                                 const QList<QByteArray>& replies);

} // namespace clientse2e
