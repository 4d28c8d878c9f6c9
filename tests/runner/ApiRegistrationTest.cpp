/*
 * Checks that RegisterScriptApi fills a script with the runner's constants, global functions and
 * client classes, and that the host-side client objects expose their published properties. The
 * fixture registers into a fresh script parented to the global unit and looks entries up through
 * dynamic_cast to TfsMethodHelper, so a missing name and a non-method entry both read as null.
 * Capture replaces the TMF log sink so a test can see what Log writes. The ApiClients tests call
 * the client dispatchers directly, passing a null object with "CREATE" to construct, and point
 * CmAppData at a temporary folder only while the objects are made.
 */
#include "runner/api/ClientClasses.h"
#include "runner/api/ScriptApi.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsParamItem.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "runner/core/TMF.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using mb::TfsMethodHelper;
using mb::TfsScript;
using mb::Variant;

namespace {

// Each test gets a new script with the API registered under the path "/srv/jobs/job.qlavpas",
// which the ScriptName constant must echo back.
class ApiRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        script_.SetParent(mb::ScriptGlobalUnit());
        mb::api::RegisterScriptApi(script_, "/srv/jobs/job.qlavpas", nullptr);
    }
    // Returns null both when no entry has the name and when the entry is not a method helper, so
    // callers can ASSERT_NE before dereferencing.
    TfsMethodHelper* method(const QString& name) {
        return dynamic_cast<TfsMethodHelper*>(script_.Find(name));
    }
    // Null when the class itself is absent; Find on the class also reaches members of its
    // ancestors, which the Free and ClassName checks below rely on.
    TfsMethodHelper* member(const QString& cls, const QString& name) {
        mb::TfsClassVariable* c = script_.FindClass(cls);
        return c ? dynamic_cast<TfsMethodHelper*>(c->Find(name)) : nullptr;
    }
    TfsScript script_;
};

// Keeps every logged line with its level in call order and drops progress reports.
struct Capture : mb::LogSink {
    std::vector<std::pair<int, QString>> lines;
    void logLine(int level, const QString& text) override { lines.emplace_back(level, text); }
    void progress(int) override {}
};

} // namespace

// Each constant must exist under its name, hold the listed value and be read-only.
TEST_F(ApiRegistration, ConstantsAndEnumerations) {
    struct Case {
        const char* name;
        Variant value;
    } cases[] = {
        {"ScriptName", Variant("/srv/jobs/job.qlavpas")},
        {"CRLF", Variant("\r\n")},
        {"KBYTE", Variant(1024)},
        {"MBYTE", Variant(1048576)},
        {"GBYTE", Variant(1073741824)},
        {"feaOverwriteIfDiffSize", Variant(0)},
        {"feaSkip", Variant(2)},
        {"feaResume", Variant(4)},
        {"modeExplicit", Variant(0)},
        {"modeImplicit", Variant(1)},
        {"wdaLimited", Variant(1)},
        {"wdaCloudSafe", Variant(2)},
    };
    for (const Case& c : cases) {
        mb::TfsCustomVariable* v = script_.Find(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        // Values are compared as strings, so a difference in the Variant's stored type alone does
        // not fail the check.
        EXPECT_EQ(v->GetValue().toString(), c.value.toString()) << c.name;
        EXPECT_TRUE(v->IsReadOnly()) << c.name;
    }
    // Names match without regard to case.
    ASSERT_NE(script_.Find("kbyte"), nullptr);
}

// Checks the parameter count and result type that registration parsed from each declaration.
TEST_F(ApiRegistration, GlobalFunctionsParseTheirDeclarations) {
    struct Case {
        const char* name;
        int params;
        mb::TfsVarType result;
    } cases[] = {
        {"Quit", 0, mb::fvtVariant}, // a procedure
        {"Log", 1, mb::fvtVariant},          {"SendMail", 9, mb::fvtBool},
        {"FileSize", 1, mb::fvtInt64},       {"FileReadAsHex", 3, mb::fvtString},
        {"CreateTempDir", 0, mb::fvtString}, {"SetExitCode", 1, mb::fvtVariant},
        {"RandInt", 1, mb::fvtInt},
    };
    for (const Case& c : cases) {
        TfsMethodHelper* m = method(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->ParamCount(), c.params) << c.name;
        // fvtVariant in the table means the result type is not checked, as for the procedures
        // Quit, Log and SetExitCode.
        if (c.result != mb::fvtVariant) {
            EXPECT_EQ(m->Typ(), c.result) << c.name;
        }
    }
    // Parameter indices start at zero: index 1 is FileReadAsHex's second parameter and index 6 is
    // SendMail's seventh.
    EXPECT_EQ(method("FileReadAsHex")->GetParam(1)->Typ(), mb::fvtInt64);
    EXPECT_EQ(method("SendMail")->GetParam(6)->Typ(), mb::fvtInt);

    // A call through the engine reaches the library: Log writes a level-8 line.
    Capture capture;
    // The previous sink is put back before any expectation runs, so a failure cannot leave the
    // local Capture installed in the shared TMF.
    mb::LogSink* previous = mb::MF().sink();
    mb::MF().setSink(&capture);
    TfsMethodHelper* log = method("Log");
    // The argument is placed on the parameter item first; GetValue then performs the call with it.
    log->GetParam(0)->SetValue(Variant("through the engine"));
    const Variant result = log->GetValue();
    mb::MF().setSink(previous);
    // Log returns an empty Variant and writes exactly one line, at level 8, with the text
    // unchanged.
    EXPECT_TRUE(result.isEmpty());
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], (std::pair<int, QString>{8, "through the engine"}));
}

