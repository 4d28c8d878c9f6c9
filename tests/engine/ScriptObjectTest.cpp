/*
 * Checks the script object model: the shared global script that the built-in modules fill,
 * case-insensitive name lookup through a parent chain, and the rules for adding constants,
 * variables, types, enumerations and host methods. It also checks value conversion on assignment,
 * Clear and Terminate. Most tests use the HostScript fixture, whose script has the global script
 * as its parent. Names the modules registered are therefore visible to it but never held in its
 * own table. UpperName and SplitCommaText are checked with tables of input and expected output.
 */
#include "TreeBuilder.h"
#include "engine/classes/TfsClassVariable.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace mb;
using mbtest::raised;

namespace {

// A host script as the runner makes one: its parent is the global script.
struct HostScript : ::testing::Test {
    // Find climbs from this script to its parent while FindLocal stays in the script's own table,
    // and several tests below rely on that difference.
    TfsScript script;
    // The parent is set in the constructor, so every test body already sees the built-in names
    // through the chain.
    HostScript() { script.SetParent(ScriptGlobalUnit()); }
};

} // namespace

TEST(GlobalScript, HoldsTheBuiltInNamesOnce) {
    // The system-function module is expected at the front of the module list.
    ASSERT_FALSE(ScriptRTTIModules().empty());
    EXPECT_EQ(ScriptRTTIModules().front().name, QStringLiteral("TfsSysFunctions"));
    // ScriptGlobalUnit hands out one shared instance: two calls yield the same pointer, and it
    // comes back with RTTI already added.
    TfsScript* g = ScriptGlobalUnit();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g, ScriptGlobalUnit());
    EXPECT_TRUE(g->RTTIAdded());
    struct Case {
        const char* name;
        TfsVarType typ;
    };
    // Each built-in type name maps to a value category, and several names share one: Byte and
    // TAlphaColor both give fvtInt, and TDateTime gives fvtFloat.
    const Case types[] = {{"Byte", fvtInt},        {"Int64", fvtInt64},
                          {"TAlphaColor", fvtInt}, {"Boolean", fvtBool},
                          {"TDateTime", fvtFloat}, {"Char", fvtChar},
                          {"String", fvtString},   {"Pointer", fvtVariant},
                          {"Array", fvtArray},     {"Constructor", fvtConstructor}};
    for (const Case& c : types) {
        // FindLocal searches only the global script's own table, so a hit shows the name was
        // registered there.
        TfsCustomVariable* t = g->FindLocal(QString::fromLatin1(c.name));
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->Kind(), EntityKind::Type);
        EXPECT_EQ(t->Typ(), c.typ) << c.name;
        // Every built-in type carries the RTTI marker rather than a host marker.
        EXPECT_EQ(t->AddedBy(), kAddedByRTTI);
    }
    EXPECT_EQ(g->GetVariable(QStringLiteral("True")).varType(), varBoolean);
    EXPECT_TRUE(g->GetVariable(QStringLiteral("Null")).isNull());
    // nil reads as the integer 0 rather than as Null, unlike the Null constant above.
    EXPECT_EQ(g->GetVariable(QStringLiteral("nil")).rawInt(), 0);
    EXPECT_EQ(g->GetVariable(QStringLiteral("varUString")).isNull(), true); // no constant for 258
    EXPECT_EQ(g->GetVariable(QStringLiteral("varArray")).rawInt(), 8192);
    EXPECT_EQ(g->GetVariable(QStringLiteral("varString")).rawInt(), 256);
    // The string and array helpers are registered under reserved names in the global table.
    EXPECT_NE(g->FindLocal(QStringLiteral("__StringHelper")), nullptr);
    EXPECT_NE(g->FindLocal(QStringLiteral("__ArrayHelper")), nullptr);
    EXPECT_EQ(g->FindLocal(QStringLiteral("ExceptionMessage"))->Typ(), fvtString);
    // AddRTTI a second time adds nothing.
    int count = g->Count();
    // A repeated AddRTTI must add nothing. Lookup returns the newest entry, so a duplicate would
    // hide the first without any visible change; only the count shows it.
    g->AddRTTI();
    EXPECT_EQ(g->Count(), count);
}

