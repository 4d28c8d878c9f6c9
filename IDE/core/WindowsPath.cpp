#include "IDE/core/WindowsPath.h"

#include <QStringList>

namespace mb {

namespace {

const QChar kSep = QLatin1Char('\\');

bool hasDriveLetter(const QString& p) {
    return p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter();
}

bool isShare(const QString& p) {
    return p.startsWith(QStringLiteral("\\\\"));
}

// Splits a path with "\" separators into its root ("C:" or "\\server\share")
// and the rest, which then starts at that root.
void splitRoot(const QString& p, QString* root, QString* rest) {
    if (hasDriveLetter(p)) {
        *root = p.left(2);
        *rest = p.mid(2);
        return;
    }
    // "\\server\share": the first two names after the two separators.
    qsizetype end = 2;
    for (int names = 0; names < 2 && end < p.size(); ++names) {
        while (end < p.size() && p.at(end) == kSep)
            ++end;
        while (end < p.size() && p.at(end) != kSep)
            ++end;
    }
    *root = QStringLiteral("\\\\") + p.mid(2, end - 2).split(kSep, Qt::SkipEmptyParts).join(kSep);
    *rest = p.mid(end);
}

} // namespace

QString windowsPathDrive(const QString& fullPath) {
    QString p = fullPath;
    p.replace(QLatin1Char('/'), kSep);
    if (!hasDriveLetter(p) && !isShare(p))
        return QStringLiteral("C:");
    QString root, rest;
    splitRoot(p, &root, &rest);
    return root;
}

QString GetFullPathName(const QString& path, const QString& currentFolder) {
    QString p = path;
    p.replace(QLatin1Char('/'), kSep);
    if (!hasDriveLetter(p) && !isShare(p)) {
        if (p.startsWith(kSep)) {
            p.prepend(windowsPathDrive(currentFolder));
        } else {
            QString current = currentFolder;
            current.replace(QLatin1Char('/'), kSep);
            // A current folder that is not full itself stands on the default drive's root.
            if (!hasDriveLetter(current) && !isShare(current))
                current = QStringLiteral("C:\\") + current;
            p = current + kSep + p;
        }
    }
    QString root, rest;
    splitRoot(p, &root, &rest);

    QStringList segments;
    for (const QString& segment : rest.split(kSep, Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments << segment;
    }
    QString full = root + kSep + segments.join(kSep);
    if (!segments.isEmpty() && p.endsWith(kSep))
        full += kSep;
    return full;
}

} // namespace mb
