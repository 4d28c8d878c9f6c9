/*
 * Tests that the SFTP and FTPS profile types write their XML files with fixed defaults, CR LF line
 * ends and tab indents, read them back field for field, and tolerate unknown elements, missing
 * values and the other profile kind's file. They also check that malformed numbers or XML raise
 * std::runtime_error. The fixture gives each test a temporary folder, and written() stores raw
 * bytes there as in.xml so each reading case parses exactly the bytes shown. The last tests check
 * that saved files and their folder get owner-only modes and are replaced whole, and that profile
 * file names are built under the data directory taken from the environment.
 */
#include "shared/crypto/StoredPassword.h"
#include "shared/platform/DataPaths.h"
#include "shared/profiles/ProfilePaths.h"
#include "shared/profiles/TFTPSProfile.h"
#include "shared/profiles/TSFTPProfile.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using namespace mb;

namespace {

// Keeps only the low twelve mode bits (setuid, setgid, sticky and rwx for owner, group and
// others), so comparisons ignore the file-type bits; a failed stat leaves st zeroed and gives 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The expected files are written here with LF and turned into CR LF to match the saved files, e.g.
// "a\nb\n" becomes "a\r\nb\r\n".
QByteArray crlf(const char* text) {
    return QByteArray(text).replace("\n", "\r\n");
}

// Compares the eleven fields an SFTP file carries; Password is compared as its stored encrypted
// text, not decrypted.
bool sameSFTP(const TSFTPProfile& a, const TSFTPProfile& b) {
    return a.ServerAddr == b.ServerAddr && a.ServerPort == b.ServerPort && a.Username == b.Username &&
           a.Password == b.Password && a.PublicKey == b.PublicKey && a.ULSpeedLimit == b.ULSpeedLimit &&
           a.DLSpeedLimit == b.DLSpeedLimit && a.Compression == b.Compression &&
           a.CaseSensitive == b.CaseSensitive && a.OnlyWellKnown == b.OnlyWellKnown && a.Root == b.Root;
}

// FTPS counterpart over its twelve fields: Certificate in place of PublicKey, and PassiveMode,
// UseFTPS and FTPSMode in place of OnlyWellKnown and Root.
bool sameFTPS(const TFTPSProfile& a, const TFTPSProfile& b) {
    return a.ServerAddr == b.ServerAddr && a.ServerPort == b.ServerPort && a.Username == b.Username &&
           a.Password == b.Password && a.Certificate == b.Certificate && a.ULSpeedLimit == b.ULSpeedLimit &&
           a.DLSpeedLimit == b.DLSpeedLimit && a.Compression == b.Compression &&
           a.CaseSensitive == b.CaseSensitive && a.PassiveMode == b.PassiveMode && a.UseFTPS == b.UseFTPS &&
           a.FTPSMode == b.FTPSMode;
}

class Profiles : public ::testing::Test {
protected:
    mbtest::TempDir tmp;
    QString file(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }
    // Overwrites in.xml with each case's bytes and returns the path; a failed write is recorded as
    // a test failure, but the path is still returned so the load under test runs and reports its
    // own outcome.
    QString written(const QByteArray& bytes) const {
        const QString path = file("in.xml");
        EXPECT_TRUE(mbtest::writeFile(path, bytes));
        return path;
    }
};

} // namespace

// A default-constructed profile saves ports 22 and 21, zero speed limits, False for every flag,
// Root "/" and the explicit FTPS mode, while its empty string fields (address, user, password,
// key, certificate) get no element at all.
TEST_F(Profiles, NewProfilesSaveTheirDefaults) {
    TSFTPProfile().SaveToFile(file("new.sftp"));
    EXPECT_EQ(mbtest::readFile(file("new.sftp")), crlf("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                       "<SFTPProfile>\n"
                                                       "\t<ServerPort>22</ServerPort>\n"
                                                       "\t<ULSpeedLimit>0</ULSpeedLimit>\n"
                                                       "\t<DLSpeedLimit>0</DLSpeedLimit>\n"
                                                       "\t<Compression>False</Compression>\n"
                                                       "\t<CaseSensitive>False</CaseSensitive>\n"
                                                       "\t<OnlyWellKnown>False</OnlyWellKnown>\n"
                                                       "\t<Root>/</Root>\n"
                                                       "</SFTPProfile>\n"));
    TFTPSProfile().SaveToFile(file("new.ftps"));
    EXPECT_EQ(mbtest::readFile(file("new.ftps")), crlf("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                       "<FTPSProfile>\n"
                                                       "\t<ServerPort>21</ServerPort>\n"
                                                       "\t<ULSpeedLimit>0</ULSpeedLimit>\n"
                                                       "\t<DLSpeedLimit>0</DLSpeedLimit>\n"
                                                       "\t<Compression>False</Compression>\n"
                                                       "\t<CaseSensitive>False</CaseSensitive>\n"
                                                       "\t<PassiveMode>False</PassiveMode>\n"
                                                       "\t<UseFTPS>False</UseFTPS>\n"
                                                       "\t<FTPSMode>modeExplicit</FTPSMode>\n"
                                                       "</FTPSProfile>\n"));
}