TEST_F(HostScript, NameTableNewestFirstAndParentChain) {
    // The two entries differ only in case, so they compete for one name; the raw pointer to the
    // second is kept for comparison after ownership moves into the script.
    script.Add(QStringLiteral("x"), std::make_unique<TfsVariable>(QStringLiteral("x"), fvtInt, QString()));
    auto* second = new TfsVariable(QStringLiteral("X"), fvtString, QString());
    script.Add(QStringLiteral("X"), std::unique_ptr<EngineObject>(second));
    // Lookup ignores case and returns the entry added last.
    EXPECT_EQ(script.FindLocal(QStringLiteral("x")), second);
    // Find falls through to the parent when the name is not local, and the global table matches
    // the lower-case spelling too.
    EXPECT_EQ(script.Find(QStringLiteral("Boolean")),
              ScriptGlobalUnit()->FindLocal(QStringLiteral("boolean")));
    EXPECT_EQ(script.FindLocal(QStringLiteral("Boolean")), nullptr);
    EXPECT_EQ(script.FindClass(QStringLiteral("x")), nullptr); // not a class
    // Remove returns ownership of the entry. Once the newer X is gone, the older integer x is
    // visible again.
    std::unique_ptr<EngineObject> back = script.Remove(second);
    EXPECT_EQ(back.get(), second);
    EXPECT_EQ(script.FindLocal(QStringLiteral("x"))->Typ(), fvtInt);
}

TEST(NameLookup, FindsEveryNameWhateverItsCaseAndOnlyWholeNames) {
    // A plain script as parent, not the global one, so only the names listed here can be found.
    TfsScript parent;
    TfsScript script;
    script.SetParent(&parent);
    // The parent names include one that starts with a non-ASCII capital, one with an underscore
    // and digit, and alphabet, which shares a prefix with Alpha.
    const char16_t* inParent[] = {u"Alpha", u"\u00c9cole", u"a_b1", u"Z", u"alphabet"};
    const char16_t* inChild[] = {u"alpha", u"Beta", u"[x]"};
    for (const char16_t* n : inParent)
        parent.AddVariable(QString::fromUtf16(n), QStringLiteral("Integer"), Variant(1));
    // Added as they are: AddVariable would refuse a name the parent shows.
    for (const char16_t* n : inChild) {
        // Child entries hold 2 and parent entries hold 1, so the value Find returns shows which
        // table answered.
        auto v = std::make_unique<TfsVariable>(QString::fromUtf16(n), fvtInt, QStringLiteral("Integer"));
        v->SetValue(Variant(2));
        script.Add(QString::fromUtf16(n), std::move(v));
    }
    struct Case {
        QString name;
        int found; // the value of what Find yields; 0 for nothing
        bool local;
    } cases[] = {
        {"ALPHA", 2, true},  {"alPha", 2, true},   {"alphabet", 1, false}, {"ALPHABE", 0, false},
        {"alph", 0, false},  {"beta", 2, true},    {"A_B1", 1, false},     {"a_b", 0, false},
        {"z", 1, false},     {"[X]", 2, true},     {"", 0, false},         {"\u00e9cole", 1, false},
        {"\u00c9COLE", 1, false}, {"ecole", 0, false}, {"{", 0, false},  {"`", 0, false},
    };
    // Worked cases: ALPHA finds the child's alpha (2), which shadows the parent's Alpha. ALPHABE
    // and alph miss, because only whole names match. The accented name matches in either case, but
    // ecole without the accent does not. The characters next to the letters in ASCII, { and `,
    // must not fold onto letters, and the empty name finds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TfsCustomVariable* v = script.Find(c.name);
        EXPECT_EQ(v != nullptr ? v->GetValue().toInt32() : 0, c.found);
        EXPECT_EQ(script.FindLocal(c.name) != nullptr, c.local);
    }
}

TEST_F(HostScript, NamesFoldWithoutTheLocale) {
    // The current default is saved so it can be put back for the tests that run after this one.
    QLocale saved;
    // In a Turkish locale, a locale-aware upper-casing of i gives a dotted capital I. Name folding
    // must ignore the locale so that ITEMS.GET still matches.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(UpperName(QStringLiteral("items.get")), QStringLiteral("ITEMS.GET"));
    script.AddConst(QStringLiteral("limit"), QStringLiteral("Integer"), Variant(5));
    // The constant was added in lower case and is read back in two other spellings.
    EXPECT_EQ(script.GetVariable(QStringLiteral("LIMIT")).rawInt(), 5);
    EXPECT_EQ(script.GetVariable(QStringLiteral("Limit")).rawInt(), 5);
    // EXPECT failures do not return early, so this restore always runs.
    QLocale::setDefault(saved);
}

