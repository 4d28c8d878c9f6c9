#include "shared/ini/IniFile.h"

#include "shared/platform/ReplaceFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

namespace mb {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A value in one pair of matching quotes loses them on reading.
QString unquote(const QString& value) {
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
    if (blankEdge || unquote(value) != value)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool isComment(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char(';'));
}

// "[name]" (blanks around the name ignored) gives true and the name.
bool parseHeader(const QString& trimmed, QString* name) {
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

} // namespace

bool IniFile::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) {
        clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decode(encoding, QStringConverter::Flag::ConvertInvalidToNull);
    QString text = decode(bytes);
    setText(text);
    return true;
}

bool IniFile::save(const QString& path, QString* error) const {
    return replaceFile(path, text().toUtf8(), error);
}

void IniFile::setText(const QString& text) {
    clear();
    QStringList rawLines = text.split(QLatin1Char('\n'));
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.removeLast();
    sections_.push_back(Section{});
    for (QString raw : rawLines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        QString name;
        if (parseHeader(trimmed, &name)) {
            sections_.push_back(Section{name, raw, {}});
            continue;
        }
        Line line{raw, {}, {}};
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (!isComment(trimmed) && eq > 0) {
            line.key = trimmed.left(eq).trimmed();
            line.value = unquote(trimmed.mid(eq + 1).trimmed());
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

QString IniFile::text() const {
    QString out;
    for (const Section& section : sections_) {
        if (!section.header.isEmpty())
            out += section.header + QLatin1Char('\n');
        for (const Line& line : section.lines)
            out += line.raw + QLatin1Char('\n');
    }
    return out;
}

void IniFile::clear() {
    sections_.clear();
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& section : sections_)
        if (!section.header.isEmpty() && sameName(section.name, name.trimmed()))
            return &section;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findEntry(const Section& section, const QString& key) {
    const QString wanted = key.trimmed();
    for (const Line& line : section.lines)
        if (line.isEntry() && sameName(line.key, wanted))
            return &line;
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    const Line* line = s ? findEntry(*s, key) : nullptr;
    return line ? line->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString text = readString(section, key).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    qlonglong value = 0;
    QString digits = text;
    bool negative = false;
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
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(value);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

std::optional<QString> IniFile::invalidPart(const QString& section, const QString& key,
                                            const QString& value) {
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
    if (const auto bad = invalidPart(section, key, value))
        throw std::invalid_argument("invalid ini entry: " + bad->toStdString());

    const QString k = key.trimmed();
    Line fresh{k + QLatin1Char('=') + quoteIfNeeded(value), k, value};
    Section* s = findSection(section);
    if (!s) {
        const QString name = section.trimmed();
        sections_.push_back(Section{name, QLatin1Char('[') + name + QLatin1Char(']'), {}});
        sections_.back().lines.push_back(std::move(fresh));
        return;
    }
    for (Line& line : s->lines) {
        if (line.isEntry() && sameName(line.key, k)) {
            fresh.key = line.key;
            fresh.raw = line.key + QLatin1Char('=') + quoteIfNeeded(value);
            line = std::move(fresh);
            return;
        }
    }
    // After the section's last entry, so that blank lines and comments in
    // front of the next section stay there.
    auto at = s->lines.begin();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->isEntry())
            at = std::next(it);
    s->lines.insert(at, std::move(fresh));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return false;
    const QString wanted = key.trimmed();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isEntry() && sameName(it->key, wanted)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

void IniFile::eraseSection(const QString& section) {
    const QString name = section.trimmed();
    std::erase_if(sections_, [&](const Section& s) { return !s.header.isEmpty() && sameName(s.name, name); });
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& section : sections_) {
        if (section.header.isEmpty())
            continue;
        const bool seen = std::any_of(out.cbegin(), out.cend(),
                                      [&](const QString& name) { return sameName(name, section.name); });
        if (!seen)
            out << section.name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    return entries(section, false);
}

QStringList IniFile::sectionValues(const QString& section) const {
    return entries(section, true);
}

QStringList IniFile::entries(const QString& section, bool withValues) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isEntry())
                out << (withValues ? line.key + QLatin1Char('=') + line.value : line.key);
    return out;
}

bool IniFile::sectionExists(const QString& section) const {
    const Section* s = findSection(section);
    return s && std::any_of(s->lines.cbegin(), s->lines.cend(), [](const Line& l) { return l.isEntry(); });
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s && findEntry(*s, key) != nullptr;
}

} // namespace mb
