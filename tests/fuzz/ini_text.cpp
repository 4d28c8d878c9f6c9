// Ini text as the editor's settings, TIniFile and TMemIniFile read it: any
// bytes as a file (their length first, two bytes), then a few writes and
// deletions the input picks.
//   - A file read and saved unchanged is the file it was, byte for byte (one
//     in UTF-16 or UTF-32 when its encoding can carry what it decodes to:
//     no odd byte, no unit that is not a character).
//   - A write is read back as written; it changes no other entry; what is
//     saved reads back with the same sections, keys and values. A file read
//     as bytes that the writes make start like a UTF-16 or UTF-32 mark is
//     not saved, and the file stays as it was.
//   - A write the document refuses (it would change the file's shape) leaves
//     it as it was.
//   - TMemIniFile and TIniFile read the same entries as the document, also
//     after a round through a stream and a file.
#include "FuzzSupport.h"

#include "engine/modules/core/TMemoryStream.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/ini/TIniFile.h"
#include "engine/modules/ini/TMemIniFile.h"
#include "engine/values/ScriptError.h"
#include "shared/ini/IniFile.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/TextFile.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every section's entries as the document reads them.
QStringList entries(const mb::IniFile& ini) {
    QStringList out;
    for (const QString& section : ini.sections())
        for (const QString& line : ini.sectionValues(section))
            out << section + u'|' + line;
    return out;
}

QStringList entries(mb::TCustomIniFile& ini) {
    QStringList out;
    mb::TStringList sections;
    ini.ReadSections(sections);
    for (const QString& section : sections.lines()) {
        mb::TStringList values;
        ini.ReadSectionValues(section, values);
        for (const QString& line : values.lines())
            out << section + u'|' + line;
    }
    return out;
}

// A name or value the input picks: often one of a few, so that writes meet
// what the file holds.
QString pickText(fuzz::Input& in, const mb::IniFile& ini) {
    switch (in.byte() % 4) {
    case 0: {
        const QStringList sections = ini.sections();
        return sections.value(static_cast<qsizetype>(in.below(sections.size() + 1)));
    }
    case 1:
        return QStringLiteral("Main");
    default:
        return QString::fromUtf8(in.chunk(12));
    }
}

struct Value {
    QString section, key, value;
};

// Every entry that reads: the first of each key in the first section of each name.
QList<Value> snapshot(const mb::IniFile& ini) {
    QList<Value> out;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            out.append({section, key, ini.readString(section, key)});
    return out;
}

// Whether the text, in a document read as UTF-8, would be written with first
// bytes that another encoding takes for its mark.
bool startsLikeAnotherMark(const mb::IniFile& ini, const QString& text) {
    if (ini.format() != mb::TextFormat{})
        return false;
    const auto seen = QStringConverter::encodingForData(mb::encodeUtf8(text));
    return seen && *seen != QStringConverter::Utf8;
}

bool sameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

void checkWrites(mb::IniFile& ini, fuzz::Input& in) {
    for (int step = 0; step < 6 && !in.atEnd(); ++step) {
        const int what = in.byte() % 3;
        const QString section = pickText(in, ini);
        const QString key = pickText(in, ini);
        const QList<Value> before = snapshot(ini);
        const QString text = ini.text();
        if (what == 0) {
            const QString value = pickText(in, ini);
            const QString entry = section + u'|' + key + u'|' + value;
            const bool valid = !mb::IniFile::invalidPart(section, key, value).has_value();
            try {
                ini.writeString(section, key, value);
            } catch (const std::invalid_argument&) {
                fuzz::check(!valid, "a valid entry is written", entry);
                fuzz::check(ini.text() == text, "a refused write changes nothing", entry);
                continue;
            }
            fuzz::check(valid, "an entry that would change the file's shape is refused", entry);
            fuzz::check(ini.readString(section, key, QStringLiteral("\x01")) == value,
                        "a written value reads back",
                        entry + QStringLiteral(" | ") + ini.readString(section, key));
            for (const Value& v : before)
                if (!sameName(v.section, section) || !sameName(v.key, key))
                    fuzz::check(ini.readString(v.section, v.key, QStringLiteral("\x01")) == v.value,
                                "a write changes no other entry",
                                entry + QStringLiteral(" changed ") + v.section + u'|' + v.key + u'|' +
                                    v.value);
        } else if (what == 1) {
            ini.deleteKey(section, key);
            for (const Value& v : before)
                if (!sameName(v.section, section) || !sameName(v.key, key))
                    fuzz::check(ini.readString(v.section, v.key, QStringLiteral("\x01")) == v.value,
                                "a deletion changes no other entry", v.section + u'|' + v.key);
        } else {
            ini.eraseSection(section);
            fuzz::check(!ini.sectionExists(section), "an erased section is gone", section);
            for (const Value& v : before)
                if (!sameName(v.section, section))
                    fuzz::check(ini.readString(v.section, v.key, QStringLiteral("\x01")) == v.value,
                                "erasing a section changes no other", v.section + u'|' + v.key);
        }
    }
}

