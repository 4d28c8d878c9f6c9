// Completion without widgets: the keyword scan per language, the member
// pop-up's decision, the parameter walk and the lists it reads.
#include "IDE/core/CompletionContext.h"
#include "IDE/core/InstalledData.h"
#include "IDE/core/KeywordScanner.h"
#include "IDE/core/MetaDataLists.h"
#include "IDE/core/PopupPlacement.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace mb;

namespace {

// The keys are upper case and the values are the listed spelling, so a lookup ignores the script's
// case but gives the listed spelling back. TDirListItem is here but not in any list file that
// later tests load.
TypeNames fixtureTypes() {
    return {{"TFTPSCLIENT", "TFTPSClient"}, {"TDIRLIST", "TDirList"}, {"TDIRLISTITEM", "TDirListItem"}};
}

// Each language gets only the few keywords its cases need. ScanLanguage::None falls through to an
// empty set, and the None case in the table below expects no pairs at all.
ScanKeywords keywordsOf(ScanLanguage language) {
    switch (language) {
    case ScanLanguage::Pascal:
        return makeScanKeywords("var begin end of array procedure new", language);
    case ScanLanguage::Cpp:
        return makeScanKeywords("new return if", language);
    case ScanLanguage::JavaScript:
        return makeScanKeywords("var new function", language);
    case ScanLanguage::VBScript:
        return makeScanKeywords("dim as new set rem", language);
    case ScanLanguage::None:
        break;
    }
    return {};
}

// The empty stop callback never asks the scan to stop, so each call must report a complete scan.
// The pairs are returned even if that expectation fails.
KeywordPairs scan(ScanLanguage language, const QString& text) {
    KeywordPairs pairs;
    EXPECT_TRUE(scanKeywordPairs(text, language, keywordsOf(language), fixtureTypes(), pairs, {}));
    return pairs;
}

} // namespace

// Each case gives one language and text, and the pairs expected from it. Only the name next to the
// type is paired: "var A, B" yields B alone. A later pair replaces an earlier one, so "Cli := nil;
// Cli: TDirList" leaves CLI on TDirList. Strings, comments, directive lines, Pascal character and
// hex literals, and the VBScript date and &H literals all hide the type names inside them.
// C++Script matches its keywords by case and JavaScript does not: "New" becomes the variable name
// in C++ but counts as the keyword in JavaScript.
TEST(KeywordScan, FindsTheTypeOfEachVariablePerLanguage) {
    using L = ScanLanguage;
    const struct {
        L language;
        QString text;
        KeywordPairs expected;
    } cases[] = {
        {L::Pascal, "var Cli: TFTPSClient;", {{"CLI", "TFTPSClient"}}},
        {L::Pascal, "Cli := TFTPSClient.Create;", {{"CLI", "TFTPSClient"}}},
        {L::Pascal, "var A, B: TFTPSClient;", {{"B", "TFTPSClient"}}},
        // The type takes the listed spelling, whatever case the script uses.
        {L::Pascal, "var c: tftpsclient;", {{"C", "TFTPSClient"}}},
        {L::Pascal, "var L: array of TDirList;", {{"L", "TDirList"}}},
        {L::Pascal, "s := 'X TFTPSClient'; t := 'it''s Y TFTPSClient';", {}},
        {L::Pascal, "{ X TFTPSClient } (* Y TFTPSClient *) // Z TFTPSClient\n", {}},
        {L::Pascal, "#language PascalScript\nvar D: TDirList;", {{"D", "TDirList"}}},
        {L::Pascal,
         "x := #13#10; y := $FF; var Cli: TFTPSClient; Cli := nil; Cli: TDirList",
         {{"CLI", "TDirList"}}},
        {L::Cpp, "TFTPSClient Cli = new TFTPSClient;", {{"CLI", "TFTPSClient"}}},
        {L::Cpp, "s = \"X \\\" TFTPSClient\"; c = 'Y'; // Z TFTPSClient\n/* W TFTPSClient */", {}},
        {L::Cpp, "#include \"x\"\nTDirList D = new TDirList;", {{"D", "TDirList"}}},
        // C++Script keywords are lower case: "New" is an identifier.
        {L::Cpp, "Cli = New TFTPSClient;", {{"NEW", "TFTPSClient"}}},
        {L::JavaScript, "var Cli = new TFTPSClient;", {{"CLI", "TFTPSClient"}}},
        {L::JavaScript, "s = `X\nTFTPSClient`; t = 'Y TFTPSClient';", {}},
        {L::JavaScript, "Var Cli = New TFTPSClient;", {{"CLI", "TFTPSClient"}}},
        {L::VBScript, "Dim Cli As TFTPSClient", {{"CLI", "TFTPSClient"}}},
        {L::VBScript, "' X TFTPSClient\nREM Y TFTPSClient\ns = \"Z \"\" TFTPSClient\"", {}},
        {L::VBScript, "d = #1/1/2024# : Set Cli = New TFTPSClient : h = &HFF", {{"CLI", "TFTPSClient"}}},
        {L::None, "var Cli: TFTPSClient;", {}},
    };
    // Streaming the case's text into the failure message tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(scan(c.language, c.text), c.expected) << c.text.toStdString();
}

