#pragma once

#include "ScriptRun.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Scripts for TFTPSClient and the lines they log.
namespace ftpe2e {

struct Connection {
    quint16 port = 0;
    QString tls;          // "" (plain), "explicit" or "implicit"
    bool passive = true;
    QString user = QStringLiteral("tester");
    QString address = QStringLiteral("127.0.0.1");
    QString extensions = QStringLiteral("MLST, MDTM, SIZE, REST"); // as the server's FEAT names them
};

QString scheme(const Connection& c);
QString target(const Connection& c);

// A script that connects, runs body while connected and closes.
QByteArray job(const Connection& c, const QByteArray& body, const QByteArray& vars = {});
// The lines of an Open that succeeds; md5: the pinned certificate's, for TLS.
QStringList opened(const Connection& c, const QString& md5 = {});
// Everything a run of job() logs: the start, Open, between, Close and the end.
QStringList whole(const Connection& c, const QStringList& between, const QString& md5 = {});
// The summary line of a transfer; time and rate vary.
QString summary(int files, const QString& verb, const QString& amount, const QString& unit);

bool put(const QString& path, const QByteArray& bytes);

} // namespace ftpe2e
