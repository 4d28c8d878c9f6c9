#pragma once

#include <QString>
#include <QStringView>

namespace mb {

// Attribute values of the engine's XML subset are kept escaped in the raw
// attribute text. Escaping encodes LF, CR, the double quote, "<", ">" and "&"
// as decimal character references, so every value, including one that already
// looks like a reference, reads back unchanged.
QString EscapeXmlText(const QString& text);
void appendEscapedXmlText(QString& out, QStringView text);

// Turns "&#NNN;" (and "&#xHH;") into the character and "&quot;" into a double
// quote; every other "&" stays. A reference without its ";" stays as written.
// A code that is no number raises a conversion error; one above U+10FFFF
// raises "Invalid file format".
QString UnescapeXmlText(const QString& text);
QString UnescapeXmlText(QStringView text);

// Where the attribute `name` starts in an element's raw attribute text
// (name="value" pairs, values escaped): the name is matched without regard
// to case, at the start or after a blank, followed by =". -1 when absent.
qsizetype findXmlAttribute(QStringView attributes, QStringView name);
// Its value as stored (still escaped), up to the next double quote; empty
// when absent.
QStringView rawXmlAttribute(QStringView attributes, QStringView name);

// The one format error of the XML subset.
[[noreturn]] void raiseInvalidXmlFormat();

} // namespace mb
