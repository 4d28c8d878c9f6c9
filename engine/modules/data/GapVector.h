#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace mb {

// A sequence that inserts and erases at any index in constant time while the
// changes stay near one another (a gap follows the last change), so that a
// script deleting or inserting record after record in the middle of a large
// data set pays for each record, not for the records after it. Reading by
// index costs one comparison more than a vector's.
template <class T> class GapVector {
public:
    std::size_t size() const { return data_.size() - gapLength(); }
    bool empty() const { return size() == 0; }
    void clear() {
        data_.clear();
        gapStart_ = gapEnd_ = 0;
    }

    T& operator[](std::size_t i) { return data_[i < gapStart_ ? i : i + gapLength()]; }
    const T& operator[](std::size_t i) const { return data_[i < gapStart_ ? i : i + gapLength()]; }

    void push_back(const T& value) { insert(size(), value); }
    void insert(std::size_t index, const T& value) {
        if (gapLength() == 0)
            grow();
        moveGap(index);
        data_[gapStart_++] = value;
    }
    void erase(std::size_t index) {
        moveGap(index);
        ++gapEnd_;
    }

private:
    std::size_t gapLength() const { return gapEnd_ - gapStart_; }

    // The gap goes to `index`: the elements between move across it.
    void moveGap(std::size_t index) {
        if (index < gapStart_) {
            std::move_backward(data_.begin() + static_cast<std::ptrdiff_t>(index),
                               data_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                               data_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
        } else if (index > gapStart_) {
            std::move(data_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                      data_.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + index - gapStart_),
                      data_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
        }
        gapEnd_ = index + gapLength();
        gapStart_ = index;
    }

    // Doubles the room; the gap takes the new part.
    void grow() {
        const std::size_t old = data_.size();
        const std::size_t added = std::max<std::size_t>(16, old);
        data_.resize(old + added);
        std::move_backward(data_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                           data_.begin() + static_cast<std::ptrdiff_t>(old), data_.end());
        gapEnd_ += added;
    }

    std::vector<T> data_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
};

} // namespace mb
