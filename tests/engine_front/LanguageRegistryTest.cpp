#include "engine/language/LanguageRegistry.h"
#include "engine/modules/ScriptModules.h"

#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

TEST(LanguageRegistry, NamesCompareWithoutCase) {
    mb::RegisterScriptLanguage("TestLangA", "<a/>");
    mb::RegisterScriptLanguage("TestLangB", "<b/>");
    EXPECT_EQ(mb::GetScriptLanguage("testlanga"), "<a/>");
    EXPECT_EQ(mb::GetScriptLanguage("TESTLANGB"), "<b/>");

    // Another spelling of a registered name replaces that entry's grammar.
    const auto before = mb::registeredScriptLanguages().size();
    mb::RegisterScriptLanguage("TESTLANGA", "<a2/>");
    EXPECT_EQ(mb::registeredScriptLanguages().size(), before);
    EXPECT_EQ(mb::GetScriptLanguage("TestLangA"), "<a2/>");
}

TEST(LanguageRegistry, UnknownNameRaises) {
    EXPECT_EQ(fronttest::raisedBy([] { mb::GetScriptLanguage("Klingon"); }),
              "Exception: Language 'Klingon' not found");
}

TEST(LanguageRegistry, EngineInitialisationRegistersTheGrammars) {
    mb::initScriptEngine();
    // In this order, whatever else the tests registered around them.
    QStringList builtIn;
    for (const QString& name : mb::registeredScriptLanguages())
        if (QStringList{"BasicScript", "JScript", "C++Script", "PascalScript"}.contains(name))
            builtIn << name;
    EXPECT_EQ(builtIn, (QStringList{"BasicScript", "JScript", "C++Script", "PascalScript"}));
    for (const QString& name : builtIn) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(mb::GetScriptLanguage(name).contains(R"(<language text=")" + name + R"(">)"));
    }
    // Programs that are just statements refuse what they could not read.
    using mb::TextAfterProgram;
    EXPECT_EQ(mb::ScriptLanguageTextAfterProgram("basicscript"), TextAfterProgram::Refused);
    EXPECT_EQ(mb::ScriptLanguageTextAfterProgram("JScript"), TextAfterProgram::Refused);
    EXPECT_EQ(mb::ScriptLanguageTextAfterProgram("C++Script"), TextAfterProgram::Ignored);
    EXPECT_EQ(mb::ScriptLanguageTextAfterProgram("PascalScript"), TextAfterProgram::Ignored);
    // A language registered without a rule ignores it.
    mb::RegisterScriptLanguage("TestLangC", "<c/>");
    EXPECT_EQ(mb::ScriptLanguageTextAfterProgram("TestLangC"), TextAfterProgram::Ignored);
}

TEST(LanguageRegistry, AGrammarFromASourceIsReadAtItsFirstUseOnly) {
    int reads = 0;
    mb::RegisterScriptLanguage(
        "TestLangLater",
        [&reads] {
            ++reads;
            return QStringLiteral("<later/>");
        },
        mb::TextAfterProgram::Refused);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(mb::registeredScriptLanguages().contains("TestLangLater"));
    EXPECT_EQ(mb::ScriptLanguageTextAfterProgram("testlanglater"), mb::TextAfterProgram::Refused);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(mb::GetScriptLanguage("TESTLANGLATER"), "<later/>");
    EXPECT_EQ(mb::GetScriptLanguage("TestLangLater"), "<later/>");
    EXPECT_EQ(reads, 1);

    // A text registered over a source that was never read replaces it, and
    // a source over a text is read in its turn.
    mb::RegisterScriptLanguage("TestLangSwap", [&reads] {
        ++reads;
        return QStringLiteral("<source/>");
    });
    mb::RegisterScriptLanguage("TestLangSwap", "<text/>");
    EXPECT_EQ(mb::GetScriptLanguage("TestLangSwap"), "<text/>");
    mb::RegisterScriptLanguage("TestLangSwap", [&reads] {
        ++reads;
        return QStringLiteral("<source2/>");
    });
    EXPECT_EQ(mb::GetScriptLanguage("TestLangSwap"), "<source2/>");
    EXPECT_EQ(reads, 2);
}
