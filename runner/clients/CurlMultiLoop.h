#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>

namespace mb {

// Drives libcurl transfers on the calling thread through the multi
// interface, never through curl_easy_perform: waits for the network are cut
// to a longest wait (libcurl would otherwise sleep up to a second around
// each FTP data connection), and between them the loop asks whether to go on
// and lets the window breathe. When nothing arrives or leaves for the network
// time-out, the transfers fail with a time-out. Connections stay in the
// loop's cache between transfers.
class CurlMultiLoop {
public:
    struct Hooks {
        std::function<bool()> keepGoing; // false stops the transfers as aborted
        std::function<void()> waiting;   // called now and then while transfers run
    };

    // Several transfers at once, at most width of them in flight. Whenever a
    // place is free the loop asks next for a handle ready to go (nullptr:
    // nothing to start now); done hears how each one ended, in the order they
    // end. The run is over when nothing is in flight and next gives nothing.
    struct Batch {
        int width = 1;
        std::function<CURL*()> next;
        std::function<void(CURL* easy, CURLcode result)> done;
    };

    // longestWait bounds each wait for the network; a socket that gets ready
    // ends a wait at once whatever its bound.
    explicit CurlMultiLoop(std::chrono::milliseconds longestWait = std::chrono::milliseconds(1));
    ~CurlMultiLoop();
    CurlMultiLoop(const CurlMultiLoop&) = delete;
    CurlMultiLoop& operator=(const CurlMultiLoop&) = delete;

    // Runs easy to its end and gives its result. Throws TransferError
    // (teAborted, teTimeout) when stopped; the transfer's connection is then
    // closed. easy's progress function is the loop's.
    CURLcode run(CURL* easy, const Hooks& hooks);

    // Runs a batch. An abort or a time-out throws TransferError as run does;
    // then, as when next or done throws, the transfers in flight are dropped
    // with their connections, and done hears nothing of them.
    void runMany(const Batch& batch, const Hooks& hooks);

    // Something arrived or left (callbacks call it): the time-out starts over.
    void progressed() { last_ = std::chrono::steady_clock::now(); }

private:
    struct Running;
    static int transferInfo(void* running, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                            curl_off_t ulnow);

    CURLM* multi_ = nullptr;
    long longestWaitMs_ = 1;
    std::chrono::steady_clock::time_point last_;
};

} // namespace mb