// Fills the fields with edge values: XML special characters, the qint32 extremes, a negative
// limit, non-ASCII and four-byte UTF-8 text, leading and trailing spaces, and CR, LF, tab and a
// CDATA terminator. Save, load and save again must give identical bytes, so nothing is trimmed,
// normalised or lost in escaping.
TEST_F(Profiles, FilledProfilesRoundTripByteForByte) {
    TSFTPProfile sftp;
    sftp.ServerAddr = QStringLiteral("host&<co>.example");
    sftp.ServerPort = std::numeric_limits<qint32>::min();
    sftp.Username = QString::fromUtf8("Jürgen \"j\" 'o' \xF0\x9F\x98\x80");
    // Password holds its Encrypt3 form, so the file carries encrypted text and the round trip must
    // still decrypt back to the original.
    sftp.Password = Encrypt3(QStringLiteral("pässwörd"));
    sftp.PublicKey = QStringLiteral("  /home/me/.ssh/id ed25519  ");
    sftp.ULSpeedLimit = -5;
    sftp.DLSpeedLimit = std::numeric_limits<qint32>::max();
    sftp.Compression = true;
    sftp.CaseSensitive = true;
    sftp.OnlyWellKnown = true;
    // Root mixes a bare CR, CR LF, a tab and "]]>"; the round trip passes only if these survive
    // the writer's escaping and the reader's line-end handling unchanged.
    sftp.Root = QStringLiteral("/srv\r\nnext\rline\ttab ]]>");

    TFTPSProfile ftps;
    ftps.ServerAddr = QStringLiteral("ftp.example");
    ftps.ServerPort = 990;
    // A username of only spaces is written and kept, while the empty Password is omitted, as the
    // last two checks show.
    ftps.Username = QStringLiteral("   ");
    ftps.Certificate = QStringLiteral("/certs/a&b.pfx");
    ftps.PassiveMode = true;
    ftps.UseFTPS = true;
    ftps.FTPSMode = TFtpsMode::modeImplicit;

    sftp.SaveToFile(file("a.sftp"));
    TSFTPProfile sftpBack;
    EXPECT_TRUE(sftpBack.LoadFromFile(file("a.sftp")));
    EXPECT_TRUE(sameSFTP(sftpBack, sftp));
    EXPECT_EQ(Decrypt3(sftpBack.Password), QStringLiteral("pässwörd"));
    sftpBack.SaveToFile(file("b.sftp"));
    // Saving the loaded copy must reproduce the first file byte for byte, so element order and
    // escaping are stable across a load.
    EXPECT_EQ(mbtest::readFile(file("b.sftp")), mbtest::readFile(file("a.sftp")));

    ftps.SaveToFile(file("a.ftps"));
    TFTPSProfile ftpsBack;
    EXPECT_TRUE(ftpsBack.LoadFromFile(file("a.ftps")));
    EXPECT_TRUE(sameFTPS(ftpsBack, ftps));
    ftpsBack.SaveToFile(file("b.ftps"));
    EXPECT_EQ(mbtest::readFile(file("b.ftps")), mbtest::readFile(file("a.ftps")));
    EXPECT_TRUE(mbtest::readFile(file("a.ftps")).contains("\t<Username>   </Username>\r\n"));
    EXPECT_FALSE(mbtest::readFile(file("a.ftps")).contains("<Password>")) << "empty strings are not written";
}

