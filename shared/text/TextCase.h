#pragma once

#include <QString>

// Upper-case and case-folded forms of text, for matching names without regard
// to case. QString::toUpper and toCaseFolded turn every lone surrogate into
// U+FFFD as soon as anything in the text changes case, which would make two
// names alike that differ only in bytes that are not UTF-8 (LosslessUtf8.h);
// these give the same result as Qt's and keep each lone surrogate as it is.
namespace mb {

QString upperCaseKeepingBytes(const QString& text);
QString caseFoldedKeepingBytes(const QString& text);

} // namespace mb
