// Writes the libFuzzer dictionaries of the script targets from what the
// engine registers, so that they follow every change of a grammar or a table:
//   <folder>/script_<syntax>.dict  the grammar's keywords, types, word and
//                                  character tokens, comment and string
//                                  markers, then every name the script
//                                  targets register (engine modules, the
//                                  global script, the program's script API)
//   <folder>/il_code.dict          the element and attribute names of the
//                                  intermediate form (the grammars' rule and
//                                  node names), then the same names
// The build runs it; `make fuzz` hands each target its dictionary.
//   make_fuzz_dictionaries <folder>

#include "engine/classes/TfsClassVariable.h"
#include "engine/language/LanguageRegistry.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "engine/xml/TfsXMLDocument.h"
#include "engine/xml/TfsXMLItem.h"
#include "runner/api/ScriptApi.h"
#include "shared/platform/ReplaceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <cstdio>
#include <exception>

namespace {

// libFuzzer takes tokens of at most 64 bytes.
constexpr qsizetype kLongestToken = 64;

// Tokens in the order they were first added.
class Tokens {
public:
    // Tokens are compared as UTF-8 bytes. Empty tokens, tokens over the limit and repeats are
    // dropped, so the first time a token is added fixes its place in the list.
    void add(const QString& token) {
        const QByteArray bytes = token.toUtf8();
        if (bytes.isEmpty() || bytes.size() > kLongestToken || seen_.contains(bytes))
            return;
        seen_.insert(bytes);
        list_ << bytes;
    }
    void add(const Tokens& other) {
        for (const QByteArray& t : other.list_)
            add(QString::fromUtf8(t));
    }
    // Each token becomes one quoted line of the dictionary. Quote and backslash are escaped, and
    // bytes below 0x20 or from 0x7f up become \xHH; for example, a tab gives \x09 and the UTF-8
    // byte 0xC3 gives \xc3.
    QByteArray text() const {
        QByteArray out;
        for (const QByteArray& t : list_) {
            out += '"';
            for (const char c : t) {
                const auto u = static_cast<unsigned char>(c);
                if (c == '"' || c == '\\')
                    out += '\\' + QByteArray(1, c);
                else if (u < 0x20 || u >= 0x7f)
                    out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
                else
                    out += c;
            }
            out += "\"\n";
        }
        return out;
    }
    bool isEmpty() const { return list_.isEmpty(); }

private:
    QSet<QByteArray> seen_;
    QList<QByteArray> list_;
};

// Recurses through the whole grammar tree. Every element name and every node property go to the
// intermediate-form tokens. Only the entries under keywords or types, the keyword and char texts,
// and the parser's comment, string-quote and hex markers go to the syntax tokens.
void walkGrammar(const mb::TfsXMLItem& item, bool caseSensitive, Tokens& syntax, Tokens& il) {
    const QString parent = item.Parent() != nullptr ? item.Parent()->Name() : QString();
    const QString name = item.Name();
    il.add(name);
    if (item.PropExists(u"node"))
        il.add(item.GetProp(u"node"));
    if (parent == QLatin1String("keywords") || parent == QLatin1String("types")) {
        syntax.add(name);
    } else if (name == QLatin1String("keyword")) {
        const QString word = item.GetProp(u"text");
        syntax.add(caseSensitive ? word.toLower() : word);
    } else if (name == QLatin1String("char")) {
        syntax.add(item.GetProp(u"text"));
    } else if (parent == QLatin1String("parser") &&
               (name.startsWith(QLatin1String("comment")) || name == QLatin1String("stringquotes") ||
                name == QLatin1String("hexsequence"))) {
        // A marker text is a comma-separated list, and each part becomes a token of its own.
        for (const QString& marker : item.GetProp(u"text").split(u','))
            syntax.add(marker);
    }
    for (int i = 0; i < item.Count(); ++i)
        walkGrammar(*item.GetItems(i), caseSensitive, syntax, il);
}

// Every name the script sees: its own, then its parents'; a class's members too.
void addNames(const mb::TfsScript& script, Tokens& names) {
    // Walks up the parent chain, so the names of the parents follow the script's own, and Tokens
    // drops the repeats.
    for (const mb::TfsScript* s = &script; s != nullptr; s = s->Parent()) {
        for (int i = 0; i < s->Count(); ++i) {
            const mb::TfsCustomVariable* item = s->Items(i);
            if (item == nullptr)
                continue;
            names.add(item->Name());
            // Only class entries have members to add; the static_cast below relies on Kind()
            // reporting Class.
            if (item->Kind() != mb::EntityKind::Class)
                continue;
            const auto* cls = static_cast<const mb::TfsClassVariable*>(item);
            for (int m = 0; m < cls->MembersCount(); ++m)
                names.add(cls->Members(m)->Name());
        }
    }
}

QString fileStem(const QString& syntax) {
    QString stem = syntax.toLower();
    // For example, a syntax named C++ gives the file stem cpp.
    stem.replace(QLatin1String("++"), QLatin1String("pp"));
    return stem;
}

bool write(const QString& path, const Tokens& tokens) {
    QString error;
    // On failure the path and the error text are printed, and false lets main go on to write the
    // other files.
    if (!mb::replaceFile(path, tokens.text(), &error)) {
        std::fprintf(stderr, "make_fuzz_dictionaries: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_dictionaries <folder>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_fuzz_dictionaries: cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        // As the script targets set the engine up (ScriptTarget.cpp).
        mb::initScriptEngine();
        // With the global unit as the parent, addNames collects the API's names first, then the
        // global script's.
        mb::TfsScript script;
        script.SetParent(mb::ScriptGlobalUnit());
        mb::api::RegisterScriptApi(script, QString(), nullptr);
        Tokens names;
        addNames(script, names);

        Tokens il;
        bool ok = true;
        // Each registered language gets its own syntax dictionary, built from its grammar, while
        // il gathers names across all the grammars.
        for (const QString& syntax : mb::registeredScriptLanguages()) {
            mb::TfsXMLDocument grammar;
            grammar.loadFromBytes(mb::GetScriptLanguage(syntax).toUtf8());
            const mb::TfsXMLItem* root = grammar.Root();
            const mb::TfsXMLItem* parser = nullptr;
            // Only the first top-level parser element is used; the loop stops as soon as one is
            // found.
            for (int i = 0; i < root->Count() && parser == nullptr; ++i)
                if (root->GetItems(i)->Name() == QLatin1String("parser"))
                    parser = root->GetItems(i);
            bool caseSensitive = false;
            // caseSensitive stays false when there is no parser or no casesensitive entry; only
            // the text 1 turns it on.
            for (int i = 0; parser != nullptr && i < parser->Count(); ++i)
                if (parser->GetItems(i)->Name() == QLatin1String("casesensitive"))
                    caseSensitive = parser->GetItems(i)->GetProp(u"text") == QLatin1String("1");
            Tokens tokens;
            walkGrammar(*root, caseSensitive, tokens, il);
            // A grammar that yields no syntax tokens ends the program with 1 at once, and none of
            // the remaining files are written.
            if (tokens.isEmpty()) {
                std::fprintf(stderr, "make_fuzz_dictionaries: no tokens in the grammar of %s\n",
                             qPrintable(syntax));
                return 1;
            }
            tokens.add(names);
            // write is placed before && ok so that an earlier failed file does not short-circuit
            // the writing of later ones.
            ok = write(folder + QStringLiteral("/script_") + fileStem(syntax) + QStringLiteral(".dict"),
                       tokens) &&
                 ok;
        }
        // The attribute openings and the XML declaration come after all the grammars' names in
        // il_code.dict.
        for (const char* attribute : {"text=\"", "pos=\"", "pos1=\"", "<?xml version=\"1.0\"?>"})
            il.add(QString::fromLatin1(attribute));
        il.add(names);
        ok = write(folder + QStringLiteral("/il_code.dict"), il) && ok;
        mb::finalizeScriptEngine();
        // The exit code is 1 when any file failed to be written and 0 when every file was written.
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_dictionaries: %s\n", e.what());
        return 1;
    }
}
