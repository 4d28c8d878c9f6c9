#pragma once

#include "shared/text/TextFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace mb {

// An ini document held in memory, read and written the way Windows programs
// treat ini files: section and key names match without regard to case, the
// first of duplicate sections or keys wins, blanks around names and values
// are ignored, a value enclosed in one pair of matching quotes loses them,
// lines starting with ";" are comments. Comments, blank lines and the order
// of everything not written stay as they were.
//
// The file keeps its shape: its encoding and byte-order mark (TextFile.h;
// bytes that are not UTF-8 read and write back as they were), each line's
// own end (LF or CR LF) and whether the last line has one. A new line ends
// the way the file's first line does (LF in a new file).
//
// Sections and keys are found through an index, so that reading or writing
// one entry costs the same however many the document holds.
class IniFile {
public:
    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    // Replaces the document with the file's content. A missing file gives an
    // empty document and true; a file that cannot be read gives false.
    bool load(const QString& path, QString* error = nullptr);
    // Writes the document through a temporary file renamed into place, so a
    // failed write leaves the old file whole. A document that would not read
    // back as written (TextFile.h) is not written.
    bool save(const QString& path, QString* error = nullptr) const;

    // The document as the text of a file (every line with its own end) and
    // replaced by such a text, which brings its own line ends.
    void setText(const QString& text);
    QString text() const;
    // The document's lines without their ends, and replaced by lines that
    // end the way the document's lines do; the encoding and mark stay.
    QStringList lines() const;
    void setLines(const QStringList& lines);
    // The encoding and mark of its file.
    const TextFormat& format() const { return format_; }
    // The document as the bytes of its file; throws TextFileError when they
    // would not read back as the document.
    QByteArray bytes() const;
    // Empties the document; a new file's shape (UTF-8 without a mark, LF).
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
    // A section or key name as the index holds it: it matches another name
    // without regard to case (the text itself is kept, not a folded copy).
    struct Name {
        explicit Name(QString name);
        QString text;
        size_t folded; // the hash of the folded form, so most mismatches cost one comparison
        bool operator==(const Name& other) const;
    };
    friend size_t qHash(const Name& name, size_t seed) noexcept;

    enum class LineEnd : unsigned char { Lf, CrLf };
    struct Line {
        QString raw; // empty for an entry this document wrote: key=value then
        QString key; // empty unless the line is an entry
        QString value;
        LineEnd end = LineEnd::Lf;
        bool isEntry() const { return !key.isEmpty(); }
        QString text() const;
    };
    using LineList = std::list<Line>;
    struct Entry {
        LineList::iterator line; // the first entry of the key
        int count = 0;           // entries of the key in the section
    };
    struct Section;
    using SectionList = std::list<std::unique_ptr<Section>>;
    struct Section {
        QString name;
        Line header; // raw empty for the lines before the first header
        LineList lines;
        QHash<Name, Entry> entries;
        LineList::iterator lastEntry; // lines.end() while there is none
        SectionList::iterator place;  // in sections_
        Section* nextSameName = nullptr; // the next duplicate section of this name
        Section* lastSameName = nullptr; // in the first of a name: its last duplicate
        bool hasHeader() const { return !header.raw.isEmpty(); }
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findEntry(const Section& section, const QString& key);
    QStringList entries(const QString& section, bool withValues) const;
    // Adds a section at the end of the document.
    Section& appendSection(std::unique_ptr<Section> section);
    // Adds the lines of a text, each with its own end.
    void parse(const QString& text);
    void addLine(Line line);

    SectionList sections_;               // the first holds the lines before any header
    QHash<Name, Section*> sectionIndex_; // the first section of each name
    // The section found last, for runs of writes to one section.
    mutable QString lastSectionName_;
    mutable const Section* lastSection_ = nullptr;
    TextFormat format_;
    LineEnd newLineEnd_ = LineEnd::Lf;
    bool finalLineEnd_ = true; // whether the last line ends with a line end
};

} // namespace mb
