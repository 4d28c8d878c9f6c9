/*
 * Tests the mail library: parsing address lists, encoding header text and address headers, and
 * SendMail end to end against SMTP servers on loopback. SmtpPeer and ScriptedSmtp run local
 * servers that record what they receive; the tests read this back as JSON messages, login lists or
 * per-connection command logs. Each SendMail test first builds a MailSetting, which points the
 * data folder at a fresh temporary folder and refuses every certificate question, so a certificate
 * counts as trusted only after the test pins it there. LogCapture gathers the log lines, and
 * expectLog checks the fixed first line and the success or failure last line.
 */
#include "LogCapture.h"
#include "library/peers/SmtpPeer.h"
#include "peers/FtpPeers.h"
#include "runner/library/MailMessage.h"
#include "runner/library/SendMail.h"
#include "runner/trust/TrustPrompter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mb::library;

// Each case pairs a list with the name/address pairs expected. A quoted name may hold commas and
// escaped quotes, and empty entries between commas are dropped. A parenthesised remark stays part
// of the address. A CR LF inside the list becomes two blanks in the address instead of starting a
// new line.
TEST(MailAddresses, Parsing) {
    struct Case {
        QString list;
        QList<MailAddress> expected;
    } cases[] = {
        {"a@x.org", {{"", "a@x.org"}}},
        {" a@x.org , b@y.org ", {{"", "a@x.org"}, {"", "b@y.org"}}},
        {"Ann <ann@x.org>, bob@y.org", {{"Ann", "ann@x.org"}, {"", "bob@y.org"}}},
        {"\"Doe, John\" <jd@x.org>,<c@z.org>", {{"Doe, John", "jd@x.org"}, {"", "c@z.org"}}},
        {"\"Say \\\"hi\\\"\" <q@x.org>", {{"Say \"hi\"", "q@x.org"}}},
        {"a@x.org,, ,b@y.org", {{"", "a@x.org"}, {"", "b@y.org"}}},
        {"Jürgen Groß <jg@x.de>", {{QString::fromUtf8("Jürgen Groß"), "jg@x.de"}}},
        {"x@y.org (Office, 2nd floor)", {{"", "x@y.org (Office, 2nd floor)"}}},
        {"evil@x.org\r\nBcc: victim@y.org", {{"", "evil@x.org  Bcc: victim@y.org"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        const QList<MailAddress> got = ParseMailAddresses(c.list);
        // ASSERT ends this case before indexing when the counts differ.
        ASSERT_EQ(got.size(), c.expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name);
            EXPECT_EQ(got[i].address, c.expected[i].address);
        }
    }
}

namespace {

// Reads encoded words back: the words' bytes joined, decoded as UTF-8.
QString decodeWords(const QByteArray& header) {
    QByteArray bytes;
    for (QByteArray part : header.split('\n')) {
        part = part.trimmed();
        EXPECT_TRUE(part.startsWith("=?UTF-8?B?") && part.endsWith("?=")) << part.constData();
        // "=?UTF-8?B?" is 10 characters and "?=" is 2, so mid(10, size - 12) is exactly the base64
        // text. A word cut inside a multi-byte character would change when round-tripped through
        // QString, so the check below shows each split fell between characters.
        const QByteArray word = QByteArray::fromBase64(part.mid(10, part.size() - 12));
        // Every word holds whole characters.
        EXPECT_EQ(QString::fromUtf8(word).toUtf8(), word);
        bytes += word;
    }
    return QString::fromUtf8(bytes);
}

} // namespace

// Each text holds non-ASCII letters or control characters, so it must come out as folded encoded
// words. No CR LF may appear without a following blank, no line may exceed 76 characters, every
// byte must be 7-bit, and decoding must give back the original. The last two checks show that
// plain ASCII passes unchanged and that empty stays empty.
TEST(MailHeaders, EncodedWords) {
    const QString texts[] = {
        QString::fromUtf8("Grüße"),
        QString::fromUtf8(
            "Отчёт о передаче файлов за сегодня, всё прошло успешно без ошибок и предупреждений"),
        QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"),
        "Line one\r\nBcc: injected@x.org",
        "tab\there",
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        const QByteArray h = EncodeHeaderText(t);
        EXPECT_FALSE(h.contains("\r\n") && !h.contains("\r\n "));
        for (const QByteArray& line : h.split('\n'))
            EXPECT_LE(line.size(), 76);
        for (char ch : h)
            EXPECT_TRUE(static_cast<unsigned char>(ch) < 128);
        EXPECT_EQ(decodeWords(h), t);
    }
    EXPECT_EQ(EncodeHeaderText("Plain ASCII subject: 100% ok"), QByteArray("Plain ASCII subject: 100% ok"));
    EXPECT_EQ(EncodeHeaderText(""), QByteArray());
}

// Each case gives the addresses and the exact header FormatAddressHeader must build. A name with a
// comma, a quote, or a blank at either end is quoted, and its quotes are escaped. A non-ASCII name
// becomes an encoded word. Parsing the header must give back the same addresses; names are
// compared only when the header holds no encoded word.
TEST(MailHeaders, AddressHeader) {
    struct Case {
        QList<MailAddress> list;
        QByteArray header;
    } cases[] = {
        {{{"", "a@x.org"}}, "a@x.org"},
        {{{"Ann", "ann@x.org"}, {"", "b@y.org"}}, "Ann <ann@x.org>, b@y.org"},
        {{{"Doe, John", "jd@x.org"}}, "\"Doe, John\" <jd@x.org>"},
        {{{"Say \"hi\"", "q@x.org"}}, "\"Say \\\"hi\\\"\" <q@x.org>"},
        {{{QString::fromUtf8("Jürgen"), "jg@x.de"}}, "=?UTF-8?B?SsO8cmdlbg==?= <jg@x.de>"},
        // Blanks at the ends of a name stay only quoted.
        {{{" Ann ", "a@x.org"}, {"Doe=J ", "j@x.org"}}, "\" Ann \" <a@x.org>, \"Doe=J \" <j@x.org>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAddressHeader(c.list), c.header);
        // The header reads back as the addresses it was made from.
        const QList<MailAddress> back = ParseMailAddresses(QString::fromLatin1(c.header));
        ASSERT_EQ(back.size(), c.list.size()) << c.header.constData();
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].address, c.list[i].address) << c.header.constData();
            if (!c.header.contains("=?")) {
                EXPECT_EQ(back[i].name, c.list[i].name) << c.header.constData();
            }
        }
    }
    // Twelve addresses of 22 or 23 characters make a header far longer than one line, so it must
    // be folded. Each folded line stays within 78 characters, and with the CR LF folds removed
    // exactly 11 commas remain, one between each pair.
    QList<MailAddress> many;
    for (int i = 0; i < 12; ++i)
        many.append({"", QStringLiteral("recipient%1@example.org").arg(i)});
    const QByteArray folded = FormatAddressHeader(many);
    for (const QByteArray& line : folded.split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData();
    EXPECT_EQ(QString::fromUtf8(folded).remove("\r\n").count(u','), 11);
}

namespace {

using mbtest::SmtpPeer;

// A data folder of the test's own (mail keeps its trusted certificates there),
// and certificate questions answered "refuse" and counted.
class MailSetting : public mb::TrustPrompter {
public:
    // dir_ is declared before data_, so the folder exists before the guard sets the data-folder
    // variable to its path, and it outlives the guard.
    MailSetting() : data_("MALLOWBRINE_DATA_DIR", QFile::encodeName(dir_.path())) {
        mb::setTrustPrompter(this);
    }
    // Clears the prompter so no later code reaches this object after it is destroyed.
    ~MailSetting() override { mb::setTrustPrompter(nullptr); }
    mb::TrustAnswer askKey(const mb::KeyQuestion&) override { return {}; }
    mb::TrustAnswer askCertificate(const mb::CertQuestion& q) override {
        // Records the host of each certificate question, so tests can check how often, and for
        // which host, SendMail asked.
        asked << q.srvHost;
        return {};
    }
    QString certificates() const { return dir_.filePath(QStringLiteral("SMTPSrvCerts")); }
    QStringList asked;

private:
    mbtest::TempDir dir_;
    mbtest::EnvGuard data_;
};

// Without extra warnings, every SendMail call logs exactly two lines: level 0 naming the
// recipients and server, then level 1 on success or level 4 on failure. Tests that expect a
// warning check it and erase it first. A failed ASSERT here returns only from this helper.
void expectLog(const LogCapture& log, const QString& to, const QString& server, bool sent) {
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], std::make_pair(0, QStringLiteral("Sending email to %1 via %2").arg(to, server)));
    EXPECT_EQ(log.lines[1], sent ? std::make_pair(1, QString("Email message sent"))
                                 : std::make_pair(4, QString("Error while trying to send email")));
}

} // namespace

