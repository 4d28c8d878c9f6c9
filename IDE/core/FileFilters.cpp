/*
 * Builds the "|"-separated filter strings for the script dialogs and turns them into the
 * ";;"-joined form file dialogs take. openDialogFilter puts a fixed all-scripts entry first, then
 * the listed highlighters' filters, then the all-files entry, and toDialogFilter reads any such
 * string back two parts at a time.
 */
#include "IDE/core/FileFilters.h"

#include <QStringList>

namespace mb {

QString allFilesFilter() {
    return QStringLiteral("All files|*.*|");
}

QString openDialogFilter(const HighlighterList& highlighters) {
    return QStringLiteral("All known Scripts (*.qlavpas;*.qlavjs;*.qlavcpp;*.qlavbas)|"
                          "*.qlavpas;*.qlavjs;*.qlavcpp;*.qlavbas|") +
           JoinHighlighterFilters(highlighters) + allFilesFilter();
}

QString toDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // The condition i + 1 < size leaves out the empty part after the final "|": "All files|*.*|"
    // splits into "All files", "*.*" and "", which makes one pair and gives "All files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts.at(i).trimmed();
        if (caption.endsWith(QLatin1Char(')'))) {
            const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                caption = caption.left(open).trimmed();
        }
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // An empty pair, as from "||", adds no entry.
        if (caption.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        entries << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace mb
