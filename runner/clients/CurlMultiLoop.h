#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>

namespace mb {

// Drives libcurl transfers on the calling thread through the multi
// interface, one at a time, never through curl_easy_perform: waits for the
// network are cut to a few milliseconds (libcurl would otherwise sleep up to
// a second around each FTP data connection), and between them the loop asks
// whether to go on and lets the window breathe. A transfer during which
// nothing arrives or leaves for the network time-out fails with a time-out.
// Connections stay in the loop's cache between transfers.
class CurlMultiLoop {
public:
    struct Hooks {
        std::function<bool()> keepGoing; // false stops the transfer as aborted
        std::function<void()> waiting;   // called now and then while the transfer runs
    };

    CurlMultiLoop();
    ~CurlMultiLoop();
    CurlMultiLoop(const CurlMultiLoop&) = delete;
    CurlMultiLoop& operator=(const CurlMultiLoop&) = delete;

    // Runs easy to its end and gives its result. Throws TransferError
    // (teAborted, teTimeout) when stopped; the transfer's connection is then
    // closed. easy's progress function is the loop's.
    CURLcode run(CURL* easy, const Hooks& hooks);

    // Something arrived or left (callbacks call it): the time-out starts over.
    void progressed() { last_ = std::chrono::steady_clock::now(); }

private:
    static int transferInfo(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                            curl_off_t ulnow);

    CURLM* multi_ = nullptr;
    std::chrono::steady_clock::time_point last_;
    curl_off_t seen_ = -1;
};

} // namespace mb
