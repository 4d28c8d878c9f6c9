// The unsent-bytes limit that the FTP, WebDAV and S3 connections put on
// their sockets, seen on a real connection libcurl makes to a listening
// socket of the test's own on 127.0.0.1.
#include "runner/clients/SendQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

using namespace mb;

namespace {

// A socket listening on a free loopback port; connections wait in its queue.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The unsent-bytes limit of the socket libcurl connects to the listener, -1
// when there is no connection.
int limitSeenOnConnection(bool limited) {
    Listener listener;
    if (listener.port == 0)
        return -1;
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
        return -1;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port) + "/";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    if (limited)
        keepSendQueueShort(easy);
    int seen = -1;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_perform(easy) == CURLE_OK &&
        curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD) {
        int value = 0;
        socklen_t len = sizeof value;
        if (::getsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &value, &len) == 0)
            seen = value;
    }
    curl_easy_cleanup(easy);
    return seen;
}

TEST(SendQueue, ConnectionsOfATransferHoldFewUnsentBytes) {
    // Without the limit a socket takes the system's (unset: no limit of its own).
    struct Case {
        bool limited;
        int expected;
    } cases[] = {{false, 0}, {true, kUnsentLimit}};
    for (const Case& c : cases)
        EXPECT_EQ(limitSeenOnConnection(c.limited), c.expected) << "limited " << c.limited;
}

} // namespace
