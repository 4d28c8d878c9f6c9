#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace mb {

// Numbers that rise with the places of the elements of a list, so that an
// element's place in any subsequence of the list (a filtered view) is found
// by halving, whatever was inserted where. An element inserted between two
// others takes the number halfway between theirs; when there is none, the
// smallest range of numbers around it that is sparse enough is spread out
// anew. Each range allowed is sparser than the one inside it by a constant
// factor, so spreading costs, over many inserts, a logarithm of the count
// per insert instead of the whole list.
//
// `label(element)` gives a reference to the element's number.
template <class List, class Label> class OrderLabels {
public:
    explicit OrderLabels(Label label) : label_(label) {}

    // Numbers `it`, just inserted into `list`, between its neighbours.
    void place(List& list, typename List::iterator it) const {
        const bool first = it == list.begin();
        const auto next = std::next(it);
        const std::uint64_t low = first ? 0 : label_(*std::prev(it));
        const std::uint64_t high = next == list.end() ? kEnd : label_(*next);
        if (high - low >= 2) {
            // Appended ones keep room behind them for the next appends, and
            // room before the next one for inserts among them.
            const std::uint64_t step = next == list.end() ? kAppendStep : (high - low) / 2;
            label_(*it) = low + std::min(step, (high - low) / 2);
            return;
        }
        label_(*it) = low;
        spread(list, it, low);
    }

private:
    static constexpr int kBits = 62;
    static constexpr std::uint64_t kEnd = std::uint64_t{1} << kBits;
    static constexpr std::uint64_t kAppendStep = std::uint64_t{1} << 32;
    // A range of 2^i numbers may hold at most 2^i / kSparse^i elements.
    static constexpr double kSparse = 1.4;

    // Widens the range of numbers around `it` (whose number is `at`, the same
    // as its neighbour's) until it is sparse enough, then spreads the
    // elements in it evenly over it.
    void spread(List& list, typename List::iterator it, std::uint64_t at) const {
        auto from = it; // the first element of the range
        auto to = std::next(it); // after its last element
        std::uint64_t count = 1;
        double room = 1.0;
        for (int bits = 1; bits <= kBits; ++bits) {
            room = room * 2.0 / kSparse;
            const std::uint64_t base = bits == kBits ? 0 : at & ~((std::uint64_t{1} << bits) - 1);
            const std::uint64_t top = base + (std::uint64_t{1} << bits);
            while (from != list.begin() && label_(*std::prev(from)) >= base) {
                --from;
                ++count;
            }
            while (to != list.end() && label_(*to) < top) {
                ++to;
                ++count;
            }
            if (static_cast<double>(count) <= room || bits == kBits) {
                const std::uint64_t gap = (top - base) / count;
                std::uint64_t n = base + gap / 2;
                for (auto e = from; e != to; ++e, n += gap)
                    label_(*e) = n;
                return;
            }
        }
    }

    Label label_;
};

} // namespace mb