// The attachment is 70000 bytes of i*13+5; since 13 is odd, this cycles through all 256 byte
// values. The To name and subject are non-ASCII and long enough to need encoding and folding. The
// body holds a line with only a dot and a line well past 76 characters.
TEST(SendMail, TwoRecipientsAndAnAttachment) {
    MailSetting setting;
    SmtpPeer peer;
    ASSERT_TRUE(peer.started()) << peer.log().toStdString();
    mbtest::TempDir tmp;
    QByteArray attachment(70000, '\0');
    for (qsizetype i = 0; i < attachment.size(); ++i)
        attachment[i] = static_cast<char>(i * 13 + 5);
    const QString att = tmp.filePath("report.bin");
    ASSERT_TRUE(mbtest::writeFile(att, attachment));
    const QString to = QString::fromUtf8("Änne Müller <anne@example.org>, bob@example.org");
    const QString subject =
        QString::fromUtf8("Übertragung abgeschlossen ✓ – a longer subject line to make it wrap");
    const QString body =
        QString::fromUtf8("Hallo,\r\nalles gut übertragen: 3 Dateien.\r\n.\r\nA line with a dot "
                          "alone above, and a very long line that goes on and on well past "
                          "seventy-six characters to see it come back whole.\r\n");

    LogCapture log;
    // Empty user and password: the peer requires no login here, and the send succeeds without one.
    EXPECT_TRUE(SendMail("Mallowbrine Jobs <jobs@example.org>", to, subject, body, att, "127.0.0.1",
                         peer.port(), "", ""));
    expectLog(log, to, "127.0.0.1", true);

    const auto msgs = peer.messages();
    ASSERT_EQ(msgs.size(), 1u) << peer.log().toStdString();
    const QJsonObject m = msgs[0];
    // The envelope sender and recipients are the bare addresses taken from the From and To lists,
    // while the headers keep the display forms.
    EXPECT_EQ(m["mail_from"].toString(), QString("jobs@example.org"));
    EXPECT_EQ(mbtest::jsonStrings(m["rcpt_tos"]), (QStringList{"anne@example.org", "bob@example.org"}));
    EXPECT_EQ(m["from"].toString(), QString("Mallowbrine Jobs <jobs@example.org>"));
    EXPECT_EQ(m["to"].toString(), to);
    EXPECT_EQ(m["subject"].toString(), subject);
    EXPECT_FALSE(m["date"].toString().isEmpty());
    // The body arrives unchanged, so the dot-only line did not end the message early.
    EXPECT_EQ(m["body"].toString(), body);
    // The whole message on the wire was 7-bit with no line over 998 characters, despite the
    // non-ASCII subject, name and body.
    EXPECT_TRUE(m["ascii_only"].toBool());
    EXPECT_LE(m["max_line"].toInt(), 998);
    const QJsonArray atts = m["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0].toObject()["filename"].toString(), QString("report.bin"));
    EXPECT_EQ(atts[0].toObject()["type"].toString(), QString("application/octet-stream"));
    // The attachment decodes back byte for byte under its base name, with the generic binary type.
    EXPECT_EQ(QByteArray::fromBase64(atts[0].toObject()["data"].toString().toLatin1()), attachment);
}

// A nonexistent attachment path is simply left out: the log keeps only its two usual lines and the
// message has no attachment.
TEST(SendMail, MissingAttachmentSendsWithoutOne) {
    MailSetting setting;
    SmtpPeer peer;
    ASSERT_TRUE(peer.started()) << peer.log().toStdString();
    LogCapture log;
    EXPECT_TRUE(SendMail("a@example.org", "b@example.org", "plain", "text", "/nonexistent/file.pdf",
                         "127.0.0.1", peer.port(), "", ""));
    expectLog(log, "b@example.org", "127.0.0.1", true);
    const auto msgs = peer.messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0]["subject"].toString(), QString("plain"));
    EXPECT_EQ(msgs[0]["body"].toString(), QString("text"));
    EXPECT_TRUE(msgs[0]["attachments"].toArray().isEmpty());
}