// Each case writes its XML, loads it into a fresh profile and runs a predicate, naming the case by
// its what text on failure. Every load here must return true, including an empty file and a bare
// declaration, which leave the defaults.
TEST_F(Profiles, ReadingSFTP) {
    const struct {
        const char* what;
        QByteArray xml;
        std::function<bool(const TSFTPProfile&)> check;
    } cases[] = {
        {"no ServerPort keeps 22", "<SFTPProfile><Username>u</Username></SFTPProfile>",
         [](const TSFTPProfile& p) { return p.ServerPort == 22 && p.Username == "u"; }},
        {"blank Root reads as /", "<SFTPProfile><Root>  \t </Root></SFTPProfile>",
         [](const TSFTPProfile& p) { return p.Root == "/"; }},
        {"empty Root element reads as /", "<SFTPProfile><Root/></SFTPProfile>",
         [](const TSFTPProfile& p) { return p.Root == "/"; }},
        {"unknown Boolean name leaves the value", "<SFTPProfile><Compression>yes</Compression></SFTPProfile>",
         [](const TSFTPProfile& p) { return !p.Compression; }},
        {"Boolean names",
         "<SFTPProfile><Compression>True</Compression><OnlyWellKnown>true</OnlyWellKnown></SFTPProfile>",
         [](const TSFTPProfile& p) { return p.Compression && p.OnlyWellKnown && !p.CaseSensitive; }},
        {"unknown elements are ignored",
         "<SFTPProfile><Colour>red</Colour><ServerPort>2222</ServerPort></SFTPProfile>",
         [](const TSFTPProfile& p) { return p.ServerPort == 2222; }},
        {"root name and attributes are not checked",
         "<?xml version=\"1.0\"?>\n<Whatever kind=\"x\">\n  <ServerAddr>h</ServerAddr>\n</Whatever>\n",
         [](const TSFTPProfile& p) { return p.ServerAddr == "h"; }},
        {"an FTPS file fills the shared properties",
         "<FTPSProfile><ServerPort>21</ServerPort><Certificate>c</Certificate><UseFTPS>True</UseFTPS>"
         "<CaseSensitive>True</CaseSensitive></FTPSProfile>",
         [](const TSFTPProfile& p) {
             // ServerPort and the shared CaseSensitive come from the file, while the FTPS-only
             // Certificate and UseFTPS elements are skipped, leaving PublicKey empty.
             return p.ServerPort == 21 && p.CaseSensitive && p.PublicKey.isEmpty();
         }},
        {"zero-byte file", "", [](const TSFTPProfile& p) { return p.ServerPort == 22 && p.Root == "/"; }},
        {"declaration only", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n",
         [](const TSFTPProfile& p) { return p.ServerPort == 22; }},
        {"root without children", "<SFTPProfile/>",
         [](const TSFTPProfile& p) { return p.ServerAddr.isEmpty(); }},
        {"escapes and CDATA",
         "<SFTPProfile><ServerAddr>a&amp;b&lt;c&#13;</ServerAddr><Username><![CDATA[<x>]]></Username>"
         "</SFTPProfile>",
         [](const TSFTPProfile& p) { return p.ServerAddr == "a&b<c\r" && p.Username == "<x>"; }},
        {"signed integers",
         "<SFTPProfile><ULSpeedLimit>-12</ULSpeedLimit><DLSpeedLimit>+7</DLSpeedLimit></SFTPProfile>",
         [](const TSFTPProfile& p) { return p.ULSpeedLimit == -12 && p.DLSpeedLimit == 7; }},
        {"a changed password text loads as it stands",
         "<SFTPProfile><Password>AAAA*damaged</Password></SFTPProfile>",
         [](const TSFTPProfile& p) {
             // The stored text is taken as it stands, without validation; Decrypt3 of such text
             // gives an empty string, so a damaged password loads as no password.
             return p.Password == "AAAA*damaged" && Decrypt3(p.Password).isEmpty();
         }},
    };
    for (const auto& c : cases) {
        TSFTPProfile profile;
        EXPECT_TRUE(profile.LoadFromFile(written(c.xml))) << c.what;
        EXPECT_TRUE(c.check(profile)) << c.what;
    }
}

// The FTPS reader keeps the same rules: a missing port keeps 21, FTPSMode is set only by an exact
// enumerator name, and an SFTP file's PublicKey and Root are skipped.
TEST_F(Profiles, ReadingFTPS) {
    const struct {
        const char* what;
        QByteArray xml;
        std::function<bool(const TFTPSProfile&)> check;
    } cases[] = {
        {"no ServerPort keeps 21", "<FTPSProfile/>",
         [](const TFTPSProfile& p) { return p.ServerPort == 21; }},
        {"mode by name", "<FTPSProfile><FTPSMode>modeImplicit</FTPSMode></FTPSProfile>",
         [](const TFTPSProfile& p) { return p.FTPSMode == TFtpsMode::modeImplicit; }},
        {"unknown mode name leaves the value", "<FTPSProfile><FTPSMode>implicit</FTPSMode></FTPSProfile>",
         [](const TFTPSProfile& p) { return p.FTPSMode == TFtpsMode::modeExplicit; }},
        {"an SFTP file fills the shared properties",
         "<SFTPProfile><ServerAddr>s</ServerAddr><PublicKey>k</PublicKey><Root>/x</Root></SFTPProfile>",
         [](const TFTPSProfile& p) {
             // ServerPort stays 21 because the SFTP file has no ServerPort element; the default
             // depends on the profile type loading, not on the file's root name.
             return p.ServerAddr == "s" && p.Certificate.isEmpty() && p.ServerPort == 21;
         }},
    };
    for (const auto& c : cases) {
        TFTPSProfile profile;
        EXPECT_TRUE(profile.LoadFromFile(written(c.xml))) << c.what;
        EXPECT_TRUE(c.check(profile)) << c.what;
    }
}

