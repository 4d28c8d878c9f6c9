// SendMail to a mail server on loopback, AddToZip with the archive read back.
#include "ScriptRun.h"
#include "library/peers/SmtpPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <csignal>
#include <zip.h>

using namespace libe2e;

namespace {

using mbtest::SmtpPeer;

QByteArray sendMail(const QString& from, const QString& to, const QString& subject, const QString& text,
                    const QString& attachment, quint16 port, const QString& user = {},
                    const QString& password = {}) {
    return "  Log('sent ' + B(SendMail(" + lit(from) + ", " + lit(to) + ", " + lit(subject) + ", " +
           lit(text) + ", " + lit(attachment) + ", '127.0.0.1', " + QByteArray::number(port) + ", " +
           lit(user) + ", " + lit(password) + ")));\n";
}

// Entry names of a zip archive as stored, byte for byte -> content.
QMap<QByteArray, QByteArray> readZipRaw(const QString& path) {
    QMap<QByteArray, QByteArray> entries;
    int error = 0;
    // ZIP_CHECKCONS makes the open fail on an inconsistent archive; then the expectation fails and
    // an empty map is returned.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(za, nullptr) << path.toStdString() << " error " << error;
    if (za == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        // ZIP_FL_ENC_RAW gives the name bytes exactly as stored, with no conversion, so names that
        // are not UTF-8 can be compared byte for byte.
        const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        zip_stat_t st;
        EXPECT_EQ(zip_stat_index(za, zip_uint64_t(i), 0, &st), 0);
        // The buffer is sized from the stat, and the read must fill it completely.
        QByteArray content(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            EXPECT_EQ(zip_fread(f, content.data(), st.size), zip_int64_t(st.size));
            zip_fclose(f);
        }
        EXPECT_NE(name, nullptr);
        // A null name still gets an entry, under an empty key, after its expectation fails, so the
        // loop reads the remaining entries.
        entries.insert(QByteArray(name ? name : ""), content);
    }
    zip_close(za);
    return entries;
}

// Every entry of a zip archive: name -> content.
QMap<QString, QByteArray> readZip(const QString& path) {
    QMap<QString, QByteArray> entries;
    const QMap<QByteArray, QByteArray> raw = readZipRaw(path);
    // Keys are decoded as UTF-8, which only suits archives whose names are UTF-8; QMap keeps them
    // sorted, so keys() compares in sorted order.
    for (auto it = raw.begin(); it != raw.end(); ++it)
        entries.insert(QString::fromUtf8(it.key()), it.value());
    return entries;
}

} // namespace

