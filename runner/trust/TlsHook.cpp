#include "runner/trust/TlsHook.h"

#include "runner/trust/CertificateFile.h"


#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace mb {

namespace {

// What the context of one connection carries: the judge, the handle whose
// connection it is, and the host the connection was made for. The context
// lives as long as its connection.
struct ConnectionHook {
    TlsJudge* judge = nullptr;
    CURL* easy = nullptr;
    QString host;
};

void freeHook(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    delete static_cast<ConnectionHook*>(ptr);
}

int hookIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, &freeHook);
    return index;
}

// The host of the URL the transfer is made for, in lower case, an IPv6
// address without its brackets; empty when it cannot be read.
QString hostOfTransfer(CURL* easy) {
    const char* url = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr || *url == 0)
        return {};
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return {};
    QString host;
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part != nullptr) {
        host = QString::fromUtf8(part).toLower();
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
    }
    curl_free(part);
    curl_url_cleanup(parsed);
    return host;
}

QString socketPeerAddress(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
    } else if (addr.ss_family == AF_INET6) {
        const in6_addr& a6 = reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_addr;
        // An IPv4 address reached through an IPv6 socket is shown as IPv4.
        if (IN6_IS_ADDR_V4MAPPED(&a6))
            inet_ntop(AF_INET, &a6.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &a6, text, sizeof text);
    }
    return QString::fromLatin1(text);
}

// The address the handshake's socket is connected to. libcurl hands OpenSSL
// its own transport instead of the socket, so the socket is then not known
// here: the handle's connection says where it went.
QString peerAddressOf(const SSL* ssl) {
    if (ssl == nullptr)
        return {};
    if (const int fd = SSL_get_fd(ssl); fd >= 0)
        if (QString address = socketPeerAddress(fd); !address.isEmpty())
            return address;
    char* ip = nullptr;
    const auto* hook =
        static_cast<const ConnectionHook*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), hookIndex()));
    if (hook == nullptr || curl_easy_getinfo(hook->easy, CURLINFO_PRIMARY_IP, &ip) != CURLE_OK || ip == nullptr)
        return {};
    return QString::fromLatin1(ip);
}

int verifyServer(X509_STORE_CTX* store, void* arg) {
    const auto* hook = static_cast<const ConnectionHook*>(arg);
    bool ok = false;
    try {
        const std::optional<ServerCertificate> leaf = ServerCertificate::fromX509(X509_STORE_CTX_get0_cert(store));
        std::vector<ServerCertificate> sent;
        const STACK_OF(X509)* chain = X509_STORE_CTX_get0_untrusted(store);
        for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i)
            if (std::optional<ServerCertificate> c = ServerCertificate::fromX509(sk_X509_value(chain, i));
                c && !(leaf && *c == *leaf))
                sent.push_back(std::move(*c));
        const auto* ssl = static_cast<const SSL*>(
            X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        ok = leaf && hook->judge->judgeServer(*leaf, sent, hook->host, peerAddressOf(ssl));
    } catch (...) {
        ok = false;
    }
    X509_STORE_CTX_set_error(store, ok ? X509_V_OK : X509_V_ERR_APPLICATION_VERIFICATION);
    return ok ? 1 : 0;
}

void tlsInfo(const SSL* ssl, int where, int ret) {
    const auto* hook =
        static_cast<const ConnectionHook*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), hookIndex()));
    if (hook == nullptr)
        return;
    TlsJudge* judge = hook->judge;
    try {
        if (where & SSL_CB_ALERT) {
            const int code = ret & 0xff;
            if (code != SSL3_AD_CLOSE_NOTIFY)
                judge->alert(code, (ret >> 8) == SSL3_AL_FATAL, (where & SSL_CB_READ) != 0);
        } else if (where & SSL_CB_HANDSHAKE_DONE) {
            judge->handshakeDone(SSL_version(ssl));
        }
    } catch (...) {
    }
}

// Called for each new connection, with a context of its own.
CURLcode setUpContext(CURL* easy, void* sslctx, void* parm) {
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    auto* judge = static_cast<TlsJudge*>(parm);
    auto hook = std::make_unique<ConnectionHook>();
    hook->judge = judge;
    hook->easy = easy;
    // The host this connection goes to, not the one an earlier connection of
    // the handle went to: trust is judged for it.
    hook->host = hostOfTransfer(easy);
    if (hook->host.isEmpty())
        return CURLE_SSL_CONNECT_ERROR;
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1)
        return CURLE_SSL_CIPHER;
    ConnectionHook* carried = hook.get();
    if (SSL_CTX_set_ex_data(ctx, hookIndex(), carried) != 1)
        return CURLE_SSL_CIPHER;
    hook.release(); // the context frees it
    // The check must be able to fail the handshake, whatever libcurl chose.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ctx, verifyServer, carried);
    SSL_CTX_set_info_callback(ctx, tlsInfo);
    if (const CertificateBundle* mine = judge->clientCertificate(); mine && mine->key) {
        if (SSL_CTX_use_certificate(ctx, mine->cert.get()) != 1 ||
            SSL_CTX_use_PrivateKey(ctx, mine->key.get()) != 1) {
            ERR_clear_error();
            return CURLE_SSL_CERTPROBLEM;
        }
        for (const X509Ptr& x : mine->chain)
            SSL_CTX_add1_chain_cert(ctx, x.get());
    }
    return CURLE_OK;
}

} // namespace

QString tlsAlertText(int code) {
    return QString::fromLatin1(SSL_alert_desc_string_long(code & 0xff));
}

void installTlsHook(CURL* easy, TlsJudge& judge) {
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &setUpContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &judge);
}

} // namespace mb
