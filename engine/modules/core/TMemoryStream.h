#pragma once

#include "engine/modules/core/TStream.h"

namespace mb {

// A stream held in memory. A position past the end reads nothing; writing
// there fills the gap with zeros.
class TMemoryStream : public TStream {
public:
    qint64 Read(char* buffer, qint64 count) override;
    qint64 Write(const char* buffer, qint64 count) override;
    qint64 Size() const override { return data_.size(); }

    void Clear();
    // Replaces the content with all of source (read from its start) or with a
    // file's bytes; the position goes to 0.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const QString& fileName);
    // Writes the whole content.
    void SaveToStream(TStream& target) const;
    void SaveToFile(const QString& fileName) const;

    const QByteArray& bytes() const { return data_; }

protected:
    qint64 position() const override { return pos_; }
    void setPosition(qint64 pos) override { pos_ = pos; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

} // namespace mb
