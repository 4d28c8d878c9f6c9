#pragma once

#include "engine/modules/core/TStrings.h"

namespace mb {

// A string list that can keep itself sorted (without regard to case). A
// sorted list puts added lines in their place and refuses Insert, Move and
// replacing a line; Duplicates says what adding an equal line does.
class TStringList : public TStrings {
public:
    enum TDuplicates { dupIgnore, dupAccept, dupError };

    bool Sorted() const { return sorted_; }
    // Turning sorting on sorts the list at once.
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }

    // Binary search of a sorted list: true when s is there; index receives
    // the position of the first equal line, or where s would go.
    bool Find(const QString& s, int& index) const;
    // Sorts the lines; equal lines keep their order.
    void Sort();

    int IndexOf(const QString& s) const override;
    void SetStrings(int index, const QString& s) override;

protected:
    int addLine(QString s, std::uint32_t object) override;
    void insertLine(int index, const QString& s, std::uint32_t object) override;

private:
    // Sorts a list of ASCII lines in the C locale by keys made once per line;
    // false, with the list as it was, for any other list. The keys stay as
    // the search index of the sorted lines.
    bool sortAsciiLines();
    // The search of a sorted list through its index: 1 when s is there, 0
    // when not (index as Find gives it), -1 when the index cannot tell.
    int findIndexed(const QString& s, int& index) const;
    void buildSearchIndex() const;

    // What a sorted list in a locale that does not collate is searched by,
    // while its lines stay as they were (`changes` tells): the key of each
    // line, the eight units after the head that all lines share, folded and
    // packed as the sort packs them. A list that is searched often enough
    // after a change gets a new index.
    struct SearchIndex {
        std::vector<std::uint64_t> keys;
        qsizetype head = 0;
        std::uint64_t changes = ~std::uint64_t(0);    // the lines' changes it was made at
        bool usable = false;                          // every line had a key
        std::uint64_t searchedAt = ~std::uint64_t(0); // the changes of the searches counted
        std::uint32_t searches = 0;                   // searches since the last change
    };
    mutable SearchIndex index_;

    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

} // namespace mb
