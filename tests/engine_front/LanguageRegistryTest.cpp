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
    EXPECT_TRUE(mb::registeredScriptLanguages().contains("PascalScript"));
    EXPECT_TRUE(mb::GetScriptLanguage("PascalScript").contains(R"(<language text="PascalScript">)"));
}