// The stop callback returns false on its first two calls and true from the third on. The scan must
// then return false before it reaches the second declaration.
TEST(KeywordScan, GivesUpWhenToldToStop) {
    KeywordPairs pairs;
    int asked = 0;
    const bool complete = scanKeywordPairs(u"var A: TDirList; var B: TDirList;", ScanLanguage::Pascal,
                                           keywordsOf(ScanLanguage::Pascal), fixtureTypes(), pairs,
                                           [&] { return ++asked > 2; });
    EXPECT_FALSE(complete);
    EXPECT_FALSE(pairs.contains("B"));
}

// The type list comes from the fixture. Variables are looked up in assoc by their upper-case name,
// so both "Cli." and "cli." find TFTPSClient.
TEST(MemberPopup, DecidesTypeListAndFilterFromTheTextLeftOfTheCaret) {
    MetaDataLists lists;
    lists.ObjLookupList = std::make_shared<TypeNames>(fixtureTypes());
    const KeywordPairs assoc{{"CLI", "TFTPSClient"}, {"DL", "TDirList"}};
    // Each case gives the text left of the caret, whether the pop-up shows, the type it shows,
    // whether the second level is used, its title, and the filter. A type name used directly, as
    // in "TFTPSClient.", shows that type with an empty instance in its title. A ".Items." or
    // "[...]" after a known variable selects the second level. The pop-up does not show for an
    // unknown word, an open call, a space after the dot, or a number such as 1.5.
    const struct {
        QString left;
        bool shows;
        QString type;
        bool second;
        QString title;
        QString filter;
    } cases[] = {
        {"", false, {}, false, {}, {}},
        {".", false, {}, false, {}, {}},
        {"  Cli.", true, "TFTPSClient", false, "Cli (instance of TFTPSClient)", ""},
        // W is the identifier before the last "."; what follows filters.
        {"  Cli.Up", true, "TFTPSClient", false, "Cli (instance of TFTPSClient)", "Up"},
        {"  cli.", true, "TFTPSClient", false, "cli (instance of TFTPSClient)", ""},
        {"TFTPSClient.", true, "TFTPSClient", false, "TFTPSClient (instance of )", ""},
        {"  x := tftpsclient.Cr", true, "TFTPSClient", false, "tftpsclient (instance of )", "Cr"},
        {"  DL.Items.", true, "TDirList", true, "DL (instance of TDirList)", ""},
        {"  DL[0].Na", true, "TDirList", true, "DL (instance of TDirList)", "Na"},
        {"  DL.Items[i + 1].", true, "TDirList", true, "DL (instance of TDirList)", ""},
        {"  Other.", false, {}, false, {}, {}},
        {"  Other.Items.", false, {}, false, {}, {}},
        {"  Cli.Upload(", false, {}, false, {}, {}},
        {"  Cli. ", false, {}, false, {}, {}},
        {"  x := 1.5", false, {}, false, {}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<MemberQuery> q = memberQueryAt(c.left, assoc, lists);
        ASSERT_EQ(q.has_value(), c.shows) << c.left.toStdString();
        if (!q)
            continue;
        EXPECT_EQ(q->typeName, c.type) << c.left.toStdString();
        EXPECT_EQ(q->secondLevel, c.second) << c.left.toStdString();
        EXPECT_EQ(q->title, c.title) << c.left.toStdString();
        EXPECT_EQ(q->filter, c.filter) << c.left.toStdString();
        // filterStart is the index just after the last dot. For example, "  Cli.Up" has size 8 and
        // the filter "Up" has size 2, which gives 6.
        EXPECT_EQ(q->filterStart, c.left.size() - c.filter.size()) << c.left.toStdString();
    }
}

// LookupList holds the function names. functionLines maps each upper-case name to its line in the
// parameter list, and callQueryAt returns that line as the function.
TEST(ParameterWalk, CountsCommasOfTheInnermostListedCall) {
    MetaDataLists lists;
    lists.LookupList = {"Upload", "Copy"};
    lists.functionLines = {{"UPLOAD", 0}, {"COPY", 1}};
    // An unlisted call that is closed, such as Foo(b, c), is skipped whole, so its commas do not
    // count. An unlisted call that is still open, such as Bar(, leaves the hint on the listed call
    // around it. Commas and brackets in quotes are ignored, and a space before "(" still counts as
    // a call. Once a listed call is closed, the walk goes back to the call around it. A plain
    // expression after a closed call shows no hint.
    const struct {
        QString left;
        int function; // -1: no hint
        int parameter;
    } cases[] = {
        {"Upload(", 0, 0},
        {"  Cli.upload(a, ", 0, 1},
        {"Upload(a, Foo(b, c), ", 0, 2},
        {"Upload(a, Bar(", 0, 1},
        // The character left of a skipped "(...)" still counts.
        {"Upload(a,(b),", 0, 2},
        {"Upload('a,b', \"c,(d\", ", 0, 2},
        {"Upload (a", 0, 0},
        {"Upload(a, Copy(s, 1, ", 1, 2},
        {"Upload(a, Copy(s, 1, 2), ", 0, 2},
        {"Foo(a, b", -1, 0},
        {"Upload(a, b) + ", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        const std::optional<CallQuery> call = callQueryAt(c.left, lists);
        // The table marks "no hint" with -1, so a hint must be given exactly when the expected
        // function is 0 or more.
        ASSERT_EQ(call.has_value(), c.function >= 0) << c.left.toStdString();
        if (!call)
            continue;
        EXPECT_EQ(call->function, c.function) << c.left.toStdString();
        EXPECT_EQ(call->parameter, c.parameter) << c.left.toStdString();
    }
}

// Parameters are split at "; ". The separator and the space after it stay out of each highlight,
// so parameter 0 covers [0, 17). An index past the last parameter, here 3, gives an empty range.
// The hint's text is always the whole list.
TEST(ParameterWalk, HighlightsTheCurrentParameterOfTheHint) {
    const QString params = "LocalPath: string; RemotePath: string; Recursive: boolean = false";
    const struct {
        int parameter;
        QString highlighted;
    } cases[] = {
        {0, "LocalPath: string"}, {1, "RemotePath: string"}, {2, "Recursive: boolean = false"}, {3, ""}};
    for (const auto& c : cases) {
        const ParameterHint hint = parameterHint(params, c.parameter);
        EXPECT_EQ(hint.text, params);
        EXPECT_EQ(params.mid(hint.highlightStart, hint.highlightEnd - hint.highlightStart), c.highlighted)
            << c.parameter;
    }
}

// objnames uses CRLF line ends, and funcnames repeats Upload as "UPLOAD". The test expects the
// first line to keep index 0 and Copy to stay at 1. funcparams.lul is never written, so it must be
// the only missing file, and parameters(0) must be empty.
TEST(MetaDataListFiles, LoadIgnoringCaseAndTellWhatIsMissing) {
    mbtest::TempDir dir;
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("objnames.lul"), "TFTPSClient\r\nTDirList\r\n"));
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("funcnames.lul"), "Upload\nCopy\nUPLOAD\n"));
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("TDirList.lul"), "property Count: integer\n"));
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("TDirList.met"), "Count\n"));
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("TDirList.sublul"),
                                  "property Name: string\n\nproperty Size: int64\n"));

    const MetaDataLists lists = loadMetaDataLists(dir.path());
    EXPECT_EQ(lists.typeSpelling("tftpsclient"), "TFTPSClient");
    EXPECT_TRUE(lists.isType("TDIRLIST"));
    EXPECT_FALSE(lists.isType("TDirListItem"));
    EXPECT_EQ(lists.functionIndex("upload"), 0);
    EXPECT_EQ(lists.functionIndex("Copy"), 1);
    EXPECT_EQ(lists.functionIndex("Download"), -1);
    EXPECT_EQ(lists.missing, QStringList{dir.filePath("funcparams.lul")});
    EXPECT_EQ(lists.parameters(0), QString());

    // The first level pairs each line of the .lul file with the line at the same place in the .met
    // file.
    const std::optional<MemberList> members = loadMemberList(dir.path(), "TDirList", false);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->items, QStringList{"property Count: integer"});
    EXPECT_EQ(members->inserts, QStringList{"Count"});
    // The second level needs both of its files; an empty line keeps its place.
    EXPECT_FALSE(loadMemberList(dir.path(), "TDirList", true));
    // Once the .submet file exists beside the .sublul file, the second level loads.
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("TDirList.submet"), "Name\n\nSize\n"));
    const std::optional<MemberList> second = loadMemberList(dir.path(), "TDirList", true);
    ASSERT_TRUE(second);
    // There are three items, counting the blank line, so "Size" keeps index 2 in both lists.
    EXPECT_EQ(second->items.size(), 3);
    EXPECT_EQ(second->inserts.value(2), "Size");
}