// Only a regular file is attached: a pipe would hold the mail for ever and a
// device could stream without end. Such a name leaves the message without
// it, with a line that says so, as a link to one does; a folder, like a
// missing name, is no file and is left out silently.
TEST(SendMail, AttachesRegularFilesOnly) {
    // One target of each non-regular kind: a FIFO, a listening Unix socket, a folder, and links to
    // the FIFO, to /dev/zero and to the folder; /dev/zero and /dev/null are also used directly.
    MailSetting setting;
    SmtpPeer peer;
    ASSERT_TRUE(peer.started()) << peer.log().toStdString();
    mbtest::TempDir tmp;
    const QString pipe = tmp.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socketPath = tmp.filePath(QStringLiteral("socket"));
    // The socket is bound and listening so that its path names a live socket; it is closed only
    // after all sends.
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // sun_path needs room for the name plus the terminating zero already set by address{}, hence
    // strictly less than its size.
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("folder"))));
    // Each link is named link- plus the target's last component, so /dev/zero gives link-zero;
    // relative targets resolve inside tmp.
    for (const char* target : {"pipe", "/dev/zero", "folder"})
        ASSERT_TRUE(
            QFile::link(target[0] == '/' ? QString::fromLatin1(target) : tmp.filePath(QLatin1String(target)),
                        tmp.filePath(QStringLiteral("link-") + QFileInfo(QLatin1String(target)).fileName())));
    const struct {
        QString path;
        bool warned;
    } cases[] = {
        {pipe, true},
        {QStringLiteral("/dev/zero"), true},
        {QStringLiteral("/dev/null"), true},
        {socketPath, true},
        {tmp.filePath(QStringLiteral("link-pipe")), true},
        {tmp.filePath(QStringLiteral("link-zero")), true},
        {tmp.filePath(QStringLiteral("folder")), false},
        {tmp.filePath(QStringLiteral("link-folder")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        LogCapture log;
        EXPECT_TRUE(
            SendMail("a@example.org", "b@example.org", "s", "t", c.path, "127.0.0.1", peer.port(), "", ""));
        // The warning is the middle of three lines, at level 5, and names the path as given, not
        // where a link leads.
        if (c.warned) {
            ASSERT_EQ(log.lines.size(), 3u);
            EXPECT_EQ(
                log.lines[1],
                std::make_pair(5, QStringLiteral("The attachment %1 is not a regular file: the message is "
                                                 "sent without it")
                                      .arg(c.path)));
            // Erasing it leaves the two usual lines for expectLog.
            log.lines.erase(log.lines.begin() + 1);
        }
        expectLog(log, "b@example.org", "127.0.0.1", true);
    }
    ::close(listening);
    const auto msgs = peer.messages();
    // Every case still delivered a message, each with no attachment.
    ASSERT_EQ(msgs.size(), std::size(cases));
    for (const QJsonObject& m : msgs) {
        EXPECT_EQ(m["body"].toString(), QString("t"));
        EXPECT_TRUE(m["attachments"].toArray().isEmpty());
    }
}

// Each name must arrive as the exact filename in a message that stays 7-bit with lines of at most
// 998 characters. The names include accented letters, a long CJK name, an embedded CR LF, and a
// quote with a percent sign.
TEST(SendMail, AttachmentNamesOutsidePlainAsciiArriveWholeInAnAsciiMessage) {
    MailSetting setting;
    SmtpPeer peer;
    ASSERT_TRUE(peer.started()) << peer.log().toStdString();
    mbtest::TempDir tmp;
    const QString names[] = {
        QStringLiteral("report 2024.csv"),
        QString::fromUtf8("Grüße – Bericht €.txt"),
        QString::fromUtf8("日本語のファイル名がとても長い場合でも一つの名前として届くこと.bin"),
        QStringLiteral("a\r\nX-Injected: yes.bin"),
        QStringLiteral("quote\" and 100%.txt"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = tmp.filePath(name);
        // The content is the name itself, so an attachment paired with the wrong message would
        // show in the comparison.
        const QByteArray content = name.toUtf8() + "\n";
        ASSERT_TRUE(mbtest::writeFile(path, content));
        LogCapture log;
        EXPECT_TRUE(
            SendMail("a@example.org", "b@example.org", "s", "t", path, "127.0.0.1", peer.port(), "", ""));
        expectLog(log, "b@example.org", "127.0.0.1", true);
    }
    const auto msgs = peer.messages();
    ASSERT_EQ(msgs.size(), std::size(names));
    // Messages are matched to names by index, so this depends on the peer returning them in send
    // order.
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_TRUE(msgs[i]["ascii_only"].toBool());
        EXPECT_LE(msgs[i]["max_line"].toInt(), 998);
        const QJsonArray atts = msgs[i]["attachments"].toArray();
        ASSERT_EQ(atts.size(), 1);
        EXPECT_EQ(atts[0].toObject()["filename"].toString(), names[i]);
        EXPECT_EQ(QByteArray::fromBase64(atts[0].toObject()["data"].toString().toLatin1()),
                  names[i].toUtf8() + "\n");
    }
}

// This peer requires the user mailer with a non-ASCII password and offers no TLS. A send without
// credentials and a send with the wrong password both fail; only the right password delivers.
TEST(SendMail, LogsInWithUserAndPassword) {
    MailSetting setting;
    SmtpPeer peer({"mailer", QString::fromUtf8("s3cret pässword")});
    ASSERT_TRUE(peer.started()) << peer.log().toStdString();
    const std::pair<int, QString> inClear{5,
                                          "The mail server offers no TLS: the password was sent unencrypted"};
    {
        LogCapture log;
        // This attempt makes no login: the two logins listed at the end belong to the next two
        // sends.
        EXPECT_FALSE(
            SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", peer.port(), "", ""));
        expectLog(log, "b@example.org", "127.0.0.1", false);
    }
    {
        LogCapture log;
        EXPECT_FALSE(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", peer.port(),
                              "mailer", "wrong"));
        ASSERT_EQ(log.lines.size(), 3u);
        // The wrong password still earns the clear-text warning, because it went over the wire.
        EXPECT_EQ(log.lines[1], inClear);
        log.lines.erase(log.lines.begin() + 1);
        expectLog(log, "b@example.org", "127.0.0.1", false);
    }
    EXPECT_TRUE(peer.messages().empty());
    LogCapture log;
    EXPECT_TRUE(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", peer.port(), "mailer",
                         QString::fromUtf8("s3cret pässword")));
    // The server offers no TLS: sent as before, with a warning that the password went in clear.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[1], inClear);
    log.lines.erase(log.lines.begin() + 1);
    expectLog(log, "b@example.org", "127.0.0.1", true);
    ASSERT_EQ(peer.messages().size(), 1u);
    EXPECT_FALSE(peer.messages()[0]["tls"].toBool());
    // Both logins, failed and successful, ran without TLS, and no certificate question came up.
    EXPECT_EQ(peer.logins(), (QStringList{"login tls=False", "login tls=False"}));
    EXPECT_TRUE(setting.asked.isEmpty());
}

