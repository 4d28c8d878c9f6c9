// Local file masks: the wildcard match of names and masks (any UTF-16, lone
// surrogates and the characters that stand for bytes that are not UTF-8
// included), the transfer clients' masks, and the file-search masks that
// the library matches against the names of a folder.
//   - A match is what a plain backtracking matcher over code points says:
//     "*" any run, "?" one code point, everything else itself (folded alike
//     when case does not count).
//   - A folder's matching names are those of its names that match, sorted,
//     each once, a name that is not UTF-8 included with its bytes kept; the
//     first matching entry is the first of them.
#include "FuzzSupport.h"

#include "runner/clients/FileMask.h"
#include "runner/common/Wildcard.h"
#include "runner/library/FileMatch.h"
#include "shared/platform/NativePath.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <vector>

namespace {

// Code points; a surrogate that is no half of a pair is one of its own.
QList<char32_t> codePoints(const QString& s, bool fold) {
    QList<char32_t> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        out << (fold && !QChar::isSurrogate(c) ? QChar::toCaseFolded(c) : c);
    }
    return out;
}

// The plain match, as a table: at[i][j] says whether name[i..] matches pattern[j..].
bool expected(const QString& name, const QString& pattern, bool caseSensitive) {
    const QList<char32_t> n = codePoints(name, !caseSensitive);
    const QList<char32_t> p = codePoints(pattern, !caseSensitive);
    const qsizetype w = p.size() + 1;
    std::vector<char> at(static_cast<std::size_t>((n.size() + 1) * w), 0);
    const auto cell = [&](qsizetype i, qsizetype j) -> char& {
        return at[static_cast<std::size_t>(i * w + j)];
    };
    cell(n.size(), p.size()) = 1;
    for (qsizetype i = n.size(); i >= 0; --i)
        for (qsizetype j = p.size() - 1; j >= 0; --j) {
            if (p[j] == U'*')
                cell(i, j) = cell(i, j + 1) || (i < n.size() && cell(i + 1, j));
            else
                cell(i, j) = i < n.size() && (p[j] == U'?' || p[j] == n[i]) && cell(i + 1, j + 1);
        }
    return cell(0, 0) != 0;
}

// Raw UTF-16 code units, lone surrogates included.
QString units(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

void checkMatch(const QString& name, const QString& mask, bool caseSensitive) {
    const bool want = expected(name, mask, caseSensitive);
    fuzz::check(mb::MatchesWildcard(name, mask, caseSensitive) == want, "a wildcard match is a plain match",
                name + QStringLiteral(" | ") + mask);
    const bool all = mask.isEmpty() || mask == u"*.*";
    fuzz::check(mb::matchesFileMask(name, mask, caseSensitive) == (all || want),
                "a file mask match is a plain match", name + QStringLiteral(" | ") + mask);
}

// Removes the files of a folder by the bytes of their names (Qt would not
// find those that are not UTF-8).
void emptyFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::closedir(dir);
    }
}

// Files of the given names (bytes) in an empty folder; the names made.
QList<QByteArray> makeFolder(const QString& folder, fuzz::Input& in) {
    QDir().mkpath(folder);
    emptyFolder(folder);
    QList<QByteArray> made;
    const int count = in.byte() % 8;
    for (int k = 0; k < count; ++k) {
        QByteArray name = in.chunk(24);
        name.replace('/', '_');
        name.replace('\0', '_');
        if (name.isEmpty() || name == "." || name == ".." || made.contains(name))
            continue;
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            made << name;
        }
    }
    return made;
}

void checkFolder(fuzz::Input& in) {
    const QString folder = fuzz::scratchFolder() + QStringLiteral("/names/");
    const QList<QByteArray> made = makeFolder(folder, in);
    const QString mask = QString::fromUtf8(in.chunk(24)).remove(u'/');
    const QStringList found = mb::library::MatchingNames(folder, mask);
    QStringList want;
    for (const QByteArray& raw : made) {
        const QString name = mb::pathFromNative(raw);
        if (expected(name, mask, true))
            want << name;
    }
    want.sort();
    fuzz::check(found == want, "a folder's matching names are its names that match, sorted",
                found.join(u'|') + QStringLiteral(" | ") + want.join(u'|'));
    for (const QString& name : found)
        fuzz::check(made.contains(mb::nativePath(name)), "a listed name gives back the bytes of its file",
                    name);

    QString path;
    const auto st = mb::library::FirstMatchingEntry(folder + mask, &path);
    if (!mb::HasWildcards(mask))
        fuzz::check(path == folder + mask, "a mask without wildcards names itself", path);
    else
        fuzz::check(path == (want.isEmpty() ? QString() : folder + want.first()),
                    "the first entry is the first match", path);
    const QByteArray native = mb::nativePath(path);
    struct stat own {};
    fuzz::check(st.exists == (!native.isEmpty() && ::lstat(native.constData(), &own) == 0),
                "the first entry exists when it is found", path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    if (mode % 4 == 3) {
        checkFolder(in);
        return 0;
    }
    const QString mask = units(in.chunk(64));
    const QString name = units(in.rest().left(256));
    checkMatch(name, mask, (mode & 1) != 0);
    return 0;
}
