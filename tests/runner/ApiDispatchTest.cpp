/*
 * Checks the script API's dispatch tables and calls. Global functions are reached by upper-case
 * key through CallGlobalFunction, and dir-list methods through CallDirListMethod. The tests check
 * that each key matches its declaration and that run switches, LOG and the exit code change the
 * shared TMF and library state. They also check that results keep their Variant types and that
 * dir-list items expose their published properties. The ApiDispatch fixture sends log lines into a
 * Capture and sets the switches and the exit code to fixed values around each test.
 */
#include "runner/api/DirListClasses.h"
#include "runner/api/GlobalFunctions.h"

#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"
#include "runner/core/TMF.h"
#include "runner/dirlist/TDirList.h"
#include "runner/library/RunControl.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

using mb::Variant;
using mb::api::CallDirListMethod;
using mb::api::CallGlobalFunction;

namespace {

// The name a declaration text declares, in upper case: what its key must be.
QString declaredKey(const char* declaration) {
    // Drops the first word, then ends the name at the first "(", ":", ";" or space: "function
    // Foo(A: Integer): Integer;" gives "FOO". A text with no space is kept whole, since indexOf's
    // -1 plus one is 0.
    QString d = QString::fromLatin1(declaration).trimmed();
    d = d.mid(d.indexOf(' ') + 1);
    const qsizetype end = d.indexOf(QRegularExpression("[(:; ]"));
    return (end < 0 ? d : d.left(end)).toUpper();
}

Variant call(const char* key, std::initializer_list<Variant> args = {}) {
    // Without arguments, params is an unset Variant, not an empty list.
    Variant params = args.size() ? Variant::fromList(args) : Variant();
    return CallGlobalFunction(nullptr, nullptr, QString::fromLatin1(key), params);
}

struct Capture : mb::LogSink {
    std::vector<std::pair<int, QString>> lines;
    // Keeps every line with its level so tests can check both; progress reports are ignored.
    void logLine(int level, const QString& text) override { lines.emplace_back(level, text); }
    void progress(int) override {}
};

// Leaves the run state and the exit code as a test found them.
class ApiDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        mb::TMF& mf = mb::MF();
        previous_ = mf.sink();
        // Log lines go to capture_ instead of the previous sink, which TearDown puts back.
        mf.setSink(&capture_);
        mf.SyncUI = false;
        mf.SkipComments = false;
        mf.LogToFile = false;
        mf.CloseAfter = false;
    }
    void TearDown() override {
        mb::TMF& mf = mb::MF();
        mf.setSink(previous_);
        mf.SyncUI = true;
        mf.SkipComments = false;
        mf.LogToFile = false;
        mf.CloseAfter = false;
        // The exit code is global library state, so it is set back to 0 for the next test.
        mb::library::SetExitCode(0);
    }
    Capture capture_;
    mb::LogSink* previous_ = nullptr;
};

} // namespace

TEST(ApiTables, EveryKeyIsItsDeclaredNameInUpperCase) {
    const auto& functions = mb::api::globalFunctions().methods();
    // The count and the four positions checked below pin the registration order: LOG fifth,
    // SETEXITCODE just before RANDINT.
    ASSERT_EQ(functions.size(), 30u);
    for (const auto& f : functions)
        EXPECT_EQ(declaredKey(f.declaration), QString::fromLatin1(f.key)) << f.declaration;
    // The registration order starts with the run's own switches and ends with the exit code and RandInt.
    EXPECT_EQ(QString(functions.front().key), "QUIT");
    EXPECT_EQ(QString(functions[4].key), "LOG");
    EXPECT_EQ(QString(functions[28].key), "SETEXITCODE");
    EXPECT_EQ(QString(functions.back().key), "RANDINT");

    for (const auto& m : mb::api::dirListMethods().methods()) {
        // Entries without a declaration have no name to compare and are skipped.
        if (m.declaration) {
            EXPECT_EQ(declaredKey(m.declaration), QString::fromLatin1(m.key)) << m.declaration;
        }
    }
}

