/*
 * Keeps an ini document as a list of sections, each owning its lines, with hash indexes from
 * case-insensitive names to the first section of a name and, per section, to the first line of a
 * key and that key's count. Text comes in through parse, which splits it into lines and hands each
 * to addLine; addLine opens a section at a header and otherwise appends to the last section, so
 * clear must run first to make a starting section exist. Writes either update a key's first line
 * in place or insert after the section's last entry, and text() and bytes() rebuild the file from
 * the lines. Duplicate sections are chained from the first one, and lastSection_ caches a lookup,
 * so anything that removes sections has to reset it.
 */
#include "shared/ini/IniFile.h"

#include "shared/platform/NativeFile.h"
#include "shared/platform/ReplaceFile.h"
#include "shared/text/TextCase.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace mb {

namespace {

bool isAscii(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Folds only A to Z: 'Q' (0x51) becomes 'q' (0x71), and every other unit passes through.
char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// FNV-1a over the units of a name's folded form. With asciiOnly the name is
// folded here, and a unit beyond ASCII gives nothing.
std::optional<size_t> foldedHash(QStringView folded, bool asciiOnly) {
    // The 64-bit FNV offset basis; the multiplier below is the FNV prime.
    size_t h = 14695981039346656037ull;
    for (const QChar c : folded) {
        char16_t u = c.unicode();
        if (asciiOnly) {
            // Returning nothing here makes the Name constructor hash a fully folded copy instead.
            if (u >= 0x80)
                return std::nullopt;
            u = asciiLower(u);
        }
        h ^= u;
        h *= 1099511628211ull;
    }
    return h;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A value in one pair of matching quotes loses them on reading.
QString unquote(const QString& value) {
    // Needs two characters, so a lone quote stays. 'ab' in single quotes gives ab, while a value
    // opening with a double quote and closing with a single one stays as it is.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Quotes a value whose reading would otherwise change it.
QString quoteIfNeeded(const QString& value) {
    if (value.isEmpty())
        return value;
    const bool blankEdge = value.front().isSpace() || value.back().isSpace();
    // A value with blank edges, or one such as 'x' whose outer quotes match, gets wrapped in
    // double quotes, which reading then strips to give the value back.
    if (blankEdge || unquote(value) != value)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool isComment(const QString& trimmed) {
    // Called on trimmed text, so blanks before ';' still make a comment.
    return trimmed.startsWith(QLatin1Char(';'));
}

// "[name]" (blanks around the name ignored) gives true and the name.
bool parseHeader(const QString& trimmed, QString* name) {
    // Text after the first ']' is ignored ("[a] ;x" names a), "[]" gives an empty name, and "[a"
    // without ']' is no header.
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

} // namespace

// Names match without regard to case. Nearly all names are ASCII: those are
// compared and hashed without a folded copy.
IniFile::Name::Name(QString name) : text(std::move(name)) {
    // The ASCII path folds while hashing and makes no copy; any other unit sends the name through
    // caseFoldedKeepingBytes.
    const std::optional<size_t> ascii = foldedHash(text, true);
    folded = ascii ? *ascii : *foldedHash(caseFoldedKeepingBytes(text), false);
}

bool IniFile::Name::operator==(const Name& other) const {
    // Unequal hashes settle most mismatches without touching the text.
    if (folded != other.folded)
        return false;
    const qsizetype n = text.size();
    if (n == other.text.size()) {
        const auto* a = reinterpret_cast<const char16_t*>(text.constData());
        const auto* b = reinterpret_cast<const char16_t*>(other.text.constData());
        qsizetype i = 0;
        // OR-ing both units tests that both are ASCII in one comparison. The loop stops at the
        // first unit that is not and leaves the rest to the full fold below; "Key" against "KEY"
        // ends here with true.
        for (; i < n && (a[i] | b[i]) < 0x80; ++i)
            if (asciiLower(a[i]) != asciiLower(b[i]))
                return false;
        if (i == n)
            return true;
    } else if (isAscii(text) && isAscii(other.text)) {
        // ASCII folding keeps the length, so two ASCII names of different lengths cannot match;
        // otherwise folding may change the length, and the folded copies decide.
        return false;
    }
    return caseFoldedKeepingBytes(text) == caseFoldedKeepingBytes(other.text);
}

size_t qHash(const IniFile::Name& name, size_t seed) noexcept {
    return name.folded ^ seed;
}

QString IniFile::Line::text() const {
    // raw is cleared when a value is written, so such a line is rebuilt with the value quoted as
    // needed; otherwise the line comes back exactly as read, spacing included.
    return raw.isEmpty() && isEntry() ? key + QLatin1Char('=') + quoteIfNeeded(value) : raw;
}

IniFile::IniFile() {
    // clear creates the starting section that addLine and the index logic rely on.
    clear();
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::load(const QString& path, QString* error) {
    QFile file;
    QString why;
    if (const int err = openNativeFile(file, path, QIODevice::ReadOnly, &why); err != 0) {
        // A missing file is an empty one.
        if (err == ENOENT) {
            clear();
            return true;
        }
        if (error)
            *error = why;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read error returns before clear, so the current document stays untouched.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    TextFileContent content = decodeTextFile(bytes);
    // clear resets the format and line-end state; the format is restored after it, and parse then
    // sets the line ends from the text.
    clear();
    format_ = content.format;
    parse(content.text);
    return true;
}

bool IniFile::save(const QString& path, QString* error) const {
    try {
        // bytes() throws TextFileError when the encoding would not read back the same; the
        // exception becomes the error text and false.
        return replaceFile(path, bytes(), error);
    } catch (const TextFileError& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

QByteArray IniFile::bytes() const {
    return encodeTextFile(text(), format_);
}

void IniFile::clear() {
    // Section pointers would dangle, so the cache is dropped too. The starting section has an
    // empty header and no index entry, so no name reaches its lines.
    sections_.clear();
    sectionIndex_.clear();
    lastSection_ = nullptr;
    auto start = std::make_unique<Section>();
    start->lastEntry = start->lines.end();
    sections_.push_back(std::move(start));
    // place can only be set once the node exists in sections_.
    sections_.back()->place = sections_.begin();
    format_ = TextFormat{};
    newLineEnd_ = LineEnd::Lf;
    finalLineEnd_ = true;
}

void IniFile::setText(const QString& text) {
    // A text brings its own line ends but no encoding, so only the format survives clear.
    const TextFormat format = format_;
    clear();
    format_ = format;
    parse(text);
}

void IniFile::setLines(const QStringList& lines) {
    const TextFormat format = format_;
    // Plain lines bring no ends, so the document's line-end state is kept and every line takes
    // newLineEnd_.
    const LineEnd lineEnd = newLineEnd_;
    const bool finalLineEnd = finalLineEnd_;
    clear();
    format_ = format;
    newLineEnd_ = lineEnd;
    finalLineEnd_ = finalLineEnd;
    for (const QString& line : lines)
        addLine(Line{line, {}, {}, newLineEnd_});
}

void IniFile::parse(const QString& text) {
    bool endSeen = false;
    qsizetype from = 0;
    while (from < text.size()) {
        // Lines split on LF only: a CR just before it marks CR LF and is dropped, while a lone CR
        // stays in raw.
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype stop = lf < 0 ? text.size() : lf;
        Line line{text.mid(from, stop - from), {}, {}, newLineEnd_};
        if (lf >= 0) {
            line.end = LineEnd::Lf;
            if (line.raw.endsWith(QLatin1Char('\r'))) {
                line.raw.chop(1);
                line.end = LineEnd::CrLf;
            }
            // The first line that has an end sets the end for new lines.
            if (!endSeen)
                newLineEnd_ = line.end;
            endSeen = true;
        }
        // Ends up telling whether the last line had an end. A text ending in LF adds no empty line
        // after it, because from then reaches the size. E.g. "a\r\nb" gives a with CR LF and b
        // with no end, and newLineEnd_ becomes CR LF.
        finalLineEnd_ = lf >= 0;
        from = stop + 1;
        addLine(std::move(line));
    }
}

void IniFile::addLine(Line line) {
    const QString trimmed = line.raw.trimmed();
    QString name;
    if (parseHeader(trimmed, &name)) {
        // A header line is never empty, so hasHeader() tells it apart.
        auto section = std::make_unique<Section>();
        section->name = name;
        section->header = std::move(line);
        section->lastEntry = section->lines.end();
        appendSection(std::move(section));
        return;
    }
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // eq > 0 needs a non-empty key, so "=x" stays a plain line, as do comments holding '=' and
    // lines without one.
    if (!isComment(trimmed) && eq > 0) {
        line.key = trimmed.left(eq).trimmed();
        line.value = unquote(trimmed.mid(eq + 1).trimmed());
    }
    Section& section = *sections_.back();
    const auto at = section.lines.insert(section.lines.end(), std::move(line));
    if (at->isEntry()) {
        // operator[] inserts a zero count, and only a key's first line is recorded, so reads see
        // the first duplicate; lastEntry moves to every new entry.
        Entry& entry = section.entries[Name{at->key}];
        if (entry.count++ == 0)
            entry.line = at;
        section.lastEntry = at;
    }
}

QString IniFile::text() const {
    // The size estimate allows two units for each line end and, for written entries, '=' plus a
    // pair of quotes.
    qsizetype size = 0;
    for (const auto& section : sections_) {
        size += section->header.raw.size() + 2;
        for (const Line& line : section->lines)
            size += (line.raw.isEmpty() ? line.key.size() + line.value.size() + 3 : line.raw.size()) + 2;
    }
    QString out;
    out.reserve(size);
    qsizetype lastEnd = 0;
    const auto append = [&](const Line& line) {
        out += line.text();
        const QLatin1String end = line.end == LineEnd::CrLf ? QLatin1String("\r\n") : QLatin1String("\n");
        out += end;
        // Remembered so that the final chop removes exactly the last line's end, one or two units;
        // with no lines it stays 0 and chop does nothing.
        lastEnd = end.size();
    };
    for (const auto& section : sections_) {
        if (section->hasHeader())
            append(section->header);
        for (const Line& line : section->lines)
            append(line);
    }
    if (!finalLineEnd_)
        out.chop(lastEnd);
    return out;
}

QStringList IniFile::lines() const {
    QStringList out;
    for (const auto& section : sections_) {
        if (section->hasHeader())
            out << section->header.raw;
        for (const Line& line : section->lines)
            out << line.text();
    }
    return out;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    // The cache compares the caller's exact string, so "Foo" and "foo" each go through the index.
    // Only hits are cached, and the pointer stays valid while sections are added because each
    // section lives behind its own unique_ptr.
    if (lastSection_ != nullptr && name == lastSectionName_)
        return lastSection_;
    const Section* found = sectionIndex_.value(Name{name.trimmed()}, nullptr);
    if (found != nullptr) {
        lastSectionName_ = name;
        lastSection_ = found;
    }
    return found;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    // Shares the const lookup; the cast only removes the const this call added.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findEntry(const Section& section, const QString& key) {
    const auto it = section.entries.constFind(Name{key.trimmed()});
    // The index holds a key's first line, so an earlier duplicate wins.
    return it == section.entries.cend() ? nullptr : &*it->line;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    const Line* line = s ? findEntry(*s, key) : nullptr;
    return line ? line->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    // A missing section or key reads as an empty string, which returns def.
    const QString text = readString(section, key).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    qlonglong value = 0;
    QString digits = text;
    bool negative = false;
    // " -0x1F " gives digits "0x1F", then 31, then -31; "$ff" gives 255. "+", "1e3" or digits
    // beyond qlonglong leave ok false and give def.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = digits.mid(2).toLongLong(&ok, 16);
    else if (digits.startsWith(QLatin1Char('$')))
        value = digits.mid(1).toLongLong(&ok, 16);
    else if (!digits.isEmpty() && digits.front().isDigit())
        value = digits.toLongLong(&ok, 10);
    if (!ok)
        return def;
    if (negative)
        value = -value;
    // Checked after the sign, so -2147483648 fits while 2147483648 gives def.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(value);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero number is true; text such as "yes" is no number and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

std::optional<QString> IniFile::invalidPart(const QString& section, const QString& key,
                                            const QString& value) {
    // Returns the argument as passed, untrimmed. The section is checked whole for breaks and ']',
    // the key for breaks whole and after trimming for '=' and its first character.
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']')))
        return section;
    const QString k = key.trimmed();
    if (k.isEmpty() || hasLineBreak(key) || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) ||
        k.startsWith(QLatin1Char(';')))
        return key;
    if (hasLineBreak(value))
        return value;
    return std::nullopt;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Validation comes first, so a refused write changes nothing.
    if (const auto bad = invalidPart(section, key, value))
        throw std::invalid_argument("invalid ini entry: " + bad->toStdString());

    const QString k = key.trimmed();
    Section* s = findSection(section);
    if (!s) {
        const QString name = section.trimmed();
        auto fresh = std::make_unique<Section>();
        fresh->name = name;
        // A new section goes at the end of the document with a header built from the trimmed name,
        // ending the way new lines do.
        fresh->header = Line{QLatin1Char('[') + name + QLatin1Char(']'), {}, {}, newLineEnd_};
        fresh->lastEntry = fresh->lines.end();
        s = &appendSection(std::move(fresh));
    }
    // A key not yet present is inserted here with count 0 and filled in at the bottom.
    Entry& entry = s->entries[Name{k}];
    if (entry.count > 0) {
        // The existing line keeps its key's spelling and its line end.
        Line& line = *entry.line;
        // Reads see only the key's first line, so only that line changes; clearing raw makes
        // text() rebuild it.
        line.raw.clear();
        line.value = value;
        return;
    }
    // After the section's last entry, so that blank lines and comments in
    // front of the next section stay there.
    const auto at = s->lastEntry == s->lines.end() ? s->lines.begin() : std::next(s->lastEntry);
    // With no entry yet the key goes right after the header, before any comment. Lines ";c", "a=1"
    // and a blank get b=2 between a=1 and the blank.
    s->lastEntry = s->lines.insert(at, Line{QString(), k, value, newLineEnd_});
    entry = Entry{s->lastEntry, 1};
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    // "1" and "0" read back through readBool as true and false.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return false;
    const Name wanted{key.trimmed()};
    const auto found = s->entries.find(wanted);
    if (found == s->entries.end())
        return false;
    const LineList::iterator doomed = found->line;
    // With duplicates the count drops, and the forward scan finds the key's next line, which reads
    // see from then on.
    if (--found->count == 0) {
        s->entries.erase(found);
    } else {
        // A duplicate further down comes to light.
        auto next = std::next(doomed);
        while (!(next->isEntry() && Name{next->key} == wanted))
            ++next;
        found->line = next;
    }
    // The new last entry is searched for backwards before the erase, since that scan starts from
    // doomed.
    if (doomed == s->lastEntry) {
        s->lastEntry = s->lines.end();
        for (auto it = doomed; it != s->lines.begin();) {
            --it;
            if (it->isEntry()) {
                s->lastEntry = it;
                break;
            }
        }
    }
    // Erasing a list node invalidates only doomed, so lastEntry and the iterators in the index
    // stay valid.
    s->lines.erase(doomed);
    return true;
}

void IniFile::eraseSection(const QString& section) {
    const auto found = sectionIndex_.find(Name{section.trimmed()});
    if (found == sectionIndex_.end())
        return;
    // The cache may point at a section about to be destroyed.
    lastSection_ = nullptr;
    Section* doomed = found.value();
    sectionIndex_.erase(found);
    while (doomed != nullptr) {
        // Read before the erase, which destroys the section through its unique_ptr. The starting
        // section has no index entry, so it is never erased here.
        Section* next = doomed->nextSameName;
        sections_.erase(doomed->place);
        doomed = next;
    }
}

IniFile::Section& IniFile::appendSection(std::unique_ptr<Section> section) {
    Section& added = *section;
    sections_.push_back(std::move(section));
    // lastSameName is kept only in the first section, so adding a duplicate costs the same however
    // many exist. For [A], [a], [A], the first gets [a] as next, [a] gets the third as next, and
    // the first's last is the third.
    added.place = std::prev(sections_.end());
    // The first of duplicate sections wins; the others follow it.
    Section*& first = sectionIndex_[Name{added.name}];
    if (first == nullptr)
        first = &added;
    else
        first->lastSameName->nextSameName = &added;
    first->lastSameName = &added;
    return added;
}

QStringList IniFile::sections() const {
    // Only the first section of each name is listed, found by pointer match with the index, in
    // document order and with its own spelling; the starting section has no header and is skipped.
    QStringList out;
    for (const auto& section : sections_)
        if (section->hasHeader() && sectionIndex_.value(Name{section->name}) == section.get())
            out << section->name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    return entries(section, false);
}

QStringList IniFile::sectionValues(const QString& section) const {
    return entries(section, true);
}

QStringList IniFile::entries(const QString& section, bool withValues) const {
    // Every entry line, duplicates included, in document order, with the values unquoted as read.
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isEntry())
                out << (withValues ? line.key + QLatin1Char('=') + line.value : line.key);
    return out;
}

bool IniFile::sectionExists(const QString& section) const {
    const Section* s = findSection(section);
    // Only the first section of the name is looked at, so one holding just comments counts as
    // absent even when a duplicate has entries.
    return s && !s->entries.isEmpty();
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s && findEntry(*s, key) != nullptr;
}

} // namespace mb