TEST_F(LibraryScript, SendMailToTwoRecipientsWithAnAttachment) {
    SmtpPeer server;
    ASSERT_TRUE(server.started()) << server.log().toStdString();
    QByteArray attachment;
    // 31 is odd, so i*31+7 wrapped into a char runs through all 256 byte values. This gives binary
    // data for the base64 round trip.
    for (int i = 0; i < 50000; ++i)
        attachment.append(char(i * 31 + 7));
    put("mail/report.bin", attachment);
    // The recipient list mixes a non-ASCII display name with a bare address; rcpt_tos must end up
    // with just the two addresses.
    const QString to = QString::fromUtf8("Änne Müller <anne@example.org>, bob@example.org");
    const QString subject = QString::fromUtf8("Übertragung abgeschlossen ✓");
    // One body line is a lone '.', which SMTP would read as the end of the message unless it is
    // escaped. The body must still arrive exactly as written.
    const QString text = QString::fromUtf8("Hallo,\r\nalles übertragen.\r\n.\r\nEnde\r\n");
    const QByteArray body =
        sendMail("Jobs <jobs@example.org>", to, subject, text, "mail/report.bin", server.port()) +
        sendMail("jobs@example.org", "carol@example.org", "no attachment", "plain", "mail/none.bin",
                 server.port());
    EXPECT_EQ(
        lines(withHelpers({}, body)),
        (QStringList{"Sending email to " + to + " via 127.0.0.1", "Email message sent", "sent T",
                     "Sending email to carol@example.org via 127.0.0.1", "Email message sent", "sent T"}));

    const auto msgs = server.messages();
    ASSERT_EQ(msgs.size(), 2u) << server.log().toStdString();
    const QJsonObject& m = msgs[0];
    // The envelope sender is only the address, without the 'Jobs' display name.
    EXPECT_EQ(m["mail_from"].toString(), "jobs@example.org");
    EXPECT_EQ(mbtest::jsonStrings(m["rcpt_tos"]), (QStringList{"anne@example.org", "bob@example.org"}));
    EXPECT_EQ(m["to"].toString(), to);
    EXPECT_EQ(m["subject"].toString(), subject);
    EXPECT_EQ(m["body"].toString(), text);
    // The peer reports a message of pure ASCII, so the non-ASCII headers and body were encoded and
    // still decode to the original text.
    EXPECT_TRUE(m["ascii_only"].toBool());
    const QJsonArray atts = m["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    // The attachment is named by its base name only, without the 'mail/' folder.
    EXPECT_EQ(atts[0].toObject()["filename"].toString(), "report.bin");
    EXPECT_EQ(QByteArray::fromBase64(atts[0].toObject()["data"].toString().toLatin1()), attachment);

    EXPECT_EQ(mbtest::jsonStrings(msgs[1]["rcpt_tos"]), QStringList{"carol@example.org"});
    EXPECT_EQ(msgs[1]["body"].toString(), "plain");
    // 'mail/none.bin' was never created; the mail still goes out, without an attachment, and the
    // script logs 'sent T'.
    EXPECT_TRUE(msgs[1]["attachments"].toArray().isEmpty());
}

TEST_F(LibraryScript, SendMailFailures) {
    // The peer takes the login 'mailer' with a non-ASCII password; the test shows a wrong one
    // fails and this one succeeds.
    SmtpPeer server({"mailer", QString::fromUtf8("pässword")});
    ASSERT_TRUE(server.started()) << server.log().toStdString();
    const mbtest::ClosedLoopbackPort closed;
    const quint16 nobody = closed.port();
    // Four attempts: a port with no listener, no login, a wrong password, and the right password.
    // Only the last is expected to succeed.
    const QByteArray body =
        sendMail("a@example.org", "b@example.org", "s", "t", "", nobody) +
        sendMail("a@example.org", "b@example.org", "s", "t", "", server.port()) +
        sendMail("a@example.org", "b@example.org", "s", "t", "", server.port(), "mailer", "wrong") +
        sendMail("a@example.org", "b@example.org", "s", "t", "", server.port(), "mailer",
                 QString::fromUtf8("pässword"));
    const QString sending = "Sending email to b@example.org via 127.0.0.1";
    const QString failed = "Error while trying to send email";
    // The server offers no TLS: a password that went to it is warned about.
    const QString inClear = "The mail server offers no TLS: the password was sent unencrypted";
    // The unencrypted-password warning appears only in the two attempts that sent a password,
    // before their result.
    EXPECT_EQ(lines(withHelpers({}, body)),
              (QStringList{sending, failed, "sent F", sending, failed, "sent F", sending, inClear, failed,
                           "sent F", sending, inClear, "Email message sent", "sent T"}));
    EXPECT_EQ(server.messages().size(), 1u);
}

TEST_F(LibraryScript, AddToZip) {
    put("z/in/a.txt", "alpha");
    put("z/in/b.txt", QByteArray(100000, 'b'));
    // c.log does not match *.txt, and sub/d.txt is in neither archive, so masks do not descend
    // into subfolders.
    put("z/in/c.log", "not matched");
    put("z/in/sub/d.txt", "in a subfolder");
    put(QString::fromUtf8("z/in/Übersicht.txt"), "wide name");
    // An existing file that is not an archive makes AddToZip fail and is left byte for byte
    // unchanged (see the check at the end).
    put("z/notazip.zip", "this is no archive");
    const QByteArray body = "  Log(B(AddToZip('z/in/*.txt', 'z/out.zip')));\n"
                            "  StringToFile('alpha, second version', 'z/in/a.txt');\n"
                            "  Log(B(AddToZip('z/in/a.txt', 'z/out.zip')));\n"
                            // The archive is never one of its own entries, also when it exists already.
                            "  Log(B(AddToZip('z/in/*', 'z/in/all.zip')));\n"
                            "  Log(B(AddToZip('z/in/*', 'z/in/all.zip')));\n"
                            "  Log(B(AddToZip('z/in/*.txt', 'z/nofolder/out.zip')));\n"
                            "  Log(B(AddToZip('z/in/*.txt', 'z/notazip.zip')));\n";
    const QString added = "File(s) successfully added to zip archive";
    EXPECT_EQ(lines(withHelpers({}, body)),
              (QStringList{"Adding file(s) z/in/*.txt to archive z/out.zip", added, "T",
                           "Adding file(s) z/in/a.txt to archive z/out.zip", added, "T",
                           "Adding file(s) z/in/* to archive z/in/all.zip", added, "T",
                           "Adding file(s) z/in/* to archive z/in/all.zip", added, "T",
                           "Adding file(s) z/in/*.txt to archive z/nofolder/out.zip",
                           "Error while adding file(s) to zip archive", "F",
                           "Adding file(s) z/in/*.txt to archive z/notazip.zip",
                           "Error while adding file(s) to zip archive", "F"}));

    const QMap<QString, QByteArray> out = readZip(work("z/out.zip"));
    EXPECT_EQ(out.keys(), (QStringList{"a.txt", "b.txt", QString::fromUtf8("Übersicht.txt")}));
    EXPECT_EQ(out.value("a.txt"), "alpha, second version");
    EXPECT_EQ(out.value("b.txt"), QByteArray(100000, 'b'));
    EXPECT_EQ(out.value(QString::fromUtf8("Übersicht.txt")), "wide name");

    const QMap<QString, QByteArray> all = readZip(work("z/in/all.zip"));
    // all.zip lies inside z/in and matches '*', yet it is not among its own entries, even on the
    // second run when it already exists.
    EXPECT_EQ(all.keys(), (QStringList{"a.txt", "b.txt", "c.log", QString::fromUtf8("Übersicht.txt")}));
    EXPECT_EQ(all.value("c.log"), "not matched");
    EXPECT_FALSE(QFileInfo::exists(work("z/nofolder")));
    EXPECT_EQ(mbtest::readFile(work("z/notazip.zip")), "this is no archive");
}

// A mail server that accepts the connection and never answers: Ctrl+C or
// SIGTERM ends the run at once instead of after the transfer's time-out.
TEST_F(LibraryScript, SignalsEndAWaitOnASilentMailServer) {
    // The listener accepts connections and never answers, so SendMail blocks waiting for the
    // server's greeting.
    mbtest::LoopbackListener silent;
    ASSERT_NE(silent.port(), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcess p;
        // SetExitCode(7) comes before the blocking call; exit code 7 after the signal shows the
        // run ended normally and kept the code the script set.
        start(p, "begin\n  SetExitCode(7);\n  SendMail('a@example.org', 'b@example.org', 's', 't', '', "
                 "'127.0.0.1', " +
                     QByteArray::number(silent.port()) +
                     ", '', '');\n"
                     "  Log('not reached');\nend.\n");
        ASSERT_TRUE(p.waitForStarted(30000));
        QByteArray out;
        const QByteArray sending = "Sending email to b@example.org via 127.0.0.1\n";
        // Output is read until the 'Sending email' line appears, which marks SendMail as started.
        while (!out.contains(sending) && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains(sending)) << out.constData();
        // A short wait that must not end the process shows it is really stuck on the silent
        // server.
        p.waitForFinished(300);
        ASSERT_EQ(p.state(), QProcess::Running) << "the mail waits for the silent server";
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(::kill(pid_t(p.processId()), sig), 0);
        const bool ended = p.waitForFinished(60000);
        const qint64 took = clock.elapsed();
        // If the signal did not end the child, SIGKILL is sent so no process is left behind before
        // the assertion fails.
        if (!ended) {
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended);
        EXPECT_LT(took, 15000) << "well before the 60-second time-out";
        out += p.readAllStandardOutput();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 7);
        // Five lines are expected. The fourth is the run-time line, whose value varies, so it is
        // checked by prefix and removed before the rest is compared.
        QStringList ls = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(ls.size(), 5) << out.constData();
        EXPECT_TRUE(ls[3].startsWith("Run time: "));
        ls.removeAt(3);
        EXPECT_EQ(ls,
                  (QStringList{"Loading script: job.qlavpas", "Sending email to b@example.org via 127.0.0.1",
                               "Error while trying to send email", "Script execution aborted"}));
    }
}

