#include "runner/clients/CurlMultiLoop.h"

#include "runner/clients/NetworkTimeout.h"
#include "runner/clients/TransferError.h"

#include <QString>

namespace mb {

namespace {
// The longest single wait. libcurl's own timers ask for up to a second
// where nothing needs that long.
constexpr long kMaxWaitMs = 1;
constexpr auto kWaitingEvery = std::chrono::milliseconds(50);
} // namespace

CurlMultiLoop::CurlMultiLoop() : multi_(curl_multi_init()) {}

CurlMultiLoop::~CurlMultiLoop() {
    if (multi_)
        curl_multi_cleanup(multi_);
}

int CurlMultiLoop::transferInfo(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* loop = static_cast<CurlMultiLoop*>(self);
    if (dlnow + ulnow != loop->seen_) {
        loop->seen_ = dlnow + ulnow;
        loop->progressed();
    }
    return 0;
}

CURLcode CurlMultiLoop::run(CURL* easy, const Hooks& hooks) {
    if (multi_ == nullptr)
        throw TransferError(teConnectionLost, QStringLiteral("libcurl could not be set up"));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlMultiLoop::transferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
        throw TransferError(teConnectionLost, QStringLiteral("libcurl could not start the transfer"));
    const auto limit = networkTimeout();
    seen_ = -1;
    progressed();
    auto lastWaiting = std::chrono::steady_clock::now();
    // Removing a running transfer closes its connection.
    const auto stop = [&](int code, const QString& why) {
        curl_multi_remove_handle(multi_, easy);
        throw TransferError(code, why);
    };
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            stop(teConnectionLost, QStringLiteral("libcurl failed"));
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &queued))
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                const CURLcode result = m->data.result;
                curl_multi_remove_handle(multi_, easy);
                return result;
            }
        if (hooks.keepGoing && !hooks.keepGoing())
            stop(teAborted, QStringLiteral("transfer cancelled"));
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ > limit)
            stop(teTimeout, QStringLiteral("the server did not answer in time"));
        if (hooks.waiting && now - lastWaiting >= kWaitingEvery) {
            lastWaiting = now;
            hooks.waiting();
        }
        long wait = -1;
        curl_multi_timeout(multi_, &wait);
        if (wait < 0 || wait > kMaxWaitMs)
            wait = kMaxWaitMs;
        curl_multi_poll(multi_, nullptr, 0, int(wait), nullptr);
    }
}

} // namespace mb
