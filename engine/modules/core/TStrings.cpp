/*
 * Keeps the lines in lines_, each a text with an object handle, and sends every new line through
 * the virtual addLine or insertLine so that a derived list can put it elsewhere or refuse it. Each
 * change ends in changed(), which counts changes_ and calls Changed unless a Batch is open;
 * setLines, Assign and Move open one so that Changed fires once, with Reset. Text and CommaText
 * turn the lines into one string, and SetText and SetCommaText parse one back through setLines.
 * Files and streams go through decodeTextFile and encodeTextFile, with format_ recording the
 * encoding last read.
 */
#include "engine/modules/core/TStrings.h"

#include "engine/builtins/LocaleText.h"
#include "engine/modules/core/FileShareLock.h"
#include "engine/modules/core/TFileStream.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"
#include "shared/text/TextFile.h"

#include <algorithm>

namespace mb {

namespace {

// A line is quoted when SetCommaText would otherwise split it or lose it: an empty line, any unit
// up to 32 (blanks and control characters), a comma or a quote. For example "a b" becomes "\"a
// b\"".
bool needsQuotes(const QString& s) {
    if (s.isEmpty())
        return true;
    for (QChar c : s)
        if (c.unicode() <= 32 || c == u',' || c == u'"')
            return true;
    return false;
}

} // namespace

void TStrings::checkIndex(int index) const {
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::StringListIndex, QString::number(index));
}

// Unlike checkIndex, index == Count is accepted here, which appends the line.
void TStrings::insertLine(int index, const QString& s, std::uint32_t object) {
    if (index < 0 || index > Count())
        raiseError(ErrorKind::StringListIndex, QString::number(index));
    lines_.insert(lines_.begin() + index, Line{s, object});
    changed(LineChange::Inserted, index);
}

void TStrings::Clear() {
    lines_.clear();
    changed(LineChange::Reset, -1);
}

// The base list appends, so the new line's index is always the last one.
int TStrings::addLine(QString s, std::uint32_t object) {
    lines_.push_back(Line{std::move(s), object});
    changed(LineChange::Inserted, Count() - 1);
    return Count() - 1;
}

// Only the object's handle is stored; the list never owns the object.
int TStrings::AddObject(QString s, ScriptObject* object) {
    return addLine(std::move(s), ObjectHandles::handleOf(object));
}

void TStrings::Delete(int index) {
    checkIndex(index);
    lines_.erase(lines_.begin() + index);
    changed(LineChange::Deleted, index);
}

