#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace mb {

// The source texts of one compilation (the main text under the empty name,
// each used unit under its name), for the source text of expressions that
// macro functions receive. Shared with the designators that bind late.
class ILSources {
public:
    void setText(const QString& unit, const QString& text);
    // The text between two positions ("line:col") of a unit's text; empty when
    // either position is missing or outside the text.
    QString between(const QString& unit, const QString& from, const QString& to);

    bool NeedDeclareVars = true;

private:
    struct Text {
        QString text;
        std::vector<int> lineStarts; // computed at the first use
    };
    int offsetOf(Text& t, const QString& position);
    QHash<QString, Text> texts_;
};

} // namespace mb
