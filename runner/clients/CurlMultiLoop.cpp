#include "runner/clients/CurlMultiLoop.h"

#include "runner/clients/NetworkTimeout.h"
#include "runner/clients/TransferError.h"

#include <QString>

#include <sys/select.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mb {

namespace {
constexpr auto kWaitingEvery = std::chrono::milliseconds(50);
// Rounds in a row that may go without a wait while libcurl watches no socket.
constexpr int kMaxIdleRounds = 8;

// Whether libcurl watches any socket for its transfers. Between two steps of
// a transfer (an FTP data connection about to be made, say) it may watch none
// and set no timer although it could go on at once; a wait then only loses time.
bool watchesSockets(CURLM* multi) {
    fd_set read, write, error;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&error);
    int highest = -1;
    if (curl_multi_fdset(multi, &read, &write, &error, &highest) != CURLM_OK)
        return true;
    return highest >= 0;
}
} // namespace

// A transfer in flight and the bytes it had moved when last looked at.
struct CurlMultiLoop::Running {
    CurlMultiLoop* loop = nullptr;
    CURL* easy = nullptr;
    curl_off_t seen = -1;
};

CurlMultiLoop::CurlMultiLoop(std::chrono::milliseconds longestWait)
    : multi_(curl_multi_init()), longestWaitMs_(std::max<long>(long(longestWait.count()), 1)) {}

CurlMultiLoop::~CurlMultiLoop() {
    if (multi_)
        curl_multi_cleanup(multi_);
}

int CurlMultiLoop::transferInfo(void* running, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* r = static_cast<Running*>(running);
    if (dlnow + ulnow != r->seen) {
        r->seen = dlnow + ulnow;
        r->loop->progressed();
    }
    return 0;
}

CURLcode CurlMultiLoop::run(CURL* easy, const Hooks& hooks) {
    CURLcode result = CURLE_OK;
    bool given = false;
    runMany({1,
             [&]() -> CURL* {
                 if (given)
                     return nullptr;
                 given = true;
                 return easy;
             },
             [&](CURL*, CURLcode code) { result = code; }},
            hooks);
    return result;
}

void CurlMultiLoop::runMany(const Batch& batch, const Hooks& hooks) {
    if (multi_ == nullptr)
        throw TransferError(teConnectionLost, QStringLiteral("libcurl could not be set up"));
    // Removing a running transfer closes its connection; whatever ends the
    // run early leaves none behind in the multi handle.
    struct InFlight {
        CURLM* multi;
        std::vector<std::unique_ptr<Running>> list;
        ~InFlight() {
            for (const auto& r : list)
                curl_multi_remove_handle(multi, r->easy);
        }
    } inFlight{multi_, {}};
    const auto start = [&] {
        while (int(inFlight.list.size()) < std::max(batch.width, 1)) {
            CURL* easy = batch.next();
            if (easy == nullptr)
                return;
            auto r = std::make_unique<Running>(Running{this, easy, -1});
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlMultiLoop::transferInfo);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, r.get());
            if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
                throw TransferError(teConnectionLost, QStringLiteral("libcurl could not start the transfer"));
            inFlight.list.push_back(std::move(r));
        }
    };
    const auto limit = networkTimeout();
    progressed();
    start();
    auto lastWaiting = std::chrono::steady_clock::now();
    int idleRounds = 0;
    while (!inFlight.list.empty()) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            throw TransferError(teConnectionLost, QStringLiteral("libcurl failed"));
        bool ended = false;
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &queued)) {
            if (m->msg != CURLMSG_DONE)
                continue;
            CURL* easy = m->easy_handle;
            const CURLcode result = m->data.result;
            const auto it = std::find_if(inFlight.list.begin(), inFlight.list.end(),
                                         [&](const auto& r) { return r->easy == easy; });
            if (it == inFlight.list.end())
                continue;
            curl_multi_remove_handle(multi_, easy);
            inFlight.list.erase(it);
            ended = true;
            batch.done(easy, result);
        }
        if (ended) {
            start();
            if (inFlight.list.empty())
                return;
        }
        if (hooks.keepGoing && !hooks.keepGoing())
            throw TransferError(teAborted, QStringLiteral("transfer cancelled"));
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ > limit)
            throw TransferError(teTimeout, QStringLiteral("the server did not answer in time"));
        if (hooks.waiting && now - lastWaiting >= kWaitingEvery) {
            lastWaiting = now;
            hooks.waiting();
        }
        // A socket past what a descriptor set holds is not reported either:
        // after a few rounds without one, the loop waits as usual.
        if (!watchesSockets(multi_)) {
            if (++idleRounds <= kMaxIdleRounds)
                continue;
        } else {
            idleRounds = 0;
        }
        long wait = -1;
        curl_multi_timeout(multi_, &wait);
        if (wait < 0 || wait > longestWaitMs_)
            wait = longestWaitMs_;
        curl_multi_poll(multi_, nullptr, 0, int(wait), nullptr);
    }
}

} // namespace mb