// A server that offers STARTTLS gets everything over TLS, after its
// certificate is judged as the other clients judge theirs: one that is not
// trusted fails the mail with a line that says so, before any login or
// message leaves; a trusted one carries the login and the message, without
// a warning.
TEST(SendMail, UsesStartTlsWheneverTheServerOffersIt) {
    // Both peers offer STARTTLS (second argument true); withLogin requires credentials, while open
    // accepts mail without any.
    MailSetting setting;
    SmtpPeer withLogin({"mailer", "s3cret"}, true);
    ASSERT_TRUE(withLogin.started()) << withLogin.log().toStdString();
    SmtpPeer open({}, true);
    ASSERT_TRUE(open.started()) << open.log().toStdString();
    for (const SmtpPeer* peer : {&withLogin, &open}) {
        const QString user = peer == &withLogin ? QStringLiteral("mailer") : QString();
        const QString password = peer == &withLogin ? QStringLiteral("s3cret") : QString();
        SCOPED_TRACE(user.toStdString());
        {
            LogCapture log;
            EXPECT_FALSE(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", peer->port(),
                                  user, password));
            ASSERT_GE(log.lines.size(), 3u);
            EXPECT_EQ(log.lines.back(), std::make_pair(4, QString("Error while trying to send email")));
            EXPECT_EQ(
                log.lines[log.lines.size() - 2],
                std::make_pair(4, QString("The mail server's certificate is not trusted: nothing was sent")));
            for (const auto& line : log.lines)
                EXPECT_NE(line.second, "The mail server offers no TLS: the password was sent unencrypted");
            EXPECT_TRUE(peer->messages().empty());
            EXPECT_TRUE(peer->logins().isEmpty());
        }
        ASSERT_FALSE(
            mbtest::pinCertificate(setting.certificates(), peer->certFile(), QStringLiteral("127.0.0.1"))
                .isEmpty());
        LogCapture log;
        EXPECT_TRUE(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", peer->port(), user,
                             password));
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), std::make_pair(1, QString("Email message sent")));
        // No level 5 warning at all appears on the trusted TLS path.
        for (const auto& line : log.lines)
            EXPECT_NE(line.first, 5) << line.second.toStdString();
        ASSERT_EQ(peer->messages().size(), 1u);
        EXPECT_TRUE(peer->messages()[0]["tls"].toBool());
        EXPECT_EQ(peer->logins(), user.isEmpty() ? QStringList{} : QStringList{"login tls=True"});
        // Removing the pin makes the next peer start untrusted, which its first block relies on.
        QDir(setting.certificates()).removeRecursively();
    }
    // Only the two untrusted attempts asked, one per peer; once pinned, no question arose.
    EXPECT_EQ(setting.asked, (QStringList{"127.0.0.1", "127.0.0.1"}));
}

