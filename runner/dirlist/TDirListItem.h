#pragma once

#include "engine/modules/core/TCollectionItem.h"
#include "runner/common/DateTime.h"

#include <QString>
#include <QVariant>

#include <span>

namespace mb {

// One entry of a remote directory listing, as a client reports it. An item of
// the class library's collection, so that scripts reach it as one.
class TDirListItem : public TCollectionItem {
public:
    QString Name;
    QString Path; // the directory that holds the entry
    qint64 Size = 0;
    bool IsDir = false;
    qint64 SubElems = 1; // the listing's link count column
    TDateTime Time = 0;
    QString Owner;
    QString Group;
    bool UserRead = false, UserWrite = false, UserExe = false;
    bool GroupRead = false, GroupWrite = false, GroupExe = false;
    bool OtherRead = false, OtherWrite = false, OtherExe = false;

    // Path + "/" + Name.
    QString FullName() const { return Path + u'/' + Name; }

    // Copies every field of source.
    void Assign(const TDirListItem& source);
    // From another item: every field; from anything else the class library's
    // assignment error.
    void Assign(TPersistent* source) override;

    // The published properties, in declaration order: the one list that the
    // XML form and the script registration read.
    struct Property {
        enum class Kind { String, Int64, Boolean, DateTime };
        const char* name;
        Kind kind;
        bool writable;
        QVariant (*get)(const TDirListItem&);
        void (*set)(TDirListItem&, const QVariant&); // null when read-only
    };
    static std::span<const Property> publishedProperties();
};

} // namespace mb