TEST(UpperNames, FoldEveryLetterAndKeepTheRest) {
    struct Case {
        QString name, upper;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("ABC_9.GET"), QStringLiteral("ABC_9.GET")},
        {QStringLiteral("az"), QStringLiteral("AZ")},
        {QStringLiteral("`a{z@"), QStringLiteral("`A{Z@")}, // the neighbours of the letters stay
        {QStringLiteral("TStringList.items"), QStringLiteral("TSTRINGLIST.ITEMS")},
        {QStringLiteral("x\u00e9y"), QStringLiteral("X\u00c9Y")},       // beyond ASCII, after ASCII
        {QStringLiteral("\u00e0 la carte"), QStringLiteral("\u00c0 LA CARTE")},
        {QStringLiteral("ABC\u00e9"), QStringLiteral("ABC\u00c9")}, // beyond ASCII after upper case
    };
    for (const Case& c : cases) {
        const QString upper = UpperName(c.name);
        // QString equality treats null and empty alike, so nullness is compared separately: a null
        // name must stay null.
        EXPECT_EQ(upper, c.upper) << c.name.toStdString();
        EXPECT_EQ(upper.isNull(), c.upper.isNull()) << c.name.toStdString();
    }
}

TEST(CommaText, SplitsAtCommasAndBlanksAndKeepsQuotedItemsWhole) {
    struct Case {
        QString text;
        QStringList items;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral(" , ,\t"), {}},
        {QStringLiteral("one"), {"one"}},
        {QStringLiteral("a,b  c,,d\n e"), {"a", "b", "c", "d", "e"}},
        {QStringLiteral("ftWord,ftBoolean, ftFloat"), {"ftWord", "ftBoolean", "ftFloat"}},
        {QStringLiteral("\"a b, c\" d"), {"a b, c", "d"}},
        {QStringLiteral("\"say \"\"hi\"\"\",x"), {"say \"hi\"", "x"}},
        {QStringLiteral("\"\",x"), {"", "x"}},
        {QStringLiteral("\"open"), {"open"}}, // a quote left open ends with the text
        {QStringLiteral("a\"b"), {"a\"b"}},  // a quote inside a plain item is part of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommaText(c.text), c.items) << c.text.toStdString();
}

TEST_F(HostScript, ConstantsVariablesTypesAndClassesRefuseVisibleNames) {
    // True, ExceptionMessage and Integer are all visible through the parent, so each add is
    // dropped without an error and nothing appears locally.
    script.AddConst(QStringLiteral("True"), QStringLiteral("Integer"), Variant(5));
    EXPECT_EQ(script.FindLocal(QStringLiteral("True")), nullptr);
    script.AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("Integer"), Variant(1));
    EXPECT_EQ(script.FindLocal(QStringLiteral("ExceptionMessage")), nullptr);
    // The refusal ignores case: integer clashes with the built-in Integer.
    script.AddType(QStringLiteral("integer"), fvtString);
    EXPECT_EQ(script.FindLocal(QStringLiteral("Integer")), nullptr);

    // The lower-case type name still resolves to the built-in Integer, so 1024.4 is converted to
    // the integer 1024 and the constant is read-only.
    script.AddConst(QStringLiteral("KBYTE"), QStringLiteral("integer"), Variant(1024.4));
    TfsCustomVariable* k = script.FindLocal(QStringLiteral("kbyte"));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->IsReadOnly());
    EXPECT_EQ(k->GetValue().varType(), varInteger); // converted on the way in
    EXPECT_EQ(k->GetValue().rawInt(), 1024);
    k->SetValue(Variant(1)); // read-only: ignored without notice
    EXPECT_EQ(k->GetValue().rawInt(), 1024);
    // A name already in the script's own table is refused as well, so the first constant keeps
    // 1024.
    script.AddConst(QStringLiteral("KBYTE"), QStringLiteral("integer"), Variant(7)); // already visible
    EXPECT_EQ(script.GetVariable(QStringLiteral("KBYTE")).rawInt(), 1024);

    // A user type can be named in a later AddVariable. 2.5 becomes 2 because halves round to even,
    // as ScriptValues shows.
    script.AddType(QStringLiteral("TMyInt"), fvtInt);
    script.AddVariable(QStringLiteral("v"), QStringLiteral("TMyInt"), Variant(2.5));
    EXPECT_EQ(script.GetVariable(QStringLiteral("v")).rawInt(), 2);
    // An unknown type name gives the class category; the value is kept as it is.
    script.AddVariable(QStringLiteral("w"), QStringLiteral("TNoSuchType"), Variant(2.5));
    EXPECT_EQ(script.FindLocal(QStringLiteral("w"))->Typ(), fvtClass);
    EXPECT_EQ(script.GetVariable(QStringLiteral("w")).rawDouble(), 2.5);
}

