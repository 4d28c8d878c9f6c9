/*
 * Turns what a script and its parent chain have registered into the text lines of the completion
 * files. buildCompletionLists gathers classes into a ClassTable keyed by upper-case name, plus
 * free methods. membersOf follows each class's ancestor chain through that table, and memberLine
 * and methodLine render each member as a declaration line. declaredParameters takes a declaration
 * apart with splitTopLevel and closingBracket. writeCompletionLists registers the API in a fresh
 * script, builds the lists and writes only the files whose bytes differ.
 */
#include "runner/metadata/CompletionLists.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsParamItem.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "runner/api/ScriptApi.h"
#include "shared/platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <vector>

namespace mb::metadata {

namespace {

using ClassTable = std::map<QString, const TfsClassVariable*>; // upper-case name -> class

// Splits at the separator where it stands outside quotes and brackets.
QStringList splitTopLevel(const QString& text, QChar separator) {
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A single quote toggles quoting, and inside quotes nothing else is looked at, so a
        // separator or bracket inside a literal never splits. An unmatched closer makes depth
        // negative, and then no separator splits until it is balanced again.
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            --depth;
        else if (c == separator && depth == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The rest after the last separator is always added: "a;b" gives "a" and "b", an empty text
    // gives one empty part, and a trailing separator gives a final empty part.
    parts << text.mid(start);
    return parts;
}

// The position of the bracket that closes the one at open; -1 when none does.
qsizetype closingBracket(const QString& text, qsizetype open) {
    int depth = 0;
    bool quoted = false;
    // The scan starts at open itself, so that bracket brings depth to 1, and only round brackets
    // count. In "f(a(b))" with open 1, depth goes 1, 2, 1, 0 and 6 is returned.
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i;
    }
    return -1;
}

// Scalar types in the lower case the declarations use; others as registered.
QString typeText(const TfsCustomVariable& v) {
    switch (v.Typ()) {
    case fvtInt:
        return QStringLiteral("integer");
    case fvtBool:
        return QStringLiteral("boolean");
    case fvtFloat:
        return QStringLiteral("extended");
    case fvtChar:
        return QStringLiteral("char");
    case fvtString:
        return QStringLiteral("string");
    case fvtInt64:
        return QStringLiteral("int64");
    case fvtArray:
        return QStringLiteral("array");
    default:
        // A type with no registered name is shown as "variant".
        return v.TypeName().isEmpty() ? QStringLiteral("variant") : v.TypeName();
    }
}

QString methodLine(const TfsMethodHelper& m) {
    // An index method is shown as an indexed property, its parameter types in brackets and its
    // result type after them, as in "property Items[integer]: string".
    if (m.IndexMethod()) {
        QStringList types;
        for (int i = 0; i < m.ParamCount(); ++i)
            types << typeText(*m.GetParam(i));
        return QStringLiteral("property %1[%2]: %3")
            .arg(m.Name(), types.join(QStringLiteral(", ")), typeText(m));
    }
    QString syntax = m.Syntax().trimmed();
    // Trailing semicolons are stripped, however many there are.
    while (syntax.endsWith(u';'))
        syntax.chop(1);
    if (m.IsConstructor()) {
        // Registered as "function Create(...): Constructor".
        QString body = syntax.mid(syntax.indexOf(u' ') + 1);
        const QString result = QStringLiteral(": Constructor");
        if (body.endsWith(result, Qt::CaseInsensitive))
            body.chop(result.size());
        return QStringLiteral("constructor ") + body.trimmed();
    }
    return syntax;
}

QString memberLine(const TfsCustomHelper& m) {
    switch (m.HelperType()) {
    case HelperKind::Method:
        return methodLine(static_cast<const TfsMethodHelper&>(m));
    case HelperKind::Event:
        return QStringLiteral("event ") + m.Name();
    case HelperKind::Property:
    case HelperKind::Component:
    case HelperKind::Array:
    case HelperKind::String:
        // These kinds, and any value the cases do not name, fall through to the property line
        // below.
        break;
    }
    return QStringLiteral("property %1: %2").arg(m.Name(), typeText(m));
}

bool byName(const TfsCustomVariable* a, const TfsCustomVariable* b) {
    return QString::compare(a->Name(), b->Name(), Qt::CaseInsensitive) < 0;
}

// The class's members and its ancestors', a member of the class hiding an
// inherited one of the same name, sorted by name.
std::vector<const TfsCustomHelper*> membersOf(const TfsClassVariable& cls, const ClassTable& classes) {
    std::vector<const TfsCustomHelper*> members;
    QSet<QString> seen;
    QSet<const TfsClassVariable*> visited;
    // The visited set stops an ancestor cycle. The walk ends at a class whose ancestor is not in
    // the table.
    for (const TfsClassVariable* c = &cls; c != nullptr && !visited.contains(c);) {
        visited.insert(c);
        for (int i = 0; i < c->MembersCount(); ++i) {
            const TfsCustomHelper* m = c->Members(i);
            // The class's own members are seen before its ancestors', so the nearest declaration
            // of a name wins. Unnamed members are skipped.
            if (m->Name().isEmpty() || seen.contains(m->UppercaseName()))
                continue;
            seen.insert(m->UppercaseName());
            members.push_back(m);
        }
        const auto ancestor = classes.find(UpperName(c->Ancestor()));
        c = ancestor != classes.end() ? ancestor->second : nullptr;
    }
    std::stable_sort(members.begin(), members.end(), byName);
    return members;
}

void addMemberLists(CompletionFiles& files, const QString& baseName, const QString& suffix,
                    const TfsClassVariable& cls, const ClassTable& classes) {
    // An empty suffix gives "T.lul" and "T.met", and "sub" gives "T.sublul" and "T.submet". Both
    // lists are filled in the same order, so line n of one belongs to line n of the other.
    QStringList& items = files[baseName + QStringLiteral(".") + suffix + QStringLiteral("lul")];
    QStringList& inserts = files[baseName + QStringLiteral(".") + suffix + QStringLiteral("met")];
    for (const TfsCustomHelper* m : membersOf(cls, classes)) {
        items << memberLine(*m);
        inserts << m->Name();
    }
}

QStringList parametersOf(const TfsMethodHelper& m) {
    QStringList params = declaredParameters(m.Syntax());
    // The text of the declaration is trusted only when it yields as many entries as the engine
    // counted. Otherwise the entries are rebuilt from the parameter items, without default values.
    if (params.size() == m.ParamCount())
        return params;
    // A declaration we cannot take apart: what the engine made of it.
    params.clear();
    for (int i = 0; i < m.ParamCount(); ++i) {
        const TfsParamItem* p = m.GetParam(i);
        params << (p->IsVarParam() ? QStringLiteral("var ") : QString()) + p->Name() + QStringLiteral(": ") +
                      typeText(*p);
    }
    return params;
}

} // namespace

QStringList declaredParameters(const QString& declaration) {
    // A declaration without brackets, with an unclosed bracket, or with "()" yields no parameters.
    const qsizetype open = declaration.indexOf(u'(');
    if (open < 0)
        return {};
    const qsizetype close = closingBracket(declaration, open);
    if (close < 0)
        return {};
    const QString inner = declaration.mid(open + 1, close - open - 1).trimmed();
    if (inner.isEmpty())
        return {};
    QStringList params;
    for (QString group : splitTopLevel(inner, u';')) {
        group = group.trimmed();
        QString word;
        // A modifier counts only when a space follows it, in any case. It is stored in lower case:
        // "VAR x" keeps "var", and "const" is dropped.
        for (const char* keyword : {"const", "var", "out"}) {
            const QString modifier = QString::fromLatin1(keyword);
            if (group.startsWith(modifier + u' ', Qt::CaseInsensitive)) {
                word = modifier;
                group = group.mid(modifier.size()).trimmed();
                break;
            }
        }
        // Everything after the first top-level colon is joined again and split at '='. "Recursive:
        // boolean = false" gives type "boolean" and default "false", and a default containing '='
        // keeps the rest.
        const QStringList typed = splitTopLevel(group, u':');
        QString type;
        QString defaultValue;
        if (typed.size() > 1) {
            const QStringList valued = splitTopLevel(typed.mid(1).join(u':'), u'=');
            type = valued.first().trimmed();
            if (valued.size() > 1)
                defaultValue = valued.mid(1).join(u'=').trimmed();
        }
        // Names split at a plain comma share the group's type and default: "LocalPath, RemotePath:
        // string" gives two entries.
        for (const QString& rawName : typed.first().split(u',')) {
            QString entry = rawName.trimmed();
            if (entry.isEmpty())
                continue;
            if (word == QLatin1String("var") || word == QLatin1String("out"))
                entry.prepend(word + u' ');
            if (!type.isEmpty())
                entry += QStringLiteral(": ") + type;
            if (!defaultValue.isEmpty())
                entry += QStringLiteral(" = ") + defaultValue;
            params << entry;
        }
    }
    return params;
}

CompletionFiles buildCompletionLists(const TfsScript& script) {
    ClassTable classes;
    std::vector<const TfsMethodHelper*> functions;
    QSet<QString> names; // a name seen nearer to the script hides the parents' one
    // The script comes before its parents, so the first registration of a name wins. Only classes
    // and methods enter the names set, so other items hide nothing.
    for (const TfsScript* s = &script; s != nullptr; s = s->Parent()) {
        for (int i = 0; i < s->Count(); ++i) {
            const TfsCustomVariable* item = s->Items(i);
            if (item == nullptr || names.contains(item->UppercaseName()))
                continue;
            if (item->Kind() == EntityKind::Class) {
                names.insert(item->UppercaseName());
                classes.emplace(item->UppercaseName(), static_cast<const TfsClassVariable*>(item));
            } else if (item->Kind() == EntityKind::Helper &&
                       static_cast<const TfsCustomHelper*>(item)->HelperType() == HelperKind::Method) {
                names.insert(item->UppercaseName());
                functions.push_back(static_cast<const TfsMethodHelper*>(item));
            }
        }
    }

    CompletionFiles files;
    QStringList& objnames = files[QStringLiteral("objnames.lul")];
    // The map is ordered by upper-case name, which fixes the order of objnames.lul and of the
    // class methods below.
    for (const auto& [upper, cls] : classes) {
        objnames << cls->Name();
        addMemberLists(files, cls->Name(), QString(), *cls, classes);
        // The default property's type is looked up by name. Only when that class is registered do
        // the "sub" lists appear.
        if (const TfsCustomHelper* def = cls->DefProperty()) {
            const auto item = classes.find(UpperName(def->TypeName()));
            if (item != classes.end())
                addMemberLists(files, cls->Name(), QStringLiteral("sub"), *item->second, classes);
        }
    }

    QStringList& funcnames = files[QStringLiteral("funcnames.lul")];
    QStringList& funcparams = files[QStringLiteral("funcparams.lul")];
    QSet<QString> listed;
    auto addFunction = [&](const TfsMethodHelper& m) {
        // Methods without parameters, index methods, and names already listed are skipped. Free
        // functions come first, so a free function's parameters win over a class method of the
        // same name.
        if (m.ParamCount() == 0 || m.IndexMethod() || listed.contains(m.UppercaseName()))
            return;
        listed.insert(m.UppercaseName());
        funcnames << m.Name();
        funcparams << parametersOf(m).join(QStringLiteral("; "));
    };
    for (const TfsMethodHelper* f : functions)
        addFunction(*f);
    for (const auto& [upper, cls] : classes)
        for (int i = 0; i < cls->MembersCount(); ++i)
            if (cls->Members(i)->HelperType() == HelperKind::Method)
                addFunction(*static_cast<const TfsMethodHelper*>(cls->Members(i)));
    return files;
}

bool writeCompletionLists(const QString& folder, QString* error) {
    TfsScript script;
    // The parent is set before the API is registered, as in a run under the global unit.
    script.SetParent(ScriptGlobalUnit());
    api::RegisterScriptApi(script, QString(), nullptr);
    const CompletionFiles files = buildCompletionLists(script);

    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder \"%1\"").arg(folder);
        return false;
    }
    const QDir dir(folder);
    // Any list file in the folder that this build did not produce is deleted.
    for (const QString& stale : dir.entryList({"*.lul", "*.met", "*.sublul", "*.submet"}, QDir::Files))
        if (files.find(stale) == files.end())
            QFile::remove(dir.filePath(stale));
    for (const auto& [name, lines] : files) {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toUtf8() + '\n';
        const QString path = dir.filePath(name);
        QFile existing(path);
        // A file that cannot be opened is not skipped: it falls through to be replaced.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            continue;
        existing.close();
        // The first failed replacement returns false with its reason, and the remaining files are
        // not written.
        if (!replaceFile(path, bytes, error))
            return false;
    }
    return true;
}

} // namespace mb::metadata
