#pragma once

// A line-based server on a loopback port of a confined fuzz target
// (Confinement.h), answering one client from a list of replies that the
// fuzzer's input gives: the first on connecting, then one for each line the
// client sends, and the next one too whenever the client stays silent for a
// moment after a reply that leaves it waiting for more (one line of several,
// a line that is no reply, a preliminary 1xx reply; any HTTP answer). A
// client that is merely slow after a whole reply is waited for, so that the
// server's replies never run ahead of the client's commands. When the
// replies run out it closes the
// connection, so the client never waits for a server that has nothing more
// to say.
//
// For FTP, a reply may hold "%p" (the data port as PASV gives it,
// "127,0,0,1,p1,p2") or "%e" (the port as EPSV gives it); the data port then
// takes one connection, sends the data bytes and closes. For SMTP, after a
// "DATA" that was answered with 354 the lines up to "." are the message; the
// reply after them says whether the message was taken. For HTTP, each reply
// is a whole answer (status line, header, body, with their own line ends)
// for the next request, a request ending with its empty line; connections
// are taken one after the other.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <thread>

namespace fuzz {

class ScriptedServer {
public:
    enum class Protocol { Ftp, Smtp, Http };

    ScriptedServer(Protocol protocol, QList<QByteArray> replies, QByteArray data);
    // Stops the server (its thread ends within moments).
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // SMTP: a message ended with "." was answered with 2xx.
    bool messageTaken() const { return messageTaken_.load(); }
    // The bytes received on data connections (FTP uploads).
    QByteArray received() const;

private:
    void serve();
    void serveConnections();
    void converse(int conn, qsizetype& next, std::chrono::steady_clock::time_point until);
    void serveData();
    // The reply with the data port put in; opens the data port the first time.
    QByteArray withPorts(QByteArray reply);

    Protocol protocol_;
    QList<QByteArray> replies_;
    QByteArray data_;
    int listener_ = -1;
    int dataListener_ = -1;
    int port_ = 0;
    int dataPort_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> messageTaken_{false};
    QByteArray received_;
    std::thread thread_;
    std::thread dataThread_;
};

} // namespace fuzz