TEST_F(HostScript, EnumerationsAndSets) {
    // Enumeration members are numbered by position from 0, so feaResume, the fifth, is 4.
    script.AddEnum(
        QStringLiteral("TFileExistsAction"),
        QStringLiteral("feaOverwriteIfDiffSize, feaOverwrite, feaSkip, feaAppendToEnd, feaResume"));
    // Set members take successive powers of two starting at 1. The quoted item, blank included, is
    // one member name.
    script.AddEnumSet(QStringLiteral("TStyles"), QStringLiteral("\"st bold\",stItalic stUnder"));
    struct Case {
        const char* name;
        int value;
        const char* typeName;
    };
    const Case cases[] = {{"feaOverwriteIfDiffSize", 0, "TFileExistsAction"},
                          {"feaSkip", 2, "TFileExistsAction"},
                          {"feaResume", 4, "TFileExistsAction"},
                          {"st bold", 1, "TStyles"},
                          {"stItalic", 2, "TStyles"},
                          {"stUnder", 4, "TStyles"}};
    for (const Case& c : cases) {
        TfsCustomVariable* v = script.FindLocal(QString::fromLatin1(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->GetValue().rawInt(), c.value);
        EXPECT_EQ(v->Typ(), fvtEnum);
        // A member's TypeName is the name of its enumeration or set.
        EXPECT_EQ(v->TypeName(), QString::fromLatin1(c.typeName));
        EXPECT_TRUE(v->IsReadOnly());
    }
    // The type entry itself is neither read-only nor given a value.
    TfsCustomVariable* type = script.FindLocal(QStringLiteral("TFileExistsAction"));
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->IsReadOnly());
    EXPECT_TRUE(type->GetValue().isNull());
    // Enumerations never refuse: a second registration of a name wins.
    script.AddEnum(QStringLiteral("TOther"), QStringLiteral("x, feaSkip"));
    EXPECT_EQ(script.GetVariable(QStringLiteral("feaSkip")).rawInt(), 1);
}