namespace {

// smtp_starttls_peer.py serving each connection by its plan ("busy,tls").
class ScriptedSmtp {
public:
    // changed: the file the plans "shrink" and "grow" change.
    ScriptedSmtp(const QString& plan, const QString& certFile, const QString& keyFile,
                 const QString& changed = QStringLiteral("-")) {
        // Starts the Python peer with port 0, the folder it records into, the plan, certificate,
        // key and file to change. The port is read from its "ready " line and stays 0 if start
        // fails, which each test asserts against.
        if (server_.start(QStringLiteral("/usr/bin/python3"),
                          {mbtest::sourceDir() + QStringLiteral("/tests/library/peers/smtp_starttls_peer.py"),
                           QStringLiteral("0"), seen_.path(), plan, certFile, keyFile, changed}))
            port_ = mbtest::announcedPort(server_, "ready ");
    }
    quint16 port() const { return port_; }
    QByteArray output() const { return server_.output(); }
    // "N:tls COMMAND", "N:clear COMMAND" and "N:offered" lines, N the connection.
    QByteArray commands() const { return mbtest::readFile(seen_.filePath(QStringLiteral("commands"))); }
    // The attachment of the message connection n delivered; empty when none came.
    QByteArray attachment(int n) const {
        // Files are numbered by connection, so attachment(1) is what the first connection
        // delivered.
        return mbtest::readFile(seen_.filePath(QStringLiteral("attachment-%1").arg(n)));
    }

private:
    mbtest::TempDir seen_;
    mbtest::ServerProcess server_;
    quint16 port_ = 0;
};

// What went in clear on a connection that offered STARTTLS: the login, the
// envelope or the message. Empty when nothing did.
QByteArrayList sentInClearDespiteTls(const QByteArray& commands) {
    // The first pass collects the numbers of connections that logged "offered". The second pass
    // keeps their clear AUTH, MAIL, RCPT, DATA or message lines. For example, "2:offered" followed
    // by "2:clear MAIL ..." is returned, while "1:clear MAIL" on a connection with no offer is
    // not.
    QByteArrayList offered, leaked;
    for (const QByteArray& line : commands.split('\n'))
        if (line.endsWith(":offered"))
            offered << line.left(line.indexOf(':'));
    for (const QByteArray& line : commands.split('\n')) {
        const QByteArray connection = line.left(line.indexOf(':'));
        const QByteArray rest = line.mid(line.indexOf(':') + 1);
        if (offered.contains(connection) && rest.startsWith("clear ") &&
            (rest.startsWith("clear AUTH") || rest.startsWith("clear MAIL") ||
             rest.startsWith("clear RCPT") || rest.startsWith("clear DATA") ||
             rest.startsWith("clear (message)")))
            leaked << line;
    }
    return leaked;
}

} // namespace

