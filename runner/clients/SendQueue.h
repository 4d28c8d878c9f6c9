#pragma once

#include <curl/curl.h>

namespace mb {

// The most bytes a connection's socket holds that it has not sent yet.
inline constexpr int kUnsentLimit = 128 * 1024;

// Makes every socket that easy opens (or accepts, for active FTP) keep at
// most kUnsentLimit bytes waiting to be sent; a write beyond that waits until
// the queue has drained to half. Without a limit an upload's large writes
// pile up megabytes in the socket, and the kernel sends them whenever the
// server's acknowledgements open the window: on the server's processor and
// time, which on a fast link is what bounds the transfer. A short queue keeps
// the sending on our side. Set once per transfer, after curl_easy_reset.
void keepSendQueueShort(CURL* easy);

} // namespace mb
