#pragma once

#include "engine/grammars/BuiltInGrammars.h"
#include "engine/language/LanguageRegistry.h"
#include "engine/parser/TfsILParser.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLDocument.h"
#include "engine/xml/TfsXMLItem.h"

#include "support/TestSupport.h" // shows QString values readably in failures

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <vector>

namespace fronttest {

// What the action raises: "Class: message" for a script error, the text of any
// other exception, or empty when it raises nothing.
inline QString raisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const mb::ScriptError& e) {
        return e.className() + ": " + e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Element tree as one line. Token elements show their text in quotes, every
// element its pos after "@" (and pos1 after ".." on expressions) unless
// positions are left out.
inline QString render(const mb::TfsXMLItem& item, bool positions = true) {
    QString s = item.Name();
    if (item.PropExists(u"unit"))
        s += "[" + item.GetProp(u"unit") + "]";
    if (item.PropExists(u"text"))
        s += "\"" + item.GetProp(u"text") + "\"";
    if (positions && item.PropExists(u"pos"))
        s += "@" + item.GetProp(u"pos");
    if (positions && item.PropExists(u"pos1"))
        s += ".." + item.GetProp(u"pos1");
    if (item.Count() > 0) {
        s += "(";
        for (int i = 0; i < item.Count(); ++i)
            s += (i ? " " : "") + render(*item.GetItems(i), positions);
        s += ")";
    }
    return s;
}

// The children of a program element, without its final types element.
inline QString renderProgram(const mb::TfsXMLItem& program, bool positions = true) {
    QString s;
    for (int i = 0; i + 1 < program.Count(); ++i)
        s += (i ? " " : "") + render(*program.GetItems(i), positions);
    return s;
}

// Lines joined as a script joins them: every line ended by CR LF.
inline QString scriptText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + "\r\n";
    return text;
}

struct Compiled {
    bool ok = false;
    QString il;    // the program's children, with positions
    QString shape; // the same without positions
    QString errorMsg;
    QString errorPos;
    QString errorUnit;
    QByteArray xml; // the whole document as saved
};

inline Compiled compile(const QString& text, const QString& syntax = QStringLiteral("PascalScript"),
                        mb::CompileContext context = {}) {
    mb::registerBuiltInGrammars();
    mb::TfsILParser parser(context);
    parser.SelectLanguage(syntax);
    Compiled result;
    result.ok = parser.MakeILScript(text);
    result.errorMsg = context.ErrorMsg;
    result.errorPos = context.ErrorPos;
    result.errorUnit = context.ErrorUnit;
    if (result.ok) {
        result.il = renderProgram(*parser.ILScript().Root());
        result.shape = renderProgram(*parser.ILScript().Root(), false);
        result.xml = parser.ILScript().saveToBytes();
    }
    return result;
}

// The sections of a registered grammar document, read from its text.
struct GrammarSections {
    QString rootText;
    QStringList keywords;
    QStringList errors;   // "errN=text", the text as the document stores it
    QStringList aliases;  // "alias=type"
    QStringList rules;    // rule definitions, in order
    QStringList settings; // "name=text"
};

inline GrammarSections grammarSections(const QString& language) {
    mb::registerBuiltInGrammars();
    mb::TfsXMLDocument grammar;
    grammar.loadFromBytes(mb::GetScriptLanguage(language).toUtf8());
    const mb::TfsXMLItem* root = grammar.Root();
    GrammarSections g;
    g.rootText = root->GetProp(u"text");
    for (int i = 0; i < root->Count(); ++i) {
        const mb::TfsXMLItem* section = root->GetItems(i);
        if (section->Name() == "types") {
            for (int j = 0; j < section->Count(); ++j)
                g.aliases << section->GetItems(j)->Name() + "=" + section->GetItems(j)->GetProp(u"type");
        } else if (section->Name() == "parser") {
            for (int j = 0; j < section->Count(); ++j) {
                const mb::TfsXMLItem* item = section->GetItems(j);
                if (item->Name() == "keywords") {
                    for (int k = 0; k < item->Count(); ++k)
                        g.keywords << item->GetItems(k)->Name();
                } else if (item->Name() == "errors") {
                    for (int k = 0; k < item->Count(); ++k) {
                        const QString raw = item->GetItems(k)->Text();
                        // text="..." as stored, so escapes show.
                        g.errors << item->GetItems(k)->Name() + "=" + raw.mid(6, raw.size() - 7);
                    }
                } else {
                    g.settings << item->Name() + "=" + item->GetProp(u"text");
                }
            }
        } else {
            g.rules << section->Name();
        }
    }
    return g;
}

// A program in the syntax, given with "\r\n" between its lines.
inline Compiled compileIn(const QString& syntax, const QString& source, mb::CompileContext context = {}) {
    return compile(scriptText(source.split("\r\n")), syntax, std::move(context));
}

struct FormCase {
    QString source;
    QString shape; // without positions
};

// Each source, put into `program` at "%1", compiles; its form, put into
// `form` at "%1", is the shape.
inline void expectForms(const QString& syntax, const std::vector<FormCase>& cases,
                        const QString& program = "%1", const QString& form = "compoundstmt(%1)") {
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto r = compileIn(syntax, program.arg(c.source));
        ASSERT_TRUE(r.ok) << r.errorMsg.toStdString() << " at " << r.errorPos.toStdString();
        EXPECT_EQ(r.shape, form.arg(c.shape));
    }
}

struct ErrorCase {
    QString source;
    QString message;
    QString position;
};

inline void expectSyntaxErrors(const QString& syntax, const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto r = compileIn(syntax, c.source);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorMsg, c.message);
        EXPECT_EQ(r.errorPos, c.position);
    }
}

// One-line PascalScript program.
inline Compiled compileLine(const QString& line) {
    return compile(scriptText({line}));
}

} // namespace fronttest