// Every connection that offers STARTTLS uses it before anything else goes
// out, whatever an earlier answer was; the warning about a password in clear
// comes only when the connection that carried it offered no TLS.
TEST(SendMail, EveryConnectionThatOffersStartTlsUsesIt) {
    MailSetting setting;
    // A case that waits where it should not ends soon.
    const mbtest::EnvGuard timeout("MALLOWBRINE_NETWORK_TIMEOUT", "10");
    mbtest::TempDir out;
    ASSERT_TRUE(mbtest::makeCertificate(out.path(), QStringLiteral("cert"), QStringLiteral("127.0.0.1")));
    const QString certFile = out.filePath(QStringLiteral("cert.pem"));
    ASSERT_FALSE(
        mbtest::pinCertificate(setting.certificates(), certFile, QStringLiteral("127.0.0.1")).isEmpty());
    const std::pair<int, QString> inClear{5,
                                          "The mail server offers no TLS: the password was sent unencrypted"};
    const std::pair<int, QString> noTls{
        4, "No TLS connection could be made with the mail server: nothing was sent"};
    const struct {
        const char* plan;
        bool login;
        bool sent;
        const char* message; // how the message went: "tls", "clear" or "" (not at all)
        std::vector<std::pair<int, QString>> between; // the lines between the first and the last
    } cases[] = {
        {"tls", true, true, "tls", {}},
        {"tls", false, true, "tls", {}},
        {"plain", true, true, "clear", {inClear}},
        {"plain", false, true, "clear", {}},
        {"helo", true, true, "clear", {}},
        {"plain,tls", true, true, "clear", {inClear}},
        {"busy,tls", true, false, "", {}},
        {"busy,tls", false, false, "", {}},
        {"busy,deny", true, false, "", {}},
        {"busy,plain", true, false, "", {}},
        {"deny", true, false, "", {noTls}},
        {"deny554", false, false, "", {noTls}},
        {"deny,plain", true, false, "", {noTls}},
    };
    // A plan lists how the server treats successive connections. Every plan starting with busy
    // fails the mail with no extra line. deny and deny554 fail with the no-TLS line. plain,tls
    // sends in clear on the first connection with the password warning. helo sends without AUTH
    // even when a login is given.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plan) + (c.login ? " with a login" : " without one"));
        ScriptedSmtp server(QLatin1String(c.plan), certFile, out.filePath(QStringLiteral("cert.key")));
        ASSERT_NE(server.port(), 0) << server.output().constData();
        LogCapture log;
        EXPECT_EQ(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", server.port(),
                           c.login ? "mailer" : "", c.login ? "s3cret" : ""),
                  c.sent);
        ASSERT_GE(log.lines.size(), 2u);
        std::vector<std::pair<int, QString>> between;
        // Walks the lines strictly between the first and the last and drops level 1 lines, so only
        // warnings and errors are compared.
        for (auto at = log.lines.begin() + 1; at + 1 < log.lines.end(); ++at)
            if (at->first != 1) // the certificate's lines
                between.push_back(*at);
        EXPECT_EQ(between, c.between);
        EXPECT_EQ(log.lines.back(), c.sent ? std::make_pair(1, QString("Email message sent"))
                                           : std::make_pair(4, QString("Error while trying to send email")));
        const QByteArray commands = server.commands();
        // Whatever the plan, no connection that offered STARTTLS carried the login, the envelope
        // or the message in clear.
        EXPECT_TRUE(sentInClearDespiteTls(commands).isEmpty()) << commands.constData();
        const int messages = int(commands.count("(message)"));
        // At most one message reached the server; when one did, its record names the channel, as
        // in "1:tls (message)".
        EXPECT_EQ(messages, *c.message ? 1 : 0) << commands.constData();
        if (*c.message) {
            EXPECT_TRUE(commands.contains(QByteArray(c.message) + " (message)")) << commands.constData();
        }
        // AUTH appears only for a login on a send that succeeded, and never under the helo plan.
        EXPECT_EQ(commands.contains("AUTH"), c.login && c.sent && QLatin1String(c.plan) != u"helo")
            << commands.constData();
    }
}

