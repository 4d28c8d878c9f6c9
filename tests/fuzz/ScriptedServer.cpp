#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace fuzz {

namespace {

// How long the server waits for its client at most; the fuzz target's client
// gives up well before (MALLOWBRINE_NETWORK_TIMEOUT).
constexpr auto kPatience = std::chrono::seconds(5);
constexpr int kPollMs = 10;
// How long a client may stay silent before the server goes on with its next reply.
constexpr auto kSilence = std::chrono::milliseconds(20);

std::mutex g_received;

// Whether a reply leaves an FTP or SMTP client with a whole answer: its last
// line is a final reply, three digits (not 1xx) alone or before a blank.
bool isWholeReply(const QByteArray& reply) {
    QByteArray last = reply.mid(reply.lastIndexOf('\n') + 1);
    if (last.endsWith('\r'))
        last.chop(1);
    const auto digit = [&](int i) { return last.size() > i && last[i] >= '0' && last[i] <= '9'; };
    return digit(0) && digit(1) && digit(2) && last[0] != '1' && (last.size() == 3 || last[3] == ' ');
}

int listenOnLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        std::perror("scripted server");
        std::abort();
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// Waits for fd to be readable; false when stop is set or patience runs out.
bool readable(int fd, const std::atomic<bool>& stop, std::chrono::steady_clock::time_point until) {
    while (!stop.load() && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) > 0)
            return true;
    }
    return false;
}

void sendAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

ScriptedServer::ScriptedServer(Protocol protocol, QList<QByteArray> replies, QByteArray data)
    : protocol_(protocol), replies_(std::move(replies)), data_(std::move(data)) {
    listener_ = listenOnLoopback(&port_);
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
    stop_ = true;
    thread_.join();
    if (dataThread_.joinable())
        dataThread_.join();
    ::close(listener_);
    if (dataListener_ >= 0)
        ::close(dataListener_);
}

QByteArray ScriptedServer::received() const {
    std::lock_guard<std::mutex> lock(g_received);
    return received_;
}

QByteArray ScriptedServer::withPorts(QByteArray reply) {
    if (!reply.contains("%p") && !reply.contains("%e"))
        return reply;
    if (dataListener_ < 0) {
        dataListener_ = listenOnLoopback(&dataPort_);
        dataThread_ = std::thread([this] { serveData(); });
    }
    reply.replace("%p", "127,0,0,1," + QByteArray::number(dataPort_ / 256) + ',' +
                            QByteArray::number(dataPort_ % 256));
    reply.replace("%e", QByteArray::number(dataPort_));
    return reply;
}

void ScriptedServer::serve() {
    serveConnections();
    // Nothing more to say: a client that comes again is refused at once.
    ::shutdown(listener_, SHUT_RDWR);
}

void ScriptedServer::serveConnections() {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    qsizetype next = 0;
    // One connection after the other (an HTTP client makes a new one when the
    // server closed the last), until the replies run out.
    while (next < replies_.size() || (protocol_ != Protocol::Http && next == 0)) {
        if (!readable(listener_, stop_, until))
            return;
        const int conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            return;
        converse(conn, next, until);
        ::close(conn);
        if (protocol_ != Protocol::Http)
            return;
    }
}

void ScriptedServer::converse(int conn, qsizetype& next, std::chrono::steady_clock::time_point until) {
    bool clientWaits = false; // for more than the last reply gave it
    const auto reply = [&]() -> bool {
        if (next >= replies_.size())
            return false;
        QByteArray r = replies_[next++];
        if (protocol_ == Protocol::Ftp)
            r = withPorts(r);
        clientWaits = protocol_ == Protocol::Http || !isWholeReply(r);
        // An HTTP answer comes whole, with its own line ends.
        sendAll(conn, protocol_ == Protocol::Http ? r : r + "\r\n");
        return true;
    };
    // FTP and SMTP servers speak first.
    bool more = protocol_ == Protocol::Http ? next < replies_.size() : reply();
    bool inMessage = false;
    QByteArray buffer;
    while (more && !stop_.load() && std::chrono::steady_clock::now() < until) {
        // A client that says nothing after part of a reply waits for more:
        // it gets the next one. One that had a whole reply, or that sends a
        // message, is not waiting, however slowly it goes on.
        if (!readable(conn, stop_, std::chrono::steady_clock::now() + kSilence)) {
            if (clientWaits && !inMessage)
                more = reply();
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::recv(conn, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
        qsizetype eol;
        while (more && (eol = buffer.indexOf('\n')) >= 0) {
            QByteArray line = buffer.left(eol);
            buffer.remove(0, eol + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (protocol_ == Protocol::Http) {
                // A request ends with an empty line (the requests made here have no body).
                if (line.isEmpty())
                    more = reply();
                continue;
            }
            if (inMessage) {
                if (line != ".")
                    continue;
                inMessage = false;
                // Known before the reply leaves, so the client that reads it finds it set.
                if (next < replies_.size() && replies_[next].startsWith('2'))
                    messageTaken_ = true;
                more = reply();
                continue;
            }
            const bool data = protocol_ == Protocol::Smtp && line.toUpper().startsWith("DATA");
            const bool goAhead = next < replies_.size() && replies_[next].startsWith("354");
            more = reply();
            inMessage = data && goAhead;
        }
    }
}

void ScriptedServer::serveData() {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (readable(dataListener_, stop_, until)) {
        const int conn = ::accept4(dataListener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            return;
        sendAll(conn, data_);
        ::shutdown(conn, SHUT_WR);
        // An upload sends until it closes; a download has nothing to say.
        const auto idle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (readable(conn, stop_, idle)) {
            char chunk[4096];
            const ssize_t n = ::recv(conn, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            std::lock_guard<std::mutex> lock(g_received);
            received_.append(chunk, n);
        }
        ::close(conn);
    }
}

} // namespace fuzz
