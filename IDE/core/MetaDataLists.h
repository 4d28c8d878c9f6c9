#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace mb {

// Names of the types scripts can create: upper-case name -> the spelling of
// "objnames.lul", so that a type typed in any case finds its list files.
using TypeNames = QHash<QString, QString>;

// The lists a page reads once when it is created, from its MetaData folder:
// "objnames.lul" (ObjLookupList), "funcnames.lul" (LookupList) and, on the
// same lines, "funcparams.lul" (InsertList).
struct MetaDataLists {
    QString folder; // where they were read; empty when no MetaData folder exists
    // Shared with the keyword scanner, which reads it on its own thread; never
    // changed after loading.
    std::shared_ptr<const TypeNames> ObjLookupList = std::make_shared<TypeNames>();
    QStringList LookupList;
    QStringList InsertList;
    // The files that could not be read.
    QStringList missing;

    // The line of the function in LookupList, ignoring case; -1 when not listed.
    int functionIndex(const QString& name) const;
    // The function's parameter hint (its line of InsertList); empty when none.
    QString parameters(int index) const;
    // True when the type (any case) is listed in ObjLookupList.
    bool isType(const QString& name) const;
    // The listed spelling of a type; empty when not listed.
    QString typeSpelling(const QString& name) const;

    QHash<QString, int> functionLines; // upper-case name -> first line
};

// Reads the three lists from the folder (see metaDataFolder). A list that is
// missing stays empty and its path goes to missing.
MetaDataLists loadMetaDataLists(const QString& folder);

// A type's member pop-up: the items shown and, line by line, the text each
// inserts (T.lul and T.met, or T.sublul and T.submet for the second level).
struct MemberList {
    QStringList items;
    QStringList inserts;
};

// Both files of the type must exist; nullopt otherwise.
std::optional<MemberList> loadMemberList(const QString& folder, const QString& typeName, bool secondLevel);

// A list file's lines (UTF-8, LF or CR LF); nullopt when it cannot be read.
std::optional<QStringList> readListFile(const QString& path);

// Missing lists are reported once per run, not again at every new page:
// true the first time a path is asked about.
bool firstReportOfMissingList(const QString& path);
// Forgets what was reported (a new run, as tests need it).
void forgetMissingListReports();

} // namespace mb