void checkModuleClasses(const QByteArray& bytes, const mb::IniFile& document) {
    const QString path = fuzz::writeScratchFile(QStringLiteral("module.ini"), bytes);
    mb::TIniFile onDisk;
    mb::TMemIniFile inMemory;
    try {
        onDisk.Open(path);
        inMemory.Open(path);
    } catch (const mb::ScriptError&) {
        fuzz::check(false, "a file that the document reads opens");
    }
    fuzz::check(entries(onDisk) == entries(document), "TIniFile reads what the document reads");
    fuzz::check(entries(inMemory) == entries(document), "TMemIniFile reads what the document reads");

    // Through a stream into a new memory ini file, and back. The stream ends
    // every line with LF, which can make a file read as bytes start like a
    // UTF-16 or UTF-32 mark: such a stream is refused and stays empty.
    mb::TMemoryStream stream;
    try {
        inMemory.SaveIniFileToStream(stream);
    } catch (const mb::ScriptError& e) {
        fuzz::check(e.className() == QLatin1String("EWriteError") &&
                        startsLikeAnotherMark(document, document.lines().join(u'\n') + u'\n'),
                    "only a stream that would not read back is refused", e.message());
        fuzz::check(stream.Size() == 0, "a refused stream is left as it was");
        return;
    }
    stream.SetPosition(0);
    mb::TMemIniFile copy;
    copy.Open(QString());
    copy.LoadIniFileFromStream(stream);
    fuzz::check(entries(copy) == entries(document),
                "an ini file read back from a stream has the same entries",
                entries(copy).join(u'\n') + QStringLiteral("\n---\n") + entries(document).join(u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const QByteArray bytes = in.take(in.u16());
    const QString path = fuzz::writeScratchFile(QStringLiteral("in.ini"), bytes);
    mb::IniFile ini;
    fuzz::check(ini.load(path), "an ini file reads");
    const QString copy = fuzz::scratchFolder() + QStringLiteral("/copy.ini");
    fuzz::check(ini.save(copy), "an ini file saves");
    const mb::TextFileContent decoded = mb::decodeTextFile(bytes);
    if (mb::encodeTextFile(decoded.text, decoded.format) == bytes)
        fuzz::check(fileBytes(copy) == bytes, "an ini file saved unchanged is the file it was");

    checkModuleClasses(bytes, ini);

    checkWrites(ini, in);
    const QStringList after = entries(ini);
    const QByteArray before = fileBytes(copy);
    QString error;
    if (!ini.save(copy, &error)) {
        fuzz::check(startsLikeAnotherMark(ini, ini.text()), "only a file that would not read back is refused",
                    error);
        fuzz::check(fileBytes(copy) == before, "a refused save leaves the file as it was");
        return 0;
    }
    mb::IniFile again;
    fuzz::check(again.load(copy), "a saved ini file reads");
    fuzz::check(entries(again) == after, "a saved ini file reads back the same entries",
                after.join(u'\n') + QStringLiteral("\n---\n") + entries(again).join(u'\n'));
    return 0;
}