// The attachment is the file as it was when the mail started: what is added
// to it meanwhile does not go, and a file cut short meanwhile fails the mail
// instead of arriving cut.
TEST(SendMail, TheAttachmentIsTheFileAsItWasWhenTheMailStarted) {
    // The peer changes the attachment file while receiving: grow adds to it and shrink cuts it. A
    // grown file still sends the original 300000 bytes. A shrunk one fails the mail with a level 4
    // line naming the file, and no message reaches the server.
    MailSetting setting;
    mbtest::TempDir tmp;
    const QByteArray content = mbtest::pattern(300000, 7);
    for (const char* plan : {"grow", "shrink"}) {
        SCOPED_TRACE(plan);
        const QString att = tmp.filePath(QStringLiteral("report-%1.bin").arg(QLatin1String(plan)));
        ASSERT_TRUE(mbtest::writeFile(att, content));
        ScriptedSmtp server(QLatin1String(plan), QStringLiteral("-"), QStringLiteral("-"), att);
        ASSERT_NE(server.port(), 0) << server.output().constData();
        LogCapture log;
        const bool grows = QLatin1String(plan) == u"grow";
        EXPECT_EQ(
            SendMail("a@example.org", "b@example.org", "s", "t", att, "127.0.0.1", server.port(), "", ""),
            grows);
        if (grows) {
            expectLog(log, "b@example.org", "127.0.0.1", true);
            EXPECT_EQ(server.attachment(1), content);
        } else {
            ASSERT_EQ(log.lines.size(), 3u);
            EXPECT_EQ(
                log.lines[1],
                std::make_pair(4, QStringLiteral("The attachment %1 cannot be read: the file shrank while it "
                                                 "was sent")
                                      .arg(att)));
            log.lines.erase(log.lines.begin() + 1);
            expectLog(log, "b@example.org", "127.0.0.1", false);
            // The shrink is detected before the message is recorded, so nothing partial arrives.
            EXPECT_FALSE(server.commands().contains("(message)")) << server.commands().constData();
        }
    }
}

