/*
 * Hands out the lowest unused positive number from a bit vector in which entry i marks number i +
 * 1 as taken.
 */
#include "IDE/core/UntitledNumbers.h"

#include <algorithm>

namespace mb {

int UntitledNumbers::take() {
    auto free = std::find(used_.begin(), used_.end(), false);
    const auto index = static_cast<std::size_t>(free - used_.begin());
    // When no entry is free, index equals the old size, which growing makes valid.
    if (index == used_.size())
        used_.resize(used_.size() + 32, false);
    used_[index] = true;
    return static_cast<int>(index) + 1;
}

void UntitledNumbers::release(int number) {
    if (number >= 1 && static_cast<std::size_t>(number) <= used_.size())
        used_[static_cast<std::size_t>(number) - 1] = false;
}

bool UntitledNumbers::inUse(int number) const {
    return number >= 1 && static_cast<std::size_t>(number) <= used_.size() &&
           used_[static_cast<std::size_t>(number) - 1];
}

} // namespace mb
