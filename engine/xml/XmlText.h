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

// What a document may hold so that it reads back as the same tree. A tag
// ends at ">", its name at the first blank, an empty element is marked by a
// "/" at the end of the tag and a pair by "=" and quotes; so an element or
// attribute name holds none of / < > = " ', no white space and no control
// character, and does not start with the "!--" that opens a comment. Raw
// attribute text holds no "<" or ">" and does not end in "/" (blanks after
// it aside). Both must come back from their bytes as they are: a byte that
// was not UTF-8 can stand where its neighbours do not make a character with
// it (shared/text/LosslessUtf8.h).
bool isXmlName(QStringView name);
bool isXmlAttributeText(QStringView text);
// Raise a ScriptError naming the name or text and the rule it breaks.
[[noreturn]] void raiseInvalidXmlName(QStringView name);
[[noreturn]] void raiseInvalidXmlAttributeText(QStringView text);

} // namespace mb
