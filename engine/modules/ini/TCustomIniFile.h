#pragma once

#include "engine/objects/ScriptObject.h"
#include "shared/ini/IniFile.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mb {

class TStream;
class TStrings;

// An ini file as scripts see it: typed reads and writes over the string
// entries of a storage that the descendants supply. A plain TCustomIniFile
// has none: reads give the default, writes raise "Abstract error".
//
// Floats, dates and times are written and read by the engine's conversion
// functions under the current format settings; binary entries are two
// upper-case hexadecimal digits per byte. A text that does not convert reads
// as the default. Names match without regard to case.
class TCustomIniFile : public ScriptObject {
public:
    // Remembers the name as given; relative names are taken from the
    // current folder at this moment.
    virtual void Open(const QString& fileName);
    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& ident, const QString& def);
    // Raises "Invalid ini entry: %s" for an entry that would change the
    // file's shape (a line break, an ident with "=" or starting with ";" or
    // "[", a section name with "]", an empty name).
    void WriteString(const QString& section, const QString& ident, const QString& value);
    int ReadInteger(const QString& section, const QString& ident, int def);
    void WriteInteger(const QString& section, const QString& ident, int value);
    bool ReadBool(const QString& section, const QString& ident, bool def);
    void WriteBool(const QString& section, const QString& ident, bool value);
    double ReadFloat(const QString& section, const QString& ident, double def);
    void WriteFloat(const QString& section, const QString& ident, double value);
    double ReadDate(const QString& section, const QString& ident, double def);
    void WriteDate(const QString& section, const QString& ident, double value);
    double ReadDateTime(const QString& section, const QString& ident, double def);
    void WriteDateTime(const QString& section, const QString& ident, double value);
    double ReadTime(const QString& section, const QString& ident, double def);
    void WriteTime(const QString& section, const QString& ident, double value);
    // Decodes the entry's hexadecimal pairs into the stream at its position,
    // up to the first pair that is not hexadecimal; the number of bytes.
    int ReadBinaryStream(const QString& section, const QString& ident, TStream& value);
    // The bytes from the stream's position to its end.
    void WriteBinaryStream(const QString& section, const QString& ident, TStream& value);

    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& ident);
    void DeleteKey(const QString& section, const QString& ident);
    void EraseSection(const QString& section);
    void ReadSection(const QString& section, TStrings& strings);
    void ReadSections(TStrings& strings);
    void ReadSectionValues(const QString& section, TStrings& strings);
    // The values of the section's entries, without their idents.
    void ReadSectionValuesEx(const QString& section, TStrings& strings);

    // A list as the entries Items0, Items1, ... and Count.
    void WriteTStrings(const QString& section, TStrings& value, bool isClear);
    void ReadTStrings(const QString& section, TStrings& value, bool isClear);

    // The file's lines written to the stream at its position, and replaced
    // by the lines read from the stream at its position.
    void SaveIniFileToStream(TStream& stream);
    void LoadIniFileFromStream(TStream& stream);

protected:
    // The entries to read; nullptr for no storage.
    virtual const IniFile* document();
    // Applies a change to the storage and keeps it.
    virtual void change(const std::function<void(IniFile&)>& edit);
    // The storage as the lines of an ini file, and replacing it by lines.
    virtual QStringList lines();
    virtual void setLines(const QStringList& lines);

    // The name to open: as given, relative to the folder current at Open.
    const QString& path() const { return path_; }

private:
    QString fileName_;
    QString path_;
};

} // namespace mb