TEST_F(ApiDispatch, RunSwitchesLogAndExitCode) {
    mb::TMF& mf = mb::MF();
    struct Case {
        const char* key;
        bool value;
        bool mb::TMF::*flag;
    } cases[] = {
        {"SYNCUI", true, &mb::TMF::SyncUI},
        {"SYNCUI", false, &mb::TMF::SyncUI},
        {"SKIPCOMMENTS", true, &mb::TMF::SkipComments},
        {"SKIPCOMMENTS", false, &mb::TMF::SkipComments},
        {"LOGTOFILE", true, &mb::TMF::LogToFile},
        {"LOGTOFILE", false, &mb::TMF::LogToFile},
    };
    for (const Case& c : cases) {
        // Each flag is first set to the opposite value, so a call that changed nothing fails the
        // check below.
        mf.*c.flag = !c.value;
        EXPECT_TRUE(call(c.key, {Variant(c.value)}).isEmpty()); // procedures return nothing
        EXPECT_EQ(mf.*c.flag, c.value) << c.key;
    }
    EXPECT_FALSE(mf.CloseAfter);
    EXPECT_TRUE(call("QUIT").isEmpty());
    EXPECT_TRUE(mf.CloseAfter);

    EXPECT_TRUE(call("LOG", {Variant("from the script > here")}).isEmpty());
    ASSERT_EQ(capture_.lines.size(), 1u);
    // LOG passes its text through with the "> " intact, at level 8.
    EXPECT_EQ(capture_.lines[0], (std::pair<int, QString>{8, "from the script > here"}));

    EXPECT_TRUE(call("SETEXITCODE", {Variant(3)}).isEmpty());
    EXPECT_EQ(mb::library::ExitCode(), 3);
    // Arguments convert by their declared type: a numeric text is an integer.
    call("SETEXITCODE", {Variant("7")});
    EXPECT_EQ(mb::library::ExitCode(), 7);
    // A text that is not a number cannot convert to the declared integer, so the call throws
    // ScriptError.
    EXPECT_THROW(call("SETEXITCODE", {Variant("seven")}), mb::ScriptError);
}

TEST_F(ApiDispatch, LibraryResultsKeepTheirTypes) {
    mbtest::TempDir tmp;
    const QString file = tmp.filePath("data.bin");
    ASSERT_TRUE(mbtest::writeFile(file, "\x01\xAB\xFF"));

    EXPECT_EQ(call("FILEEXISTS", {Variant(file)}).varType(), mb::varBoolean);
    EXPECT_TRUE(call("FILEEXISTS", {Variant(file)}).toBool());
    EXPECT_FALSE(call("FILEEXISTS", {Variant(tmp.filePath("none"))}).toBool());
    const Variant size = call("FILESIZE", {Variant(file)});
    EXPECT_EQ(size.varType(), mb::varInt64);
    EXPECT_EQ(size.toInt64(), 3);
    // Offset 1 and length 2 read the bytes AB and FF of 01 AB FF, in upper-case hex.
    EXPECT_EQ(call("FILEREADASHEX", {Variant(file), Variant(1LL), Variant(2)}).toString(), "ABFF");
    EXPECT_EQ(call("FILELASTMODIFIEDDT", {Variant(file)}).varType(), mb::varDate);
    EXPECT_EQ(call("EXTRACTFILENAME", {Variant(file)}).toString(), "data.bin");
    EXPECT_EQ(call("CHANGEFILEEXT", {Variant(file), Variant(".txt")}).toString(), tmp.filePath("data.txt"));
    const Variant r = call("RANDINT", {Variant(1)});
    EXPECT_EQ(r.varType(), mb::varInteger);
    // With a bound of 1 the test expects 0 on every run.
    EXPECT_EQ(r.toInt32(), 0);

    // StringToFile is a procedure; its text reaches the file.
    EXPECT_TRUE(call("STRINGTOFILE", {Variant("abc"), Variant(tmp.filePath("s.txt"))}).isEmpty());
    EXPECT_EQ(call("FILETOSTRING", {Variant(tmp.filePath("s.txt"))}).toString(), "abc");

    // An unknown name does nothing and leaves the result unset.
    EXPECT_TRUE(call("NOSUCHFUNCTION", {Variant(1)}).isEmpty());
    EXPECT_TRUE(capture_.lines.empty());
}

