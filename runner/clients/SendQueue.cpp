#include "runner/clients/SendQueue.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace mb {

namespace {

int limitUnsent(void*, curl_socket_t socket, curlsocktype) {
    // A socket that does not take the option (not TCP) sends as before.
    ::setsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentLimit, sizeof kUnsentLimit);
    return CURL_SOCKOPT_OK;
}

} // namespace

void keepSendQueueShort(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &limitUnsent);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, nullptr);
}

} // namespace mb