// Each path is reported once until forgetMissingListReports is called. The state is cleared before
// and after the test so it does not leak into other tests in the same process.
TEST(MetaDataListFiles, AMissingListIsReportedOncePerRun) {
    forgetMissingListReports();
    EXPECT_TRUE(firstReportOfMissingList("/x/objnames.lul"));
    EXPECT_FALSE(firstReportOfMissingList("/x/objnames.lul"));
    EXPECT_TRUE(firstReportOfMissingList("/x/funcnames.lul"));
    forgetMissingListReports();
}

// The guard points MALLOWBRINE_DATA_DIR at a temporary folder for the length of the test. Each
// mkpath adds a folder with a higher priority than the last. At first there is no MetaData
// anywhere, which gives an empty string. Then share/mallowbrine/MetaData under bin's parent is
// found, then bin/MetaData wins over it, and then the data folder wins over both.
// installedDataPath is still expected to give the folder beside the program.
TEST(InstalledData, TheDataFolderComesFirstThenBesideTheProgramThenShare) {
    mbtest::TempDir data;
    mbtest::TempDir prefix;
    const mbtest::EnvGuard dataDir("MALLOWBRINE_DATA_DIR", data.path().toUtf8());
    const QString bin = prefix.filePath("bin");
    const QString shared = prefix.filePath("share/mallowbrine/MetaData");
    ASSERT_TRUE(QDir().mkpath(bin));

    EXPECT_EQ(metaDataFolder(bin), QString());
    ASSERT_TRUE(QDir().mkpath(shared));
    EXPECT_EQ(metaDataFolder(bin), QDir::cleanPath(shared));
    ASSERT_TRUE(QDir().mkpath(bin + "/MetaData"));
    EXPECT_EQ(metaDataFolder(bin), bin + "/MetaData");
    ASSERT_TRUE(QDir().mkpath(data.filePath("MetaData")));
    EXPECT_EQ(metaDataFolder(bin), data.filePath("MetaData"));
    EXPECT_EQ(installedDataPath("MetaData", bin), bin + "/MetaData");
}

