#pragma once

#include "engine/modules/core/TCollection.h"
#include "runner/dirlist/TDirListItem.h"

#include <QDate>
#include <QString>

namespace mb {

// The entries that a client's ListDir fills and scripts read: a collection of
// TDirListItem, so that scripts have the collection's own members (Count,
// Clear, Assign) too. Owns its items; an item keeps its address while it is
// in the list.
class TDirList : public TCollection {
public:
    // Appends a new item with the initial values.
    TDirListItem& Add();
    // The item at index (0-based); raises the list's index error outside 0..Count-1.
    TDirListItem& Items(int index);
    const TDirListItem& Items(int index) const;

    // Empties this list and appends a copy of every item of source.
    void Assign(const TDirList& source);
    // From another list: as above; from anything else the class library's
    // assignment error.
    void Assign(TPersistent* source) override;

    // A long-format listing, one line per item, each ending in CR LF. Dates
    // within the last six months before today show the time, older ones the year.
    QString AsText() const { return AsText(QDate::currentDate()); }
    QString AsText(const QDate& today) const;
    // The list as an XML document with the root "DirList".
    QString AsXML() const;
    // Reads a document of the AsXML form into the list (replacing its items);
    // raises a ScriptError when it is not one.
    bool SetFromXML(const QString& xml);

    // Whether value lies within the six months before today (or after it).
    static bool IsRecentDate(TDateTime value, const QDate& today);
    // 0..99 in decimal with a leading "0" below 10.
    static QString TwoDigits(int n);
};

} // namespace mb
