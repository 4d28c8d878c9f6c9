#pragma once

#include <vector>

namespace mb {

// The pool of "Untitled" numbers: the lowest free number from 1 is handed out
// and stays taken until it is released.
class UntitledNumbers {
public:
    // The lowest free number, marked as used. The pool grows by 32 numbers
    // whenever every number in it is taken.
    int take();
    // Frees a number; numbers outside the pool (0, -1, ...) are ignored.
    void release(int number);
    bool inUse(int number) const;

private:
    std::vector<bool> used_;
};

} // namespace mb
