/*
 * Implements TCustomIniFile on two virtual hooks: document() for reads and change() for edits. In
 * the base class these give nullptr and an Abstract error. Typed reads go through ReadString or
 * ReadInteger and fall back to the default when there is no storage, the entry is empty or its
 * text does not convert. Typed writes format the value as text and pass it to WriteString, which
 * turns the document's invalid_argument into EIniFileException. Lists are stored as Items0 to
 * ItemsN-1 plus Count, and the stream pair saves and restores the file's lines.
 */
#include "engine/modules/ini/TCustomIniFile.h"

#include "engine/builtins/TextToNumber.h"
#include "engine/modules/core/TStream.h"
#include "engine/modules/core/TStringList.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"
#include "shared/text/TextFile.h"

#include <QDir>

#include <cmath>
#include <stdexcept>

namespace mb {

namespace {

// Returns -1 for any character outside 0-9, A-F and a-f, which ends ReadBinaryStream's decoding.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The ident for list element i, so 0 gives Items0 and 12 gives Items12.
QString sectionItem(int i) {
    return QStringLiteral("Items") + QString::number(i);
}

} // namespace

void TCustomIniFile::Open(const QString& fileName) {
    fileName_ = fileName;
    // Made absolute as text: the file classes would turn a character that
    // stands for a byte that is not UTF-8 into U+FFFD.
    path_ = fileName.isEmpty() || fileName.startsWith(QLatin1Char('/'))
                ? fileName
                : QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + fileName);
}

// The base class has no storage, so every reader gets nullptr and returns its default or an empty
// list.
const IniFile* TCustomIniFile::document() {
    return nullptr;
}

// Any edit on a plain TCustomIniFile raises, so writing needs a descendant that overrides this.
void TCustomIniFile::change(const std::function<void(IniFile&)>&) {
    throw ScriptError(QStringLiteral("EAbstractError"), QStringLiteral("Abstract error"));
}

QStringList TCustomIniFile::lines() {
    const IniFile* doc = document();
    if (doc == nullptr)
        return {};
    return doc->lines();
}

// Goes through change, so without storage this raises as well.
void TCustomIniFile::setLines(const QStringList& lines) {
    change([&](IniFile& doc) { doc.setLines(lines); });
}

QString TCustomIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
    const IniFile* doc = document();
    return doc != nullptr ? doc->readString(section, ident, def) : def;
}

void TCustomIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    // The document checks the entry before it changes anything.
    try {
        change([&](IniFile& doc) { doc.writeString(section, ident, value); });
    } catch (const std::invalid_argument&) {
        // invalidPart checks the same three strings again only to name the one that failed. If it
        // finds none, the message ends with an empty part.
        throw ScriptError(QStringLiteral("EIniFileException"),
                          QStringLiteral("Invalid ini entry: %1")
                              .arg(IniFile::invalidPart(section, ident, value).value_or(QString())));
    }
}

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int def) {
    const IniFile* doc = document();
    return doc != nullptr ? doc->readInteger(section, ident, def) : def;
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) {
    // Any nonzero integer reads as true. The default goes in as 1 or 0, so when readInteger hands
    // the default back, it turns into def again.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    // Written as 1 or 0 so that ReadBool's integer read gets it back.
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double def) {
    const QString text = ReadString(section, ident, QString());
    // An empty or missing entry gives def without converting. Text that fails to convert, such as
    // "abc", also gives def.
    return text.isEmpty() ? def : textToFloat(text).value_or(def);
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
    WriteString(section, ident, formatGeneral(value, 15));
}

double TCustomIniFile::ReadDate(const QString& section, const QString& ident, double def) {
    const QString text = ReadString(section, ident, QString());
    return text.isEmpty() ? def : textToDate(text).value_or(def);
}

void TCustomIniFile::WriteDate(const QString& section, const QString& ident, double value) {
    // trunc drops the time part, so 45000.75 is written as the date of day 45000.
    WriteString(section, ident, dateToText(std::trunc(value)));
}

double TCustomIniFile::ReadDateTime(const QString& section, const QString& ident, double def) {
    const QString text = ReadString(section, ident, QString());
    return text.isEmpty() ? def : textToDateTime(text).value_or(def);
}

void TCustomIniFile::WriteDateTime(const QString& section, const QString& ident, double value) {
    WriteString(section, ident, dateTimeToText(value));
}

double TCustomIniFile::ReadTime(const QString& section, const QString& ident, double def) {
    const QString text = ReadString(section, ident, QString());
    return text.isEmpty() ? def : textToTime(text).value_or(def);
}

void TCustomIniFile::WriteTime(const QString& section, const QString& ident, double value) {
    // Keeps only the fraction, so 45000.75 is written as the time of 0.75. floor rather than trunc
    // keeps the fraction in [0,1) for negative values too.
    WriteString(section, ident, timeToText(value - std::floor(value)));
}