// A name that is not UTF-8 is listed like any other, with its bytes: a mask
// finds it, the file functions read the file it names, and the archive holds
// it under exactly those bytes.
TEST_F(LibraryScript, NamesThatAreNotUtf8AreListedWithTheirBytes) {
    put("u/good.txt", "good");
    // putRaw writes these names as raw bytes; none of the three is valid UTF-8.
    putRaw("u/caf\xe9.txt", "latin");
    putRaw("u/bad\xff\xfe.txt", "bad");
    putRaw("u/other\xc3(.log", "not matched");
    // Traced sizes: 'u/c*' matches the caf file ('latin', 5 bytes), 'u/b*.txt' the bad file (3),
    // and 'u/o*' the .log file ('not matched', 11).
    const QByteArray body = "  Log(B(AddToZip('u/*.txt', 'u.zip')));\n"
                            "  Log(IntToStr(FileSize('u/c*')));\n"
                            "  Log(IntToStr(FileSize('u/b*.txt')));\n"
                            "  Log(IntToStr(FileSize('u/o*')));\n"
                            "  Log(B(FileLastModifiedDT('u/caf?.txt') > 0));\n";
    EXPECT_EQ(lines(withHelpers({}, body)),
              (QStringList{"Adding file(s) u/*.txt to archive u.zip", "File(s) successfully added to zip archive",
                           "T", "5", "3", "11", "T"}));
    // Compared with readZipRaw, so each stored name must equal the file's bytes exactly.
    EXPECT_EQ(readZipRaw(work("u.zip")),
              (QMap<QByteArray, QByteArray>{
                  {"bad\xff\xfe.txt", "bad"}, {"caf\xe9.txt", "latin"}, {"good.txt", "good"}}));
}