// A server (or a man in the middle) that offers STARTTLS and then does not
// start it, or that plants a reply ahead of the handshake, gets nothing more:
// no login, no message, not even in clear text; the mail fails with a line
// that says so.
TEST(SendMail, NeverFallsBackToClearTextOnceTlsIsOffered) {
    // In deny mode the server offers STARTTLS and then refuses it, with the certificate unpinned.
    // In inject mode the certificate is pinned, so the planted reply alone must stop the session.
    MailSetting setting;
    mbtest::TempDir out;
    ASSERT_TRUE(mbtest::makeCertificate(out.path(), QStringLiteral("cert"), QStringLiteral("127.0.0.1")));
    const QString certFile = out.filePath(QStringLiteral("cert.pem"));
    const struct {
        const char* mode;
        bool trusted;
    } cases[] = {{"deny", false}, {"inject", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ScriptedSmtp server(QLatin1String(c.mode), certFile, out.filePath(QStringLiteral("cert.key")));
        ASSERT_NE(server.port(), 0) << server.output().constData();
        if (c.trusted) {
            ASSERT_FALSE(
                mbtest::pinCertificate(setting.certificates(), certFile, QStringLiteral("127.0.0.1")).isEmpty());
        }
        LogCapture log;
        EXPECT_FALSE(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", server.port(),
                              "mailer", "s3cret"));
        // Both modes end with the same no-TLS and failure lines. The server saw STARTTLS but none
        // of AUTH, MAIL, RCPT or a message.
        ASSERT_EQ(log.lines.size(), 3u);
        EXPECT_EQ(log.lines[1],
                  std::make_pair(4, QString("No TLS connection could be made with the mail server: nothing was sent")));
        EXPECT_EQ(log.lines[2], std::make_pair(4, QString("Error while trying to send email")));
        const QByteArray commands = server.commands();
        EXPECT_TRUE(commands.contains("STARTTLS")) << commands.constData();
        for (const char* never : {"AUTH", "MAIL", "RCPT", "(message)"})
            EXPECT_FALSE(commands.contains(never)) << never << " in\n" << commands.constData();
        // Removes the pin so no case leaves a trusted certificate behind for the next.
        QDir(setting.certificates()).removeRecursively();
    }
}

// A server that stops answering ends the mail after the network time-out
// (MALLOWBRINE_NETWORK_TIMEOUT), as it ends the other clients' waits: one
// silent from the start, one that falls silent after EHLO.
TEST(SendMail, FollowsTheNetworkTimeOut) {
    MailSetting setting;
    // A 1-second time-out. The loopback listener never answers; the mute peer answers at first and
    // then stops.
    const mbtest::EnvGuard timeout("MALLOWBRINE_NETWORK_TIMEOUT", "1");
    mbtest::LoopbackListener silent;
    ASSERT_NE(silent.port(), 0);
    ScriptedSmtp mute(QStringLiteral("mute"), QStringLiteral("-"), QStringLiteral("-"));
    ASSERT_NE(mute.port(), 0) << mute.output().constData();
    for (const quint16 port : {silent.port(), mute.port()}) {
        SCOPED_TRACE(port);
        QElapsedTimer clock;
        clock.start();
        LogCapture log;
        EXPECT_FALSE(SendMail("a@example.org", "b@example.org", "s", "t", "", "127.0.0.1", port, "", ""));
        // 30 seconds leaves wide room above the 1-second limit, yet stays far below a wait that
        // ignored the setting.
        EXPECT_LT(clock.elapsed(), 30000) << "well before the 60-second default";
        expectLog(log, "b@example.org", "127.0.0.1", false);
    }
    // The mute peer recorded MAIL on its first connection, so that send got as far as the envelope
    // before the wait ran out.
    EXPECT_TRUE(mute.commands().contains("1:clear MAIL")) << mute.commands().constData();
}

// A closed loopback port, an empty recipient list and an empty server name all fail with the usual
// two lines; the first line names the empty value as given.
TEST(SendMail, FailureWhenNothingListens) {
    MailSetting setting;
    const mbtest::ClosedLoopbackPort closed;
    const quint16 port = closed.port();
    struct Case {
        const char* what;
        QString to, server;
        int port;
    } cases[] = {
        {"nothing listens", "b@example.org", "127.0.0.1", port},
        {"no recipient", "", "127.0.0.1", port},
        {"no server", "b@example.org", "", port},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(SendMail("a@example.org", c.to, "s", "t", "", c.server, c.port, "", ""));
        expectLog(log, c.to, c.server, false);
    }
}