// The editor spans x 200 to 1000 and y 100 to 700, and the line height passed in is 14. At 900 a
// 300-wide pop-up would end at 1200, so it moves to 700. A 1000-wide pop-up is wider than the
// editor, so only the screen limits it: 900 + 1000 = 1900 is more than 1400, which gives 400. At y
// 850, 850 + 100 is more than 900, so the pop-up goes above the line to 850 - 14 - 100 = 736. At y
// 800, 800 + 100 = 900 fits exactly and stays below. A pop-up taller than the screen is clamped to
// y 0.
TEST(PopupPlacement, UnderTheLineWithinTheEditorAndOnTheScreen) {
    const QRect screen(0, 0, 1400, 900);
    const QRect editor(200, 100, 800, 600);
    const struct {
        const char* what;
        QSize size;
        QPoint belowLine;
        QPoint expected;
    } cases[] = {
        {"where it belongs", {300, 100}, {400, 300}, {400, 300}},
        {"moved left to end within the editor", {300, 100}, {900, 300}, {700, 300}},
        {"wider than the editor: within the screen only", {1000, 100}, {900, 300}, {400, 300}},
        {"wider than the editor, left of it", {1000, 100}, {100, 300}, {100, 300}},
        {"as wide as the screen", {1400, 40}, {900, 300}, {0, 300}},
        {"above the line near the screen's bottom", {300, 100}, {400, 850}, {400, 850 - 14 - 100}},
        {"exactly fitting below stays below", {300, 100}, {400, 800}, {400, 800}},
        {"never above the screen", {300, 950}, {400, 300}, {400, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popupPosition(c.size, c.belowLine, 14, editor, screen), c.expected) << c.what;
}
