#pragma once

#include "engine/objects/ScriptObject.h"
#include "runner/common/DateTime.h"

#include <QString>
#include <QVariant>

#include <span>

namespace mb {

// One entry of a remote directory listing, as a client reports it.
class TDirListItem : public ScriptObject {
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
