// Order labels under the insert patterns that exhaust the room between two
// numbers soonest: always at the front, always at one place in the middle,
// alternating ends, and at random. The numbers must rise along the list
// after every insert, and the numbers rewritten must stay a small multiple
// of the inserts (no pattern may make each insert renumber the list).
#include "engine/modules/data/OrderLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <list>
#include <random>
#include <vector>

namespace {

struct Element {
    std::uint64_t order = 0;
};
using List = std::list<Element>;

struct Counting {
    std::uint64_t* writes;
    std::uint64_t& operator()(Element& e) const {
        ++*writes;
        return e.order;
    }
};

bool rising(const List& list) {
    for (auto it = list.begin(); it != list.end() && std::next(it) != list.end(); ++it)
        if (!(it->order < std::next(it)->order))
            return false;
    return true;
}

TEST(OrderLabels, NumbersRiseAlongTheListWhateverTheInsertPattern) {
    struct Pattern {
        const char* name;
        // Where the n-th insert goes, as an index into a list of n elements.
        std::size_t (*where)(std::size_t n, std::mt19937& random);
    };
    const Pattern patterns[] = {
        {"front", [](std::size_t, std::mt19937&) -> std::size_t { return 0; }},
        {"one place in the middle", [](std::size_t n, std::mt19937&) { return n / 2 > 50 ? std::size_t{50} : n / 2; }},
        {"after the first", [](std::size_t n, std::mt19937&) { return n == 0 ? std::size_t{0} : std::size_t{1}; }},
        {"ends in turn", [](std::size_t n, std::mt19937&) { return n % 2 == 0 ? std::size_t{0} : n; }},
        {"every tenth", [](std::size_t n, std::mt19937&) { return (n * 10 / 11) % (n + 1); }},
        {"random", [](std::size_t n, std::mt19937& random) {
             return std::uniform_int_distribution<std::size_t>(0, n)(random);
         }},
        {"appended", [](std::size_t n, std::mt19937&) { return n; }},
    };
    // Writes per insert for one pattern at one size; the numbers are
    // checked to rise along the way.
    auto writesPerInsert = [](const Pattern& p, std::size_t count) {
        std::mt19937 random(7);
        std::uint64_t writes = 0;
        const mb::OrderLabels<List, Counting> labels(Counting{&writes});
        List list;
        std::vector<List::iterator> places; // the list's elements by index
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t index = p.where(n, random);
            const auto at = index == places.size() ? list.end() : places[index];
            const auto it = list.insert(at, Element{});
            places.insert(places.begin() + static_cast<std::ptrdiff_t>(index), it);
            labels.place(list, it);
            if (n % 1000 == 999 || n < 200) {
                EXPECT_TRUE(rising(list)) << p.name << " after " << n + 1;
                if (!rising(list))
                    return -1.0;
            }
        }
        EXPECT_TRUE(rising(list)) << p.name;
        return static_cast<double>(writes) / static_cast<double>(count);
    };
    for (const Pattern& p : patterns) {
        const double small = writesPerInsert(p, 2000);
        const double large = writesPerInsert(p, 20000);
        // Each insert reads its neighbours and writes its own number; the
        // spreading adds about a logarithm's worth of writes per insert.
        // Renumbering much of the list now and then would make the larger
        // list cost several times more per insert.
        EXPECT_LT(large, 4.0 * std::log2(20000.0)) << p.name;
        EXPECT_LT(large, 2.0 * small) << p.name;
    }
}

} // namespace
