/*
 * Implements the script's string built-ins over QString, turning the script's 1-based positions
 * into QString's 0-based ones. Arguments come through BuiltinArgs: get gives a value, view gives a
 * reference backed by a local copy when needed, and varRef points into a var argument's storage.
 * Delete, Insert and SetLength use varRef to edit text or an array in place. When varRef gives
 * nothing, they change a copy and store it back with set. stringFunctions hands out the table
 * kString.
 */
#include "engine/builtins/BuiltinFunction.h"
#include "engine/builtins/LocaleText.h"
#include "engine/values/ScriptError.h"

namespace mb {

namespace {

// For an array the result is the size of dimension 1: bounds 0..9 give 10. A string counts its
// code units directly, and any other value counts the code units of its text.
Variant length(BuiltinArgs& a) {
    Variant copy;
    const Variant& v = a.view(0, copy);
    if (v.isArray())
        return Variant(v.arrayHighBound(1) - v.arrayLowBound(1) + 1);
    if (v.isString())
        return Variant(static_cast<int>(v.rawString().size()));
    return Variant(static_cast<int>(v.toString().size()));
}

// Copy('hello', 0, 2) raises from to 1 and gives 'he'. A count of 0 or less, or a start past the
// end, gives ''. mid clips a count that runs past the end: Copy('hello', 4, 10) gives 'lo'.
Variant copy(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    int from = a.get(1).toInt32();
    const int count = a.get(2).toInt32();
    if (from < 1)
        from = 1;
    if (count <= 0 || from > s.size())
        return Variant(QString());
    return Variant(s.mid(from - 1, count));
}

// indexOf returns -1 when the substring is absent, so the +1 maps "absent" to 0 and a match at
// index 0 to position 1. An empty substring also gives 0.
Variant pos(BuiltinArgs& a) {
    const QString sub = a.get(0).toString();
    const QString s = a.get(1).toString();
    if (sub.isEmpty())
        return Variant(0);
    return Variant(static_cast<int>(s.indexOf(sub)) + 1);
}

// The text of a var argument to change where it lies, or nullptr when it
// holds no text (then the body converts a copy and sets it).
QString* textInPlace(BuiltinArgs& a, int index) {
    // Only a var argument that holds a varUString gives a pointer; any other type takes the copy
    // path.
    Variant* v = a.varRef(index);
    return v != nullptr && v->varType() == varUString ? &v->stringRef() : nullptr;
}

// Delete('abcdef', 2, 3) leaves 'aef'. A start outside 1..length or a count of 0 or less changes
// nothing. QString::remove clips a count past the end, so the rest of the text goes.
Variant deleteText(BuiltinArgs& a) {
    const int from = a.get(1).toInt32();
    const int count = a.get(2).toInt32();
    if (QString* s = textInPlace(a, 0)) {
        if (from >= 1 && from <= s->size() && count > 0)
            s->remove(from - 1, count);
        return Variant(0);
    }
    QString s = a.get(0).toString();
    // In the copy path, set runs only when something was removed, so an invalid range never
    // rewrites the variable.
    if (from >= 1 && from <= s.size() && count > 0) {
        s.remove(from - 1, count);
        a.set(0, Variant(s));
    }
    return Variant(0);
}

// Argument order follows the declaration: the text to insert, then the target variable, then the
// position.
Variant insert(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    const int pos = a.get(2).toInt32();
    QString copy;
    QString* target = textInPlace(a, 1);
    if (target == nullptr) {
        copy = a.get(1).toString();
        target = &copy;
    }
    // Computed in the wide type: position -2147483648 is before 1 too.
    const qsizetype at = std::clamp<qsizetype>(qsizetype{pos} - 1, 0, target->size());
    // The clamp means position 0 or below inserts at the front, and a position past the end
    // appends: Insert('X', 'abc', 10) gives 'abcX'.
    target->insert(at, s);
    // Only the copy needs storing back; an in-place target has already changed the variable.
    if (target == &copy)
        a.set(1, Variant(std::move(copy)));
    return Variant(0);
}

Variant uppercase(BuiltinArgs& a) {
    return Variant(upperText(a.get(0).toString()));
}

Variant lowercase(BuiltinArgs& a) {
    return Variant(lowerText(a.get(0).toString()));
}

// Strips every code unit up to 32 (the space and control characters) from both ends. Unicode
// blanks above 32 stay.
Variant trim(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    qsizetype first = 0, last = s.size();
    while (first < last && s[first].unicode() <= 32)
        ++first;
    while (last > first && s[last - 1].unicode() <= 32)
        --last;
    return Variant(s.mid(first, last - first));
}

// Case changes per code unit keep every position where it was.
Variant nameCase(BuiltinArgs& a) {
    // NameCase('jOHN smith') gives 'John Smith'. Only the plain space counts as a word break, so a
    // tab does not capitalise what follows it.
    const QString s = a.get(0).toString();
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = s[i].toLower();
    // The first character is raised even when it is not a letter; toUpper then leaves it as it is.
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    // A blank at position 2 .. length - 1 (counted from 1) capitalises the next character.
    for (qsizetype i = 1; i + 1 < s.size(); ++i)
        if (s[i] == u' ')
            out[i + 1] = out[i + 1].toUpper();
    return Variant(out);
}

Variant compareTextFn(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    const QString s1 = a.get(1).toString();
    return Variant(compareText(s, s1));
}

// Only the low 16 bits are kept: Chr(65601) gives 'A', because 65601 & 0xFFFF is 65.
Variant chr(BuiltinArgs& a) {
    return Variant(QString(QChar(static_cast<char16_t>(a.get(0).toInt32() & 0xFFFF))));
}

// Reads the first UTF-16 code unit only, so a character outside the BMP gives its high surrogate.
// Empty text gives 0.
Variant ord(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    return Variant(s.isEmpty() ? 0 : static_cast<int>(s[0].unicode()));
}

// Strings are cut, or padded with spaces, to the new length; a negative length gives ''. A length
// above kMaxTextLength raises OutOfMemory before anything is allocated.
Variant setLength(BuiltinArgs& a) {
    const int length = a.get(1).toInt32();
    // Where the variable's own text or array can be changed, it is: growing
    // one by one then costs what is added, not a copy of everything.
    Variant copy;
    Variant* v = a.varRef(0);
    if (v == nullptr) {
        copy = a.get(0);
        v = &copy;
    }
    if (v->isString()) {
        if (length > kMaxTextLength)
            raiseError(ErrorKind::OutOfMemory);
        const int n = std::max(length, 0);
        QString& s = v->stringRef();
        if (n < s.size())
            s.truncate(n);
        else
            s.resize(n, u' ');
    } else {
        // Any value that is neither a string nor an array raises ArrayRequired.
        if (!v->isArray())
            raiseError(ErrorKind::ArrayRequired);
        // The new high bound is computed in 64 bits, so a length of -2147483648 does not overflow.
        v->arrayRedim(std::int64_t{length} - 1);
    }
    if (v == &copy)
        a.set(0, copy);
    return Variant(0);
}

// Delete and DeleteStr share one body.
const BuiltinFunction kString[] = {
    {"function Length(s: Variant): Integer", "LENGTH", length},
    {"function Copy(s: String; from, count: Integer): String", "COPY", copy},
    {"function Pos(substr, s: String): Integer", "POS", pos},
    {"procedure Delete(var s: String; from, count: Integer)", "DELETE", deleteText},
    {"procedure DeleteStr(var s: String; from, count: Integer)", "DELETESTR", deleteText},
    {"procedure Insert(s: String; var s2: String; pos: Integer)", "INSERT", insert},
    {"function Uppercase(s: String): String", "UPPERCASE", uppercase},
    {"function Lowercase(s: String): String", "LOWERCASE", lowercase},
    {"function Trim(s: String): String", "TRIM", trim},
    {"function NameCase(s: String): String", "NAMECASE", nameCase},
    {"function CompareText(s, s1: String): Integer", "COMPARETEXT", compareTextFn},
    {"function Chr(i: Integer): Char", "CHR", chr},
    {"function Ord(ch: Char): Integer", "ORD", ord},
    {"procedure SetLength(var S: Variant; L: Integer)", "SETLENGTH", setLength},
};

} // namespace

std::span<const BuiltinFunction> stringFunctions() {
    return kString;
}

} // namespace mb
