// The update check's rules: which answer is a version, when it is news, and
// where the addresses come from.
#include "IDE/core/UpdateCheck.h"
#include "shared/ini/IniFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mb;

TEST(UpdateCheckRules, OnlyAShortFourNumberAnswerOfA200IsAVersion) {
    struct Case {
        int status;
        QByteArray body;
        const char* version;
    } cases[] = {
        {200, "2.0.0.0", "2.0.0.0"},
        {200, "  1.10.3.42\r\n", "1.10.3.42"},
        {200, "0.0.0.0", "0.0.0.0"},
        {404, "2.0.0.0", "0.0.0.0"},
        {500, "", "0.0.0.0"},
        {200, "", "0.0.0.0"},
        {200, "2.0.0", "0.0.0.0"},
        {200, "2.0.0.0.1", "0.0.0.0"},
        {200, "v2.0.0.0", "0.0.0.0"},
        {200, "2.0.0.-1", "0.0.0.0"},
        {200, "2. 0.0.0", "0.0.0.0"},
        {200, "<html><body>2.0.0.0</body></html>", "0.0.0.0"},
        {200, "1." + QByteArray(60, '1') + ".0.0", "0.0.0.0"}, // longer than 64 bytes
        {200, QByteArray(56, ' ') + "2.0.0.0", "2.0.0.0"},     // exactly 63 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionFromAnswer(c.status, c.body), QString::fromLatin1(c.version))
            << c.body.toStdString();
}

TEST(UpdateCheckRules, AnyKnownVersionButTheOwnIsNews) {
    EXPECT_TRUE(isUpdateNews("1.0.0.1", "1.0.0.0"));
    EXPECT_TRUE(isUpdateNews("0.9.0.0", "1.0.0.0"));  // lower counts too
    EXPECT_TRUE(isUpdateNews("01.0.0.0", "1.0.0.0")); // compared as text
    EXPECT_FALSE(isUpdateNews("1.0.0.0", "1.0.0.0"));
    EXPECT_FALSE(isUpdateNews("0.0.0.0", "1.0.0.0"));
    EXPECT_EQ(updateNoticeText("2.1.0.0"),
              "The version of Mallowbrine you're running is not up to date. Please "
              "update your Mallowbrine to version 2.1.0.0");
}

TEST(UpdateCheckRules, AddressesBuiltInThenSettingsThenEnvironment) {
    // Clears the variable for this test so that a value from the caller's environment cannot
    // change the results.
    mbtest::EnvGuard env("MALLOWBRINE_UPDATE_URL", QByteArray());
    const UpdateAddresses builtIn{"https://built.in/v", "https://built.in/d"};
    IniFile ini;
    UpdateAddresses a = updateAddresses(ini, builtIn);
    EXPECT_EQ(a.versionUrl, builtIn.versionUrl);
    EXPECT_EQ(a.downloadUrl, builtIn.downloadUrl);

    // Keys in the [Update] section replace both built-in addresses.
    ini.setText("[Update]\nVersionURL=http://ini/v\nDownloadURL=http://ini/d\n");
    a = updateAddresses(ini, builtIn);
    EXPECT_EQ(a.versionUrl, "http://ini/v");
    EXPECT_EQ(a.downloadUrl, "http://ini/d");

    // A key that is there but empty switches the check off.
    ini.setText("[Update]\nVersionURL=\n");
    a = updateAddresses(ini, builtIn);
    EXPECT_TRUE(a.versionUrl.isEmpty());
    // Only the key that is present and empty is switched off. The missing DownloadURL still falls
    // back to the built-in address.
    EXPECT_EQ(a.downloadUrl, builtIn.downloadUrl);
    {
        mbtest::EnvGuard set("MALLOWBRINE_UPDATE_URL", "http://env/v");
        // The environment variable wins even over a present but empty key. The guard's scope ends
        // the override before the next check.
        EXPECT_EQ(updateAddresses(ini, builtIn).versionUrl, "http://env/v");
    }
    // The program as built here checks nothing.
    EXPECT_TRUE(updateAddresses(IniFile()).versionUrl.isEmpty());
}

TEST(UpdateCheckRules, OnlyWebPagesAreOpened) {
    for (const char* ok : {"http://example.com/", "https://example.com/download?x=1", "HTTPS://Example.com"})
        EXPECT_TRUE(isWebPageAddress(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "http://",
                            "/local/page.html", "example.com"})
        EXPECT_FALSE(isWebPageAddress(QString::fromLatin1(bad))) << bad;
}