int TCustomIniFile::ReadBinaryStream(const QString& section, const QString& ident, TStream& value) {
    const QString text = ReadString(section, ident, QString());
    QByteArray bytes;
    // Pairs are read while two characters remain, so an odd last character is ignored. For
    // example, "4A6" gives the single byte 0x4A.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        // A pair of 'F' and 'F' gives 15 * 16 + 15 = 255.
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    // When no pair decodes, the stream is left untouched and 0 is returned.
    if (!bytes.isEmpty())
        value.WriteBytes(bytes);
    return static_cast<int>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const QString& section, const QString& ident, TStream& value) {
    // ReadRest takes the bytes from the stream's position on. The bytes 0x0A and 0xFF become
    // "0AFF".
    WriteString(section, ident, QString::fromLatin1(value.ReadRest().toHex().toUpper()));
}

bool TCustomIniFile::SectionExists(const QString& section) {
    const IniFile* doc = document();
    return doc != nullptr && doc->sectionExists(section);
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) {
    const IniFile* doc = document();
    return doc != nullptr && doc->valueExists(section, ident);
}

void TCustomIniFile::DeleteKey(const QString& section, const QString& ident) {
    change([&](IniFile& doc) { doc.deleteKey(section, ident); });
}

void TCustomIniFile::EraseSection(const QString& section) {
    change([&](IniFile& doc) { doc.eraseSection(section); });
}

void TCustomIniFile::ReadSection(const QString& section, TStrings& strings) {
    const IniFile* doc = document();
    // Without storage the list is set to empty rather than left as it was.
    strings.setLines(doc != nullptr ? doc->keys(section) : QStringList());
}

void TCustomIniFile::ReadSections(TStrings& strings) {
    const IniFile* doc = document();
    strings.setLines(doc != nullptr ? doc->sections() : QStringList());
}

void TCustomIniFile::ReadSectionValues(const QString& section, TStrings& strings) {
    const IniFile* doc = document();
    strings.setLines(doc != nullptr ? doc->sectionValues(section) : QStringList());
}

void TCustomIniFile::ReadSectionValuesEx(const QString& section, TStrings& strings) {
    // The local list splits each name=value line, and only the value part is added. strings is
    // cleared first, so it ends up holding just those values.
    TStringList all;
    ReadSectionValues(section, all);
    strings.Clear();
    for (int i = 0; i < all.Count(); ++i)
        strings.Add(all.Values(all.Names(i)));
}

void TCustomIniFile::WriteTStrings(const QString& section, TStrings& value, bool isClear) {
    // Checked before the section goes, so that a refused list leaves it whole.
    for (int i = 0; i < value.Count(); ++i)
        if (const auto bad = IniFile::invalidPart(section, sectionItem(i), value.Strings(i)))
            throw ScriptError(QStringLiteral("EIniFileException"),
                              QStringLiteral("Invalid ini entry: %1").arg(*bad));
    // Count is checked as well, since it is written after the items.
    if (const auto bad = IniFile::invalidPart(section, QStringLiteral("Count"), QString()))
        throw ScriptError(QStringLiteral("EIniFileException"),
                          QStringLiteral("Invalid ini entry: %1").arg(*bad));
    // The lines are copied before change runs, so the edit works on that copy.
    const QStringList items = value.lines();
    change([&](IniFile& doc) {
        // With isClear false, other keys and old items beyond the new Count stay in the section.
        // ReadTStrings reads only up to Count, so it ignores those old items.
        if (isClear)
            doc.eraseSection(section);
        for (int i = 0; i < items.size(); ++i)
            doc.writeString(section, sectionItem(i), items[i]);
        // Count is written last. For example, three items write Items0 to Items2 and then Count=3.
        doc.writeInteger(section, QStringLiteral("Count"), static_cast<int>(items.size()));
    });
}

void TCustomIniFile::ReadTStrings(const QString& section, TStrings& value, bool isClear) {
    // A missing Count reads as 0 and adds nothing. A missing ItemsN below Count adds an empty
    // line.
    const int count = ReadInteger(section, QStringLiteral("Count"), 0);
    if (isClear)
        value.Clear();
    for (int i = 0; i < count; ++i)
        value.Add(ReadString(section, sectionItem(i), QString()));
}

void TCustomIniFile::SaveIniFileToStream(TStream& stream) {
    // In the file's encoding and with its mark.
    TStringList list;
    // Without storage, an empty list in the list's default format is saved.
    if (const IniFile* doc = document()) {
        list.setLines(doc->lines());
        list.setFormat(doc->format());
    }
    list.SaveToStream(stream);
}

void TCustomIniFile::LoadIniFileFromStream(TStream& stream) {
    // Lines end at LF or CR LF, as they do in the file: a lone CR belongs to
    // its line, so what SaveIniFileToStream wrote reads back the same.
    QStringList lines = decodeTextFile(stream.ReadRest()).text.split(QLatin1Char('\n'));
    // split leaves an empty last piece after a final LF, and dropping it keeps that newline from
    // adding a blank line.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // setLines is virtual. The base version goes through change, so without storage it raises.
    setLines(lines);
}

} // namespace mb
