#pragma once

#include "engine/modules/core/TPersistent.h"
#include "shared/text/TextFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mb {

class TStream;

// A list of text lines, each with an attached object reference (kept as a
// handle, never owned). Lines are compared as CompareText compares: without
// regard to case.
//
// Text formats: Text ends every line with "\n"; assigning it splits at CR LF,
// LF or CR, and a break after the last line adds no empty line. CommaText
// joins the lines with "," and puts a line in double quotes (doubling inner
// quotes) when it is empty or holds a blank, a control character, a comma or
// a quote; assigning it splits at commas and at blanks outside quotes.
//
// Files and streams are read as shared/text/TextFile.h reads them (UTF-8,
// bytes that are not UTF-8 kept as they were, UTF-16 or UTF-32 when a mark
// counts) and written in the encoding and with the mark of what the list
// last loaded (Assign copies them; a new list writes UTF-8 without a mark),
// each line ended by LF. Text that would not read back so is not written:
// SaveToFile raises EFCreateError before it touches the file, SaveToStream
// EWriteError.
class TStrings : public TPersistent {
public:
    // What a change did to the lines (see Changed).
    enum class LineChange { Inserted, Deleted, Replaced, Reset };

    int Count() const { return static_cast<int>(lines_.size()); }
    int Add(QString s) { return addLine(std::move(s), 0); }
    int AddObject(QString s, ScriptObject* object);
    void Clear();
    void Delete(int index);
    virtual int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(ScriptObject* object) const;
    void Insert(int index, const QString& s) { insertLine(index, s, 0); }
    void InsertObject(int index, const QString& s, ScriptObject* object);
    void Move(int curIndex, int newIndex);

    void LoadFromFile(const QString& fileName);
    void LoadFromStream(TStream& stream);
    void SaveToFile(const QString& fileName) const;
    void SaveToStream(TStream& stream) const;

    QString Strings(int index) const;
    virtual void SetStrings(int index, const QString& s);
    // The object attached to a line as a handle (0 for none).
    std::uint32_t Objects(int index) const;
    void SetObjects(int index, ScriptObject* object);
    // The part before the first "=" ("" for a line without one).
    QString Names(int index) const;
    // The part after "=" of the first line named name ("" when none).
    QString Values(const QString& name) const;
    // Replaces the value of the line named name, or appends name=value; an
    // empty value removes the line.
    void SetValues(const QString& name, const QString& value);

    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);

    QStringList lines() const;
    void setLines(const QStringList& lines);
    // The encoding and mark that files and streams are written in.
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format) { format_ = format; }

    // Copies the lines and objects of another string list.
    void Assign(TPersistent* source) override;

protected:
    struct Line {
        QString text;
        std::uint32_t object = 0;
    };
    void checkIndex(int index) const;
    // Called after a line was inserted, deleted or replaced, and once after
    // a change of the whole list (Clear, Text, Assign, Move, Sort: Reset,
    // index -1). A list that something shows follows it.
    virtual void Changed(LineChange change, int index) {
        (void)change;
        (void)index;
    }
    void changed(LineChange change, int index) {
        ++changes_;
        if (batch_ == 0)
            Changed(change, index);
    }
    // Holds Changed back while a whole list is replaced.
    struct Batch {
        explicit Batch(TStrings& s) : s_(s) { ++s_.batch_; }
        ~Batch() {
            if (--s_.batch_ == 0)
                s_.Changed(LineChange::Reset, -1);
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        TStrings& s_;
    };
    // Where every line comes in: a sorted list puts it in its place.
    virtual int addLine(QString s, std::uint32_t object);
    virtual void insertLine(int index, const QString& s, std::uint32_t object);

    std::vector<Line> lines_;
    // How many changes the lines have seen (each call of changed counts).
    std::uint64_t changes_ = 0;

private:
    int batch_ = 0;
    TextFormat format_; // what the lines were last loaded from
};

} // namespace mb