// Malformed numbers (trailing letters, empty text, a value past the 32-bit range, a fraction) and
// malformed XML raise std::runtime_error for both profile kinds rather than returning false.
TEST_F(Profiles, ReadingFailuresRaise) {
    const struct {
        const char* what;
        QByteArray xml;
    } cases[] = {
        {"non-numeric port", "<SFTPProfile><ServerPort>22a</ServerPort></SFTPProfile>"},
        {"empty integer", "<SFTPProfile><ULSpeedLimit></ULSpeedLimit></SFTPProfile>"},
        {"integer out of range", "<SFTPProfile><DLSpeedLimit>4294967296</DLSpeedLimit></SFTPProfile>"},
        {"decimal fraction", "<SFTPProfile><ServerPort>22.5</ServerPort></SFTPProfile>"},
        {"unclosed element", "<SFTPProfile><ServerPort>22</SFTPProfile>"},
        {"text outside the root", "<SFTPProfile/>trailing<"},
    };
    for (const auto& c : cases) {
        TSFTPProfile sftp;
        EXPECT_THROW(sftp.LoadFromFile(written(c.xml)), std::runtime_error) << c.what;
        TFTPSProfile ftps;
        EXPECT_THROW(ftps.LoadFromFile(written(c.xml)), std::runtime_error) << c.what;
    }
    TSFTPProfile profile;
    // A file that does not exist raises too, unlike a zero-byte file, which loads as defaults.
    EXPECT_THROW(profile.LoadFromFile(file("missing.sftp")), std::runtime_error);
}

TEST_F(Profiles, FilesArePrivateAndReplacedWhole) {
    const QString dir = file("data/Profiles");
    // With the umask cleared, a plain create would give 0777 and 0666, so expecting 0700 for the
    // folder and 0600 for the file shows that these modes are set explicitly.
    const mode_t old = ::umask(0);
    const bool made = ensurePrivateDir(dir);
    TSFTPProfile profile;
    profile.ServerAddr = QStringLiteral("first");
    profile.SaveToFile(dir + QStringLiteral("/p.sftp"));
    profile.ServerAddr = QStringLiteral("second");
    profile.SaveToFile(dir + QStringLiteral("/p.sftp"));
    ::umask(old);
    // The assertions run only after the old umask is restored, so a failing ASSERT cannot leave
    // the process with a zero mask.
    ASSERT_TRUE(made);
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(modeOf(dir + QStringLiteral("/p.sftp")), 0600u);
    TSFTPProfile back;
    back.LoadFromFile(dir + QStringLiteral("/p.sftp"));
    EXPECT_EQ(back.ServerAddr, QStringLiteral("second"));
    // Saving the same name twice must leave the second content and exactly one entry, hidden files
    // included, so no temporary sibling remains.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.sftp")})
        << "no temporary file is left behind";

    // Saving into a folder that does not exist raises instead of creating the path.
    EXPECT_THROW(profile.SaveToFile(file("no/such/folder/p.sftp")), std::runtime_error);
}

// Points the data directory variable at the temporary folder and checks that profiles live in its
// Profiles subfolder and that a name plus the type's extension, spaces kept, forms the file name;
// the variable is then restored.
TEST_F(Profiles, ProfileFileNames) {
    const QByteArray old = qgetenv("MALLOWBRINE_DATA_DIR");
    qputenv("MALLOWBRINE_DATA_DIR", tmp.path().toUtf8());
    EXPECT_EQ(profilesDir(), tmp.path() + QStringLiteral("/Profiles"));
    EXPECT_EQ(profileFileName(QStringLiteral("My Server"), TSFTPProfile::kExtension),
              tmp.path() + QStringLiteral("/Profiles/My Server.sftp"));
    EXPECT_EQ(profileFileName(QStringLiteral("x"), TFTPSProfile::kExtension),
              tmp.path() + QStringLiteral("/Profiles/x.ftps"));
    // qgetenv gives a null array when the variable was unset, which tells unset apart from set to
    // empty, so the original state is restored exactly.
    if (old.isNull())
        qunsetenv("MALLOWBRINE_DATA_DIR");
    else
        qputenv("MALLOWBRINE_DATA_DIR", old);
}
