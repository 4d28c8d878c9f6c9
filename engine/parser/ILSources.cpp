/*
 * Keeps the source text of each unit and cuts out the text between two "line:column" positions;
 * the line starts of each text are computed at its first lookup and kept with it.
 */
#include "engine/parser/ILSources.h"

namespace mb {

void ILSources::setText(const QString& unit, const QString& text) {
    // Setting a unit's text again replaces it and drops its cached line starts.
    texts_.insert(unit, Text{text, {}});
}

int ILSources::offsetOf(Text& t, const QString& position) {
    const qsizetype colon = position.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return -1;
    bool okLine = false;
    bool okColumn = false;
    const int line = QStringView(position).left(colon).toInt(&okLine);
    const int column = QStringView(position).mid(colon + 1).toInt(&okColumn);
    if (!okLine || !okColumn)
        return -1;
    if (t.lineStarts.empty()) {
        t.lineStarts.push_back(0);
        for (qsizetype i = 0; i < t.text.size(); ++i)
            if (t.text[i].unicode() == 10)
                t.lineStarts.push_back(int(i + 1));
    }
    if (line < 1 || line > int(t.lineStarts.size()) || column < 1)
        return -1;
    // Example: the text "ab\ncd" has line starts 0 and 3, so "2:2" gives 3 + 2 - 1 = 4. An offset
    // equal to the text's length is allowed, as an end position.
    const int offset = t.lineStarts[size_t(line - 1)] + column - 1;
    return offset <= t.text.size() ? offset : -1;
}

QString ILSources::between(const QString& unit, const QString& from, const QString& to) {
    auto it = texts_.find(unit);
    if (it == texts_.end() || from.isEmpty() || to.isEmpty())
        return QString();
    const int a = offsetOf(*it, from);
    const int b = offsetOf(*it, to);
    if (a < 0 || b < a)
        return QString();
    return it->text.mid(a, b - a);
}

} // namespace mb
