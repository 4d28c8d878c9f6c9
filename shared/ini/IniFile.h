#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mb {

// An ini document held in memory, read and written the way Windows programs
// treat ini files: section and key names match without regard to case, the
// first of duplicate sections or keys wins, blanks around names and values
// are ignored, a value enclosed in one pair of matching quotes loses them,
// lines starting with ";" are comments. Comments, blank lines and the order
// of everything not written stay as they were. Text is UTF-8 (a byte-order
// mark on input is honoured); lines end in LF when written.
class IniFile {
public:
    IniFile() = default;

    // Replaces the document with the file's content. A missing file gives an
    // empty document and true; a file that cannot be read gives false.
    bool load(const QString& path, QString* error = nullptr);
    // Writes the document through a temporary file renamed into place, so a
    // failed write leaves the old file whole.
    bool save(const QString& path, QString* error = nullptr) const;

    void setText(const QString& text);
    QString text() const;
    void clear();

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Names and values cannot hold line breaks, a key cannot hold "=" or
    // start with ";" or "[", a section name cannot hold "]" and no name can
    // be empty: such writes would change the file's shape and throw
    // std::invalid_argument.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // True when the key was there.
    bool deleteKey(const QString& section, const QString& key);
    // Removes every section of that name, so that no duplicate's entries
    // come to light afterwards.
    void eraseSection(const QString& section);

    // The part of an entry that a write would refuse (the section name, the
    // key or the value), or nothing when the entry can be written.
    static std::optional<QString> invalidPart(const QString& section, const QString& key,
                                              const QString& value);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // The section's entries as "key=value" lines, values as readString gives them.
    QStringList sectionValues(const QString& section) const;
    // The section has at least one entry.
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

private:
    struct Line {
        QString raw;
        QString key; // empty unless the line is an entry
        QString value;
        bool isEntry() const { return !key.isEmpty(); }
    };
    struct Section {
        QString name;
        QString header; // the header line as read or written; empty for the lines before the first header
        std::vector<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findEntry(const Section& section, const QString& key);
    QStringList entries(const QString& section, bool withValues) const;

    std::vector<Section> sections_;
};

} // namespace mb
