#pragma once

#include <chrono>

namespace mb {

// How long one network wait (connecting, logging in, a request, a read, a
// write) may go without progress before it fails with a time-out (error 3)
// and the connection is closed: 60 seconds. The environment variable
// MALLOWBRINE_NETWORK_TIMEOUT (whole seconds, 1 or more) sets another limit;
// the tests use it to see a stalled server fail within moments.
std::chrono::milliseconds networkTimeout();

} // namespace mb
