/*
 * Reads the completion list files from a folder: the type names, the function names with their
 * parameter lines, and each type's member lists. loadMetaDataLists builds upper-case lookup tables
 * over them and notes the path of each file it cannot read. A process-wide set remembers which
 * missing paths have already been reported, until forgetMissingListReports clears it.
 */
#include "IDE/core/MetaDataLists.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace mb {

namespace {

QString listPath(const QString& folder, const QString& file) {
    return folder + u'/' + file;
}

// Pages are created on the GUI thread only.
QSet<QString>& reportedMissingLists() {
    static QSet<QString> reported;
    return reported;
}

} // namespace

int MetaDataLists::functionIndex(const QString& name) const {
    // Gives -1 when the name is not listed.
    return functionLines.value(name.toUpper(), -1);
}

QString MetaDataLists::parameters(int index) const {
    // An index outside InsertList gives an empty string, so -1 from functionIndex is handled.
    return index >= 0 && index < InsertList.size() ? InsertList[index] : QString();
}

bool MetaDataLists::isType(const QString& name) const {
    return ObjLookupList->contains(name.toUpper());
}

QString MetaDataLists::typeSpelling(const QString& name) const {
    return ObjLookupList->value(name.toUpper());
}

// Gives no value when the file cannot be opened. Otherwise the text is read as UTF-8, a leading
// byte-order mark is removed, the empty piece after a final newline is dropped and a trailing "\r"
// is cut from each line, so "a\r\nb\r\n" gives "a" and "b", and an empty file gives no lines.
std::optional<QStringList> readListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

MetaDataLists loadMetaDataLists(const QString& folder) {
    MetaDataLists lists;
    lists.folder = folder;
    auto read = [&](const QString& file) {
        const QString path = listPath(folder, file);
        // With no folder nothing is read, and every list's path counts as missing.
        std::optional<QStringList> lines = folder.isEmpty() ? std::nullopt : readListFile(path);
        if (!lines) {
            lists.missing << path;
            return QStringList();
        }
        return *lines;
    };
    auto types = std::make_shared<TypeNames>();
    for (const QString& name : read(QStringLiteral("objnames.lul"))) {
        const QString trimmed = name.trimmed();
        // When two names differ only in case, the first spelling is the one kept.
        if (!trimmed.isEmpty() && !types->contains(trimmed.toUpper()))
            types->insert(trimmed.toUpper(), trimmed);
    }
    lists.ObjLookupList = std::move(types);
    lists.LookupList = read(QStringLiteral("funcnames.lul"));
    lists.InsertList = read(QStringLiteral("funcparams.lul"));
    // Each upper-cased function name maps to the first line that holds it; that index also picks
    // the function's parameters from InsertList.
    for (int i = 0; i < lists.LookupList.size(); ++i) {
        const QString key = lists.LookupList[i].trimmed().toUpper();
        if (!key.isEmpty() && !lists.functionLines.contains(key))
            lists.functionLines.insert(key, i);
    }
    return lists;
}

std::optional<MemberList> loadMemberList(const QString& folder, const QString& typeName, bool secondLevel) {
    if (folder.isEmpty() || typeName.isEmpty())
        return std::nullopt;
    const QString base = listPath(folder, typeName);
    std::optional<QStringList> items =
        readListFile(base + (secondLevel ? QStringLiteral(".sublul") : QStringLiteral(".lul")));
    std::optional<QStringList> inserts =
        readListFile(base + (secondLevel ? QStringLiteral(".submet") : QStringLiteral(".met")));
    // A member list needs both its item file and its insert file; if either cannot be read, none
    // is returned.
    if (!items || !inserts)
        return std::nullopt;
    return MemberList{std::move(*items), std::move(*inserts)};
}

// True only the first time a path is seen, until forgetMissingListReports empties the set.
bool firstReportOfMissingList(const QString& path) {
    QSet<QString>& reported = reportedMissingLists();
    if (reported.contains(path))
        return false;
    reported.insert(path);
    return true;
}

void forgetMissingListReports() {
    reportedMissingLists().clear();
}

} // namespace mb
