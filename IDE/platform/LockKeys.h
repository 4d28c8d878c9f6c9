#pragma once

#include <optional>

namespace mb {

// The keyboard's lock keys as the platform tells them: each one on, off, or
// unknown (nullopt) where the platform does not say.
struct LockKeys {
    std::optional<bool> caps;
    std::optional<bool> num;
    std::optional<bool> scroll;
};

// Asks the X server for its keyboard indicators (a round trip each). On any
// other platform, or without an X connection, every key is unknown.
LockKeys readLockKeys();

} // namespace mb