TEST_F(HostScript, MethodsNeverRefuseAndTheNewestWins) {
    std::vector<QString> calls;
    // The declaration text is parsed, and the entry is stored under the bare name ExtractFilePath.
    script.AddMethod(QStringLiteral("function ExtractFilePath(Filename: string): string"),
                     TfsCallMethodEvent([&](ScriptObject*, const HostClass*, const QString& name, Variant&) {
                         calls.push_back(QStringLiteral("first ") + name);
                         return Variant(QStringLiteral("a"));
                     }));
    script.AddMethod(QStringLiteral("function ExtractFilePath(Filename: string): string"),
                     TfsCallMethodEvent([&](ScriptObject*, const HostClass*, const QString& name, Variant&) {
                         calls.push_back(QStringLiteral("second ") + name);
                         return Variant(QStringLiteral("b"));
                     }));
    // Found through a lower-case spelling; the cast relies on the entry being the method helper
    // that AddMethod created.
    auto* m = static_cast<TfsMethodHelper*>(script.Find(QStringLiteral("extractfilepath")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, script.LastMethod());
    EXPECT_EQ(m->Description(), QStringLiteral("ExtractFilePath"));
    // Reading the value calls the newest handler and returns its result. The name it receives is
    // upper-cased.
    EXPECT_EQ(m->GetValue().rawString(), QStringLiteral("b"));
    // The first handler is never called and the second is called exactly once, for the single read
    // above.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QStringLiteral("second EXTRACTFILEPATH"));
}

TEST_F(HostScript, VariablesByName) {
    // An unknown name reads as Null rather than raising.
    EXPECT_TRUE(script.GetVariable(QStringLiteral("nothing")).isNull());
    // Assigning an unknown name creates a local variable of the variant category that holds the
    // value as given.
    script.SetVariable(QStringLiteral("fresh"), Variant(2.5));
    TfsCustomVariable* fresh = script.FindLocal(QStringLiteral("fresh"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Typ(), fvtVariant);
    EXPECT_EQ(fresh->GetValue().rawDouble(), 2.5);
    // A name visible in the parent is assigned there.
    TfsScript child;
    child.SetParent(&script);
    // FRESH matches fresh in the parent regardless of case, so the parent's variable changes and
    // the child gets no entry.
    child.SetVariable(QStringLiteral("FRESH"), Variant(QStringLiteral("t")));
    EXPECT_EQ(child.FindLocal(QStringLiteral("fresh")), nullptr);
    EXPECT_EQ(script.GetVariable(QStringLiteral("fresh")).rawString(), QStringLiteral("t"));
}

TEST(ScriptClear, KeepsWhatTheModulesRegistered) {
    // A script without a parent, so Count covers exactly what AddRTTI put in.
    TfsScript s;
    s.AddRTTI();
    const int builtIn = s.Count();
    s.AddConst(QStringLiteral("Host"), QStringLiteral("Integer"), Variant(1));
    // An empty event is accepted, and the method still takes a table entry.
    s.AddMethod(QStringLiteral("procedure Quit"), TfsCallMethodEvent());
    s.SetErrorMsg(QStringLiteral("x"));
    // The constant and the method add one entry each, and the error message adds none.
    EXPECT_EQ(s.Count(), builtIn + 2);
    // Clear drops the host's entries and the error text but keeps the RTTI names such as True.
    s.Clear();
    EXPECT_EQ(s.Count(), builtIn);
    EXPECT_EQ(s.FindLocal(QStringLiteral("Host")), nullptr);
    EXPECT_NE(s.FindLocal(QStringLiteral("True")), nullptr);
    EXPECT_TRUE(s.ErrorMsg().isEmpty());
    // ClearRTTI removes the built-ins as well and resets the RTTIAdded flag, so a later AddRTTI
    // would add them again.
    s.ClearRTTI();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(s.RTTIAdded());
}

TEST(ScriptValues, VariableCategoriesConvertOnAssignment) {
    struct Case {
        TfsVarType typ;
        Variant in;
        int tag;
        double value;
    };
    // Worked cases: fvtInt rounds halves to even (2.5 gives 2, 3.5 gives 4). fvtBool turns 3 into
    // True, and fvtString stores 5 as text that converts back to 5. fvtVariant and fvtEnum keep
    // the double unchanged.
    const Case cases[] = {
        {fvtInt, Variant(2.5), varInteger, 2},      {fvtInt, Variant(3.5), varInteger, 4},
        {fvtVariant, Variant(2.5), varDouble, 2.5}, {fvtFloat, Variant(2), varDouble, 2},
        {fvtInt64, Variant(7), varInt64, 7},        {fvtBool, Variant(3), varBoolean, 1},
        {fvtString, Variant(5), varUString, 5},     {fvtEnum, Variant(2.5), varDouble, 2.5},
    };
    for (const Case& c : cases) {
        TfsVariable v(QStringLiteral("v"), c.typ, QString());
        v.SetValue(c.in);
        Variant got = v.GetValue();
        EXPECT_EQ(got.varType(), c.tag) << int(c.typ);
        // Booleans are mapped to 1 or 0 by hand so every case can be compared as a double.
        EXPECT_DOUBLE_EQ(got.isBool() ? (got.rawBool() ? 1 : 0) : got.toDouble(), c.value) << int(c.typ);
    }
    // A failed conversion leaves the value as it was.
    TfsVariable i(QStringLiteral("i"), fvtInt, QString());
    i.SetValue(Variant(4));
    // raised returns the error as class, colon, message; the text before the first colon is the
    // error class.
    EXPECT_EQ(raised([&] { i.SetValue(Variant::null()); }).section(u':', 0, 0),
              QStringLiteral("EVariantTypeCastError"));
    EXPECT_EQ(i.GetValue().rawInt(), 4);
    // The host hook: Null means "use the stored value".
    int answer = 0;
    // The hook runs on each read and receives the name, category and stored value.
    i.SetOnGetVarValue([&](const QString& name, TfsVarType typ, const Variant& old) {
        EXPECT_EQ(name, QStringLiteral("i"));
        EXPECT_EQ(typ, fvtInt);
        EXPECT_EQ(old.rawInt(), 4);
        return answer == 0 ? Variant::null() : Variant(answer);
    });
    // While the hook returns Null, the stored 4 is used; once it returns 7, that value replaces
    // it.
    EXPECT_EQ(i.GetValue().rawInt(), 4);
    answer = 7;
    EXPECT_EQ(i.GetValue().rawInt(), 7);
    // A Char variable holds any text.
    TfsStringVariable c(QStringLiteral("c"), fvtChar, QString());
    // The Char category does not limit the length: three characters are kept, and a number is
    // stored as its text.
    c.SetValue(Variant(QStringLiteral("abc")));
    EXPECT_EQ(c.GetValue().rawString(), QStringLiteral("abc"));
    c.SetValue(Variant(12));
    EXPECT_EQ(c.GetValue().rawString(), QStringLiteral("12"));
    // Read-only variables ignore assignments.
    TfsVariable ro(QStringLiteral("ro"), fvtInt, QString());
    ro.SetValue(Variant(1));
    ro.SetIsReadOnly(true);
    ro.SetValue(Variant(2));
    EXPECT_EQ(ro.GetValue().rawInt(), 1);
}

TEST_F(HostScript, FunctionsWithoutAssignmentYieldTheirCategoryDefault) {
    struct Case {
        TfsVarType typ;
        const char* typeName;
        Variant expected;
    };
    const Case cases[] = {{fvtString, "String", Variant(QString())},
                          {fvtInt, "Integer", Variant(0)},
                          {fvtBool, "Boolean", Variant(false)},
                          {fvtFloat, "Double", Variant(0.0)},
                          {fvtVariant, "Variant", Variant()}};
    for (const Case& c : cases) {
        // The last constructor argument is true here, which gives the procedure a result; each
        // category yields a default of its own type before anything is assigned.
        TfsProcVariable f(QStringLiteral("f"), c.typ, QString::fromLatin1(c.typeName), &script, true);
        Variant r = f.GetValue();
        EXPECT_EQ(r.varType(), c.expected.varType()) << c.typeName;
    }
    // With the last argument false, no Result is created, the read gives Null and the entry is
    // read-only.
    TfsProcVariable p(QStringLiteral("p"), fvtInt, QString(), &script, false);
    EXPECT_TRUE(p.GetValue().isNull());
    EXPECT_TRUE(p.IsReadOnly());
    EXPECT_EQ(p.Prog()->FindLocal(QStringLiteral("Result")), nullptr); // procedures have no Result
}

TEST_F(HostScript, TerminateReachesEveryProcedureTree) {
    // Two levels of nesting: outer lives in the script, and inner lives in outer's own program.
    auto outer =
        std::make_unique<TfsProcVariable>(QStringLiteral("outer"), fvtInt, QString(), &script, false);
    TfsProcVariable* o = outer.get();
    auto inner =
        std::make_unique<TfsProcVariable>(QStringLiteral("inner"), fvtInt, QString(), o->Prog(), false);
    TfsProcVariable* in = inner.get();
    o->Prog()->Add(QStringLiteral("inner"), std::move(inner));
    script.Add(QStringLiteral("outer"), std::move(outer));
    // Terminate sets both the terminated and exit flags and passes them down into every nested
    // procedure program.
    script.Terminate();
    EXPECT_TRUE(script.FTerminated);
    EXPECT_TRUE(script.FExitCalled);
    EXPECT_TRUE(o->Prog()->FTerminated);
    EXPECT_TRUE(in->Prog()->FTerminated);
    EXPECT_FALSE(ScriptGlobalUnit()->FTerminated); // the parent chain is not touched
    script.Execute();                              // Execute forgets an earlier request
    // The run started by Execute clears the terminated flag again.
    EXPECT_FALSE(script.FTerminated);
}