// A linear search that ignores case and returns the first equal line.
int TStrings::IndexOf(const QString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (compareText(lines_[static_cast<std::size_t>(i)].text, s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const QString& line = lines_[static_cast<std::size_t>(i)].text;
        const qsizetype eq = line.indexOf(u'=');
        // Only the part before the first "=" is compared, so a line without "=" never matches, and
        // "a=b=c" is named "a".
        if (eq >= 0 && compareText(QStringView(line).left(eq), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(ScriptObject* object) const {
    const std::uint32_t h = ObjectHandles::handleOf(object);
    for (int i = 0; i < Count(); ++i)
        if (lines_[static_cast<std::size_t>(i)].object == h)
            return i;
    return -1;
}

void TStrings::InsertObject(int index, const QString& s, ScriptObject* object) {
    insertLine(index, s, ObjectHandles::handleOf(object));
}

// newIndex must name an existing line too, so a line cannot be moved to Count.
void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    checkIndex(curIndex);
    checkIndex(newIndex);
    const Batch batch(*this);
    // The line is copied by value because inserting may reallocate lines_ and invalidate a
    // reference into it.
    const Line line = lines_[static_cast<std::size_t>(curIndex)];
    // Insert first (a sorted list refuses), then remove the old place.
    insertLine(newIndex > curIndex ? newIndex + 1 : newIndex, line.text, line.object);
    Delete(newIndex > curIndex ? curIndex : curIndex + 1);
}

void TStrings::LoadFromFile(const QString& fileName) {
    TFileStream file;
    // Other processes may read the file while it is loaded but may not write to it.
    file.Open(fileName, TFileStream::fmOpenRead | TFileStream::fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::LoadFromStream(TStream& stream) {
    // Reads from the stream's current position to its end; format_ is set only after SetText has
    // replaced the lines.
    TextFileContent content = decodeTextFile(stream.ReadRest());
    SetText(content.text);
    format_ = content.format;
}

void TStrings::SaveToFile(const QString& fileName) const {
    // Refused before anything is written.
    QByteArray bytes;
    try {
        bytes = encodeTextFile(Text(), format_);
    } catch (const TextFileError& e) {
        raiseError(ErrorKind::FileCreate, fileName, QString::fromUtf8(e.what()));
    }
    saveWholeFile(fileName, bytes);
}

void TStrings::SaveToStream(TStream& stream) const {
    QByteArray bytes;
    try {
        bytes = encodeTextFile(Text(), format_);
    } catch (const TextFileError& e) {
        // The stream receives no bytes when the text cannot be encoded in format_.
        throw ScriptError(QStringLiteral("EWriteError"), QString::fromUtf8(e.what()));
    }
    stream.WriteBytes(bytes);
}

QString TStrings::Strings(int index) const {
    checkIndex(index);
    return lines_[static_cast<std::size_t>(index)].text;
}

void TStrings::SetStrings(int index, const QString& s) {
    checkIndex(index);
    lines_[static_cast<std::size_t>(index)].text = s;
    changed(LineChange::Replaced, index);
}

std::uint32_t TStrings::Objects(int index) const {
    checkIndex(index);
    return lines_[static_cast<std::size_t>(index)].object;
}

void TStrings::SetObjects(int index, ScriptObject* object) {
    checkIndex(index);
    lines_[static_cast<std::size_t>(index)].object = ObjectHandles::handleOf(object);
}

QString TStrings::Names(int index) const {
    const QString line = Strings(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

QString TStrings::Values(const QString& name) const {
    const int i = IndexOfName(name);
    if (i < 0)
        return {};
    const QString& line = lines_[static_cast<std::size_t>(i)].text;
    return line.mid(line.indexOf(u'=') + 1);
}

void TStrings::SetValues(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    // An empty value deletes the named line, or does nothing when there is none.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // Only the first line with this name is replaced; later lines with the same name stay.
    const QString line = name + u'=' + value;
    if (i >= 0)
        SetStrings(i, line);
    else
        Add(line);
}

QString TStrings::Text() const {
    // One extra unit per line holds its "\n": ["ab","c"] needs 5 units and gives "ab\nc\n"; an
    // empty list gives "".
    qsizetype size = 0;
    for (const Line& l : lines_)
        size += l.text.size() + 1;
    QString out(size, Qt::Uninitialized);
    QChar* p = out.data();
    // The texts of lines that were sorted lie anywhere: those a few lines
    // ahead are asked for while a line is copied.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = lines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(lines_[i + kAhead].text.constData());
        const QString& text = lines_[i].text;
        p = std::copy(text.begin(), text.end(), p);
        *p++ = u'\n';
    }
    return out;
}

void TStrings::SetText(const QString& text) {
    QStringList parts;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        parts.append(text.mid(start, i - start));
        // A CR directly followed by LF counts as one break. Trace of "a\r\nb\n": "a" at i=1, the
        // LF is skipped, start=3; "b" at i=4, start=5=n, so no empty line follows. "a\n\nb" gives
        // "a", "" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes a line of its own.
    if (start < n)
        parts.append(text.mid(start));
    setLines(parts);
}

QString TStrings::CommaText() const {
    QString out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString& s = lines_[i].text;
        if (needsQuotes(s)) {
            out += u'"';
            out += QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out += u'"';
        } else {
            out += s;
        }
    }
    return out;
}

void TStrings::SetCommaText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Everything up to unit 32 counts as a blank, control characters included.
    auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= 32)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    // Inside quotes, two quotes stand for one; a missing closing quote ends the
                    // item at the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i];
            }
        } else {
            const qsizetype start = i;
            // An unquoted item ends at a comma or at a blank, so "a b" gives two lines, "a" and
            // "b".
            while (i < n && text[i] != u',' && text[i].unicode() > 32)
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        // Trace of ` a, "b ""c""" ,`: the items are "a", `b "c"` and, after the trailing comma,
        // "".
        if (i < n && text[i] == u',') {
            ++i;
            skipBlanks();
            if (i >= n)
                items.append(QString()); // a comma at the end stands before an empty item
        }
    }
    setLines(items);
}

// Only the texts are returned; the object handles are dropped.
QStringList TStrings::lines() const {
    QStringList out;
    out.reserve(Count());
    for (const Line& l : lines_)
        out.append(l.text);
    return out;
}

void TStrings::setLines(const QStringList& lines) {
    // The Batch also holds back the Reset from Clear, and each line goes through Add, so a sorted
    // list places it and applies its duplicate rule.
    const Batch batch(*this);
    Clear();
    for (const QString& s : lines)
        Add(s);
}

void TStrings::Assign(TPersistent* source) {
    const TStrings& other = assignSource<TStrings>(source);
    if (&other == this)
        return;
    // The lines go through addLine, so a sorted target reorders them and may drop or refuse
    // duplicates, while keeping each line's object handle.
    const std::vector<Line> copy = other.lines_;
    const Batch batch(*this);
    Clear();
    for (const Line& l : copy)
        addLine(l.text, l.object);
    format_ = other.format_;
}

} // namespace mb