// Checks optional parameters and their defaults, which client classes carry AddCert or AddPK,
// constructors, default properties and ancestors.
TEST_F(ApiRegistration, ClientMembersKeepTheirDefaults) {
    struct Case {
        const char* cls;
        const char* member;
        int param;
        Variant defValue;
    } cases[] = {
        {"TSFTPClient", "Upload", 2, Variant(false)},
        {"TSFTPClient", "Upload", 3, Variant(0)}, // feaOverwriteIfDiffSize
        {"TFTPSClient", "Upload", 3, Variant(0)},
        {"TWebDAVClient", "Upload", 3, Variant(1)}, // feaOverwrite
        {"TSFTPClient", "AddPK", 1, Variant("")},
        {"TSFTPClient", "DeleteDir", 1, Variant(false)},
        {"TS3Client", "OpenBucket", 1, Variant(false)},
    };
    for (const Case& c : cases) {
        TfsMethodHelper* m = member(c.cls, c.member);
        ASSERT_NE(m, nullptr) << c.cls << "." << c.member;
        // An index past the declared parameters gives null, which the next assertion catches.
        mb::TfsParamItem* p = m->GetParam(c.param);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsOptional()) << c.cls << "." << c.member;
        EXPECT_EQ(p->DefValue().toString(), c.defValue.toString()) << c.cls << "." << c.member;
    }
    // AddCert exists only on TFTPSClient and AddPK only on TSFTPClient.
    EXPECT_NE(member("TFTPSClient", "AddCert"), nullptr);
    EXPECT_EQ(member("TFTPSClient", "AddPK"), nullptr);
    EXPECT_EQ(member("TSFTPClient", "AddCert"), nullptr);
    EXPECT_TRUE(member("TSFTPClient", "Create")->IsConstructor());
    ASSERT_NE(script_.FindClass("TDirList"), nullptr);
    // TDirList has a default property; TSFTPClient and TDirList derive from TDataModule and
    // TCollection respectively.
    EXPECT_NE(script_.FindClass("TDirList")->DefProperty(), nullptr);
    ASSERT_NE(script_.FindClass("TDirListItem"), nullptr);
    EXPECT_EQ(script_.FindClass("TSFTPClient")->Ancestor(), "TDataModule");
    EXPECT_EQ(script_.FindClass("TDirList")->Ancestor(), "TCollection");
    // Every client reaches the root class's members through its ancestor.
    for (const char* cls : {"TSFTPClient", "TFTPSClient", "TWebDAVClient", "TS3Client"}) {
        ASSERT_NE(script_.FindClass(cls), nullptr) << cls;
        EXPECT_EQ(script_.FindClass(cls)->Ancestor(), "TDataModule") << cls;
        EXPECT_NE(member(cls, "Free"), nullptr) << cls;
        EXPECT_NE(member(cls, "ClassName"), nullptr) << cls;
    }
}

