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
    // false, with the list as it was, for any other list.
    bool sortAsciiLines();

    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

} // namespace mb
