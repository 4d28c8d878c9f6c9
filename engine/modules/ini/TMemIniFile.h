#pragma once

#include "engine/modules/ini/TCustomIniFile.h"

namespace mb {

// An ini file held in memory: Open reads the file when it exists (a file that
// cannot be read raises); nothing writes the copy back.
class TMemIniFile : public TCustomIniFile {
public:
    void Open(const QString& fileName) override;
    void Clear() { doc_.clear(); }
    // The copy as the lines of an ini file, and replaced by such lines.
    QStringList GetStrings() { return lines(); }
    void SetStrings(const QStringList& list) { setLines(list); }

protected:
    const IniFile* document() override { return &doc_; }
    void change(const std::function<void(IniFile&)>& edit) override { edit(doc_); }

private:
    IniFile doc_;
};

} // namespace mb