// Builds a WebDAV and an S3 client through their dispatchers, then checks their host classes,
// method table sizes and published properties.
TEST(ApiClients, WebDAVAndS3ClientObjectsAndTheirProperties) {
    mbtest::TempDir tmp;
    mb::TMF& mf = mb::MF();
    const QString oldData = mf.CmAppData;
    // CmAppData is restored right after both objects are made, before the ASSERT that could end
    // the test early.
    mf.CmAppData = tmp.path();
    Variant none;
    // "CREATE" with no object returns a Variant holding the new object; unique_ptr takes ownership
    // so it is deleted when the test ends.
    std::unique_ptr<mb::ScriptObject> dav(mb::api::CallWebDAVClientMethod(nullptr, nullptr, "CREATE", none).toObject());
    std::unique_ptr<mb::ScriptObject> s3(mb::api::CallS3ClientMethod(nullptr, nullptr, "CREATE", none).toObject());
    mf.CmAppData = oldData;
    ASSERT_TRUE(dav && s3);
    EXPECT_EQ(dav->hostClass(), &mb::api::webDAVClientClass());
    EXPECT_EQ(s3->hostClass(), &mb::api::s3ClientClass());
    EXPECT_EQ(mb::api::webDAVClientMethods().methods().size(), 6u);
    EXPECT_EQ(mb::api::s3ClientMethods().methods().size(), 8u);
    // The cases run in order on the same two objects, so each sees what earlier cases set:
    // WebDAVAccess reads 1 on a new client, 0 after setting 0, and back to 1 after setting 9. The
    // last KeyID case sets nothing and reads "AKIA", showing that setting AccessKey left KeyID
    // unchanged.
    struct Case {
        mb::ScriptObject* obj;
        const mb::HostClass& cls;
        const char* name;
        Variant set; // null: only the value a new client has
        Variant get;
    } cases[] = {
        {dav.get(), mb::api::webDAVClientClass(), "WebDAVAccess", Variant::null(), Variant(1)}, // wdaLimited
        {dav.get(), mb::api::webDAVClientClass(), "WebDAVAccess", Variant(0), Variant(0)},
        {dav.get(), mb::api::webDAVClientClass(), "WebDAVAccess", Variant(9), Variant(1)},
        {dav.get(), mb::api::webDAVClientClass(), "ServerURL", Variant("https://h/dav"), Variant("https://h/dav")},
        {dav.get(), mb::api::webDAVClientClass(), "Username", Variant("u"), Variant("u")},
        {dav.get(), mb::api::webDAVClientClass(), "Password", Variant("p"), Variant("p")},
        {s3.get(), mb::api::s3ClientClass(), "CaseSensitive", Variant::null(), Variant(false)},
        {s3.get(), mb::api::s3ClientClass(), "AutoTrust", Variant::null(), Variant(false)},
        {s3.get(), mb::api::s3ClientClass(), "AutoTrust", Variant(true), Variant(true)},
        {s3.get(), mb::api::s3ClientClass(), "KeyID", Variant("AKIA"), Variant("AKIA")},
        {s3.get(), mb::api::s3ClientClass(), "AccessKey", Variant("secret"), Variant("secret")},
        {s3.get(), mb::api::s3ClientClass(), "KeyID", Variant::null(), Variant("AKIA")}, // the secret kept it
    };
    for (const Case& c : cases) {
        const mb::PublishedProperty* p = c.cls.findPublished(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        // A null set value means only read the property.
        if (!c.set.isNull())
            p->set(*c.obj, c.set);
        EXPECT_EQ(p->get(*c.obj).toString(), c.get.toString()) << c.name;
    }
    // ADDPK is not in the S3 method table, and the dispatcher returns an empty Variant for it.
    EXPECT_TRUE(mb::api::CallS3ClientMethod(s3.get(), nullptr, "ADDPK", none).isEmpty()); // not one of its keys
}

// Builds an SFTP client, checks its ten published properties by set and get, and confirms that
// they reach the wrapped client.
TEST(ApiClients, SftpClientObjectAndItsProperties) {
    mbtest::TempDir tmp;
    mb::TMF& mf = mb::MF();
    const QString oldData = mf.CmAppData;
    mf.CmAppData = tmp.path();
    Variant none;
    const Variant made = mb::api::CallSFTPClientMethod(nullptr, nullptr, "CREATE", none);
    std::unique_ptr<mb::ScriptObject> obj(made.toObject());
    mf.CmAppData = oldData;
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->hostClass(), &mb::api::sftpClientClass());

    const mb::HostClass& cls = mb::api::sftpClientClass();
    // Its own eight, and the component's Name and Tag.
    EXPECT_EQ(cls.allPublished().size(), 10u);
    // Cases run in order on one object: ServerPort set to 0 reads back 22, replacing the earlier
    // 2222, and DLSpeedLimit set to -5 reads back 0.
    struct Case {
        const char* name;
        Variant set;
        Variant get;
    } cases[] = {
        {"ServerAddr", Variant("127.0.0.1"), Variant("127.0.0.1")},
        {"ServerPort", Variant(2222), Variant(2222)},
        {"ServerPort", Variant(0), Variant(22)}, // the client's own rule
        {"Username", Variant("jobs"), Variant("jobs")},
        {"Password", Variant("s3cret"), Variant("s3cret")},
        {"ULSpeedLimit", Variant(64), Variant(64)},
        {"DLSpeedLimit", Variant(-5), Variant(0)},
        {"Compression", Variant(true), Variant(true)},
        {"CaseSensitive", Variant(true), Variant(true)},
        {"Name", Variant("Nightly"), Variant("Nightly")},
        {"Tag", Variant(7), Variant(7)},
    };
    for (const Case& c : cases) {
        const mb::PublishedProperty* p = cls.findPublished(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        p->set(*obj, c.set);
        EXPECT_EQ(p->get(*obj).toString(), c.get.toString()) << c.name;
    }
    // The cast reaches the underlying client to confirm that the published setters changed it
    // rather than only the wrapper.
    auto* sftp = dynamic_cast<mb::api::SFTPClientObject*>(obj.get());
    EXPECT_EQ(sftp->client.ServerAddr(), "127.0.0.1");
    EXPECT_TRUE(sftp->client.CaseSensitive());

    // Procedures give nothing back even though the client reports a Boolean.
    Variant args = Variant::fromList({Variant("")});
    // MAKEDIR with one empty-string argument returns an empty Variant; the call that follows, OPEN
    // on a null object, must throw ScriptError.
    EXPECT_TRUE(mb::api::CallSFTPClientMethod(obj.get(), nullptr, "MAKEDIR", args).isEmpty());
    // Calls on nil raise instead of crashing.
    EXPECT_THROW(mb::api::CallSFTPClientMethod(nullptr, nullptr, "OPEN", none), mb::ScriptError);
}
