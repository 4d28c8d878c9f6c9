#pragma once

#include "engine/modules/ini/TCustomIniFile.h"

namespace mb {

// An ini file on disk, read for every operation. A write reads the file,
// changes it and replaces it whole (a failed save raises "Unable to write to
// %s", followed by the reason when the file would not read back as written,
// TextFile.h); a file that exists but cannot be read raises and is left as
// it was.
// A missing file reads as an empty one.
class TIniFile : public TCustomIniFile {
protected:
    const IniFile* document() override;
    void change(const std::function<void(IniFile&)>& edit) override;
    void setLines(const QStringList& lines) override;

private:
    void load();
    void save();

    IniFile doc_; // the file as last read
};

} // namespace mb
