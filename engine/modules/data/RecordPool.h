#pragma once

#include <memory_resource>

namespace mb {

// The memory of a data set's records: a pool that gives back everything at
// once when it goes. Once the data set is being destroyed, the records'
// single deallocations are skipped: their values are still destroyed one by
// one, but their memory goes with the pool in one piece.
class RecordPool final : public std::pmr::memory_resource {
public:
    // From here on nothing is given back before the pool itself goes.
    void closing() noexcept { closing_ = true; }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        return pool_.allocate(bytes, alignment);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        if (!closing_)
            pool_.deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::unsynchronized_pool_resource pool_;
    bool closing_ = false;
};

} // namespace mb
