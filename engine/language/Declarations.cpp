/*
 * Turns declaration texts into script entities, and reads literal and position tokens.
 * ParseMethodDeclaration reads the keyword, the name and the result type, then walks the parameter
 * list group by group. It calls parseDefault for each "= value", which passes literals on to
 * LiteralToVariant. The tokenizers come from declarationParser, one of each kind per thread, and
 * each call loads its own source into them.
 */
#include "engine/language/Declarations.h"

#include "engine/items/TfsCustomVariable.h"
#include "engine/items/TfsParamItem.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/script/TfsScript.h"
#include "engine/tokenizer/TfsParser.h"
#include "engine/values/NumberText.h"
#include "engine/values/ScriptError.h"

#include <array>
#include <charconv>
#include <memory>
#include <string>

namespace mb {

namespace {

bool sameWord(const QString& a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Tries a number, a quoted text, a negative number and an identifier in turn, rewinding to the
// start before each try. For example, "-5" fails the first two tries, and the '-' branch then
// gives LiteralToVariant("-5"). An identifier yields the current value of what Script finds under
// that name.
Variant parseDefault(TfsParser& p, const TfsScript* script) {
    p.SkipSpaces();
    const int start = p.Position();
    QString number = p.GetNumber();
    if (!number.isEmpty())
        return LiteralToVariant(number);
    p.JumpTo(start);
    QString text = p.GetString();
    if (!text.isEmpty())
        return LiteralToVariant(text);
    p.JumpTo(start);
    p.SkipSpaces();
    // A '-' without a digit or '$' after it gives Null, and the identifier try is never made.
    if (p.GetChar() == QLatin1StringView("-")) {
        QChar next = p.charAt(p.Position());
        if (isDigit(next) || next == u'$') {
            number = p.GetNumber();
            if (!number.isEmpty())
                return LiteralToVariant(u'-' + number);
        }
        return Variant::null();
    }
    p.JumpTo(start);
    QString ident = p.GetIdent();
    if (!ident.isEmpty() && script != nullptr)
        if (TfsCustomVariable* v = script->Find(ident))
            return v->GetValue();
    return Variant::null();
}

// The tokenizers that read declarations, made once per thread: making one
// is most of the work of reading a short declaration, and a script registers
// hundreds. `Extended` adds the extended charset; `ResultType` reads the type
// after the last colon while the declaration's own tokenizer is in use.
enum DeclarationParser { Plain, Extended, ResultType };

// Creates the tokenizer of that kind the first time it is asked for on this thread, and hands back
// the same one afterwards.
TfsParser& declarationParser(DeclarationParser which) {
    thread_local std::array<std::unique_ptr<TfsParser>, 3> parsers;
    std::unique_ptr<TfsParser>& p = parsers[which];
    if (!p) {
        p = std::make_unique<TfsParser>();
        if (which == Extended)
            p->AddExtendedCharset();
    }
    return *p;
}

} // namespace

std::unique_ptr<TfsCustomVariable> ParseMethodDeclaration(const QString& Text, const TfsScript* Script) {
    TfsParser& p = declarationParser(Script != nullptr && Script->ExtendedCharset() ? Extended : Plain);
    p.LoadSource(Text);

    QString keyword = p.GetIdent();
    bool macro = false;
    // The "macro" prefix is cut off before the keyword is compared, so "macrofunction" becomes a
    // function with the macro flag set.
    if (keyword.toLower().startsWith(QLatin1StringView("macro"))) {
        macro = true;
        keyword = keyword.mid(5);
    }
    QString name = p.GetIdent();
    QString resultType;
    if (sameWord(keyword, QLatin1StringView("function"))) {
        // The result type is the identifier after the text's last colon, so "): String" gives
        // String. It is read with a second tokenizer so that p keeps its place in the text.
        qsizetype colon = Text.lastIndexOf(u':');
        if (colon >= 0) {
            TfsParser& tail = declarationParser(ResultType);
            tail.LoadSource(Text.mid(colon + 1));
            resultType = tail.GetIdent();
        }
    }
    auto entity =
        std::make_unique<TfsCustomVariable>(name, VarTypeOfTypeName(resultType, Script), resultType);
    entity->SetIsMacro(macro);
    entity->SetIsProcedure(!sameWord(keyword, QLatin1StringView("function")));

    p.SkipSpaces();
    if (p.GetChar() != QLatin1StringView("("))
        return entity;
    for (;;) {
        p.SkipSpaces();
        int save = p.Position();
        bool isVar = false;
        QString word = p.GetIdent();
        // "var" marks the group as passed by reference and "const" is only consumed; any other
        // word is put back to be read as a name.
        if (sameWord(word, QLatin1StringView("var")))
            isVar = true;
        else if (!sameWord(word, QLatin1StringView("const")))
            p.JumpTo(save);

        QStringList names;
        for (;;) {
            QString n = p.GetIdent();
            if (n.isEmpty())
                break;
            names << n;
            p.SkipSpaces();
            save = p.Position();
            // A comma continues the group, so "from, count: Integer" gives two names of one type.
            if (p.GetChar() != QLatin1StringView(",")) {
                p.JumpTo(save);
                break;
            }
        }
        // The list ends at the first group that has no names or no colon, or that is not followed
        // by ";".
        if (names.isEmpty())
            break;
        p.SkipSpaces();
        if (p.GetChar() != QLatin1StringView(":"))
            break;
        QString typeName = p.GetIdent();
        // The words after "array", such as "of Integer", are skipped, and the type name becomes
        // plain array.
        if (sameWord(typeName, QLatin1StringView("array"))) {
            typeName = QStringLiteral("array");
            while (!p.GetIdent().isEmpty()) {
            }
        }
        Variant def = Variant::null();
        p.SkipSpaces();
        save = p.Position();
        if (p.GetChar() == QLatin1StringView("="))
            def = parseDefault(p, Script);
        else
            p.JumpTo(save);

        const TfsVarType typ = VarTypeOfTypeName(typeName, Script);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Only a group's last name takes the default, and it counts as having one only when
            // that default is not Null. So "a, b: Integer = 1" leaves a required and gives b the
            // value 1.
            const bool last = i == names.size() - 1;
            auto param =
                std::make_unique<TfsParamItem>(names[i], typ, typeName, last && !def.isNull(), isVar);
            if (last)
                param->SetDefValue(def);
            entity->Add(std::move(param));
        }
        p.SkipSpaces();
        if (p.GetChar() != QLatin1StringView(";"))
            break;
    }
    return entity;
}

Variant LiteralToVariant(const QString& Text) {
    // A leading quote means the first and last characters are dropped, so 'abc' gives abc.
    if (Text.startsWith(u'\''))
        return Variant(Text.mid(1, Text.size() - 2));
    if (auto i = parseInteger(Text); i && !Text.trimmed().isEmpty() && Text == Text.trimmed()) {
        // 3000000000 is outside the 32-bit range and stays a 64-bit value, while 5 becomes an int.
        if (*i > 2147483647 || *i < -2147483648LL)
            return Variant(static_cast<long long>(*i));
        return Variant(static_cast<int>(*i));
    }
    // Floats are written with "." in every syntax, whatever the locale.
    std::string s = Text.toStdString();
    double value = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    // from_chars accepts a leading '-' but not a '+', so a '+' is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    auto res = std::from_chars(begin, end, value);
    // Empty text, text with spaces around it and trailing characters, as in "1.5x", all raise
    // InvalidFloat.
    if (s.empty() || res.ec != std::errc() || res.ptr != end)
        raiseError(ErrorKind::InvalidFloat, Text);
    return Variant(value);
}

QPoint PositionToPoint(const QString& Text) {
    if (Text.isEmpty())
        return QPoint(0, 0);
    const qsizetype colon = Text.indexOf(u':');
    // "12:7" gives the point (7, 12). With no colon, left(-1) returns the whole text, so it is
    // read as the line and the column is 0.
    const int line = Text.left(colon).toInt();
    const int column = colon >= 0 ? Text.mid(colon + 1).toInt() : 0;
    return QPoint(column, line);
}

} // namespace mb