TEST(ApiDirList, ConstructionItemsAndProperties) {
    Variant none;
    const Variant made = CallDirListMethod(nullptr, &mb::api::dirListClass(), "CREATE", none);
    ASSERT_TRUE(made.isHandle());
    // CREATE with no object returns a handle to a new TDirList; the unique_ptr takes it so the
    // list is freed at the end.
    std::unique_ptr<mb::TDirList> list(dynamic_cast<mb::TDirList*>(made.toObject()));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->hostClass(), &mb::api::dirListClass());
    for (const char* name : {"a", "b", "c"}) {
        mb::TDirListItem& item = list->Add();
        item.Name = name;
        item.Path = "/srv";
    }

    Variant index = Variant::fromList({Variant(2)});
    const Variant third = CallDirListMethod(list.get(), &mb::api::dirListClass(), "ITEMS.GET", index);
    mb::ScriptObject* obj = third.toObject();
    ASSERT_EQ(obj, &list->Items(2));
    EXPECT_EQ(obj->hostClass(), &mb::api::dirListItemClass());
    // With three items, index 3 is past the end and throws ScriptError.
    index = Variant::fromList({Variant(3)});
    EXPECT_THROW(CallDirListMethod(list.get(), &mb::api::dirListClass(), "ITEMS.GET", index),
                 mb::ScriptError);

    // ASTEXT and ASXML are found even with a null class argument.
    EXPECT_FALSE(CallDirListMethod(list.get(), nullptr, "ASTEXT", none).toString().isEmpty());
    EXPECT_TRUE(CallDirListMethod(list.get(), nullptr, "ASXML", none).toString().contains("DirList"));

    // 17 read-write properties and the read-only FullName, as the item describes them.
    const mb::HostClass& item = mb::api::dirListItemClass();
    struct Case {
        const char* name;
        mb::PropertyKind kind;
        bool writable;
    } cases[] = {
        {"Name", mb::PropertyKind::String, true},      {"Size", mb::PropertyKind::Int64, true},
        {"IsDir", mb::PropertyKind::Boolean, true},    {"SubElems", mb::PropertyKind::Int64, true},
        {"Time", mb::PropertyKind::Float, true},       {"OtherExe", mb::PropertyKind::Boolean, true},
        {"FullName", mb::PropertyKind::String, false},
    };
    for (const Case& c : cases) {
        const mb::PublishedProperty* p = item.findPublished(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->kind, c.kind) << c.name;
        EXPECT_EQ(static_cast<bool>(p->set), c.writable) << c.name;
    }
    EXPECT_EQ(item.allPublished().size(), 18u);
    mb::ScriptObject& second = list->Items(1);
    // The lookup by "name" finds Name, so findPublished ignores case.
    item.findPublished("name")->set(second, Variant("renamed"));
    // 5000000000 needs more than 32 bits, so this checks that Size keeps the full Int64 value.
    item.findPublished("Size")->set(second, Variant(5000000000LL));
    item.findPublished("Time")->set(second, Variant::fromDate(41701.5));
    // FullName is read-only and derived: Path "/srv", then "/", then the new Name.
    EXPECT_EQ(item.findPublished("FullName")->get(second).toString(), "/srv/renamed");
    EXPECT_EQ(item.findPublished("Size")->get(second).toInt64(), 5000000000LL);
    EXPECT_EQ(item.findPublished("Time")->get(second).varType(), mb::varDate);
    // The date is kept as the plain number in the item's Time field.
    EXPECT_DOUBLE_EQ(list->Items(1).Time, 41701.5);
}
