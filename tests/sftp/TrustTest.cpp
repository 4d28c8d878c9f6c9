// Trust files, the console question and the two dialogs.
#include "SftpTestSupport.h"

#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/trust/ConsoleTrustPrompter.h"
#include "runner/trust/ServerKey.h"
#include "runner/trust/SshTrustStore.h"
#include "runner/trust/TCertDlg.h"
#include "runner/trust/TKeyDlg.h"
#include "runner/window/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace mb;
using namespace sftptest;

namespace {

// Holds a freshly generated public key line as read from its .pub file, together with the
// fingerprint that ssh-keygen printed for it, which serves as the expected value for ServerKey's
// own hashing.
struct GeneratedKey {
    QByteArray line;
    // The "MD5:" prefix and the colons are stripped, so a good value is 32 hex digits;
    // ParseBothFormsAndFingerprints checks that length before using it.
    QString md5; // as ssh-keygen shows it
};

// Runs ssh-keygen twice: once to create a key pair of the given type, quietly and with an empty
// passphrase, at dir/type, and once to print the MD5 fingerprint of the resulting .pub file. Each
// type gets its own file name in the folder.
GeneratedKey generate(const mbtest::TempDir& dir, const QString& type) {
    const QString file = dir.filePath(type);
    mbtest::runProcess(QStringLiteral("ssh-keygen"),
                       {QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-N"), QString(),
                        QStringLiteral("-f"), file});
    const mbtest::ProcessResult fp = mbtest::runProcess(
        QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("md5"),
                                       QStringLiteral("-f"), file + QStringLiteral(".pub")});
    // "256 MD5:aa:bb:... comment (ED25519)"
    const QString md5 = QString::fromLatin1(fp.out.split(' ').value(1)).mid(4).remove(u':');
    return {readText(file + QStringLiteral(".pub")), md5};
}

} // namespace

// For each key type, parses the one-line OpenSSH form and the RFC 4716 block that "ssh-keygen -e"
// exports, checks the fingerprints against ssh-keygen and checks that both forms give equal keys.
// A list of malformed inputs must all be rejected.
TEST(ServerKeys, ParseBothFormsAndFingerprints) {
    mbtest::TempDir dir;
    for (const QString& type : {QStringLiteral("ed25519"), QStringLiteral("ecdsa"), QStringLiteral("rsa")}) {
        const GeneratedKey g = generate(dir, type);
        // This is an ASSERT because the fingerprint comparisons below mean nothing if ssh-keygen's
        // output could not be read.
        ASSERT_EQ(g.md5.size(), 32) << type.toStdString();
        const auto key = ServerKey::parse(g.line);
        ASSERT_TRUE(key) << type.toStdString();
        EXPECT_EQ(key->md5Hex(), g.md5);
        // SHA1 is 20 bytes, which gives 40 hex digits.
        EXPECT_EQ(key->sha1Hex().size(), 40);
        EXPECT_EQ(key->md5Hex(), key->md5Hex().toLower());
        // The written line keeps only the type and base64 fields, drops the comment that
        // ssh-keygen appends, and ends in CRLF.
        EXPECT_EQ(key->toOpenSshLine(), g.line.split(' ').mid(0, 2).join(' ') + "\r\n");
        const mbtest::ProcessResult rfc =
            mbtest::runProcess(QStringLiteral("ssh-keygen"), {QStringLiteral("-e"), QStringLiteral("-f"),
                                                              dir.filePath(type + QStringLiteral(".pub"))});
        const auto fromRfc = ServerKey::parse(rfc.out);
        ASSERT_TRUE(fromRfc) << rfc.out.toStdString();
        EXPECT_EQ(*fromRfc, *key);
        // Writing the key and parsing it back must give an equal optional.
        EXPECT_EQ(ServerKey::parse(key->toOpenSshLine()), key);
    }
    // These inputs are rejected: an empty input, a type with no key, a key that is not base64, a
    // mismatched type, an RFC 4716 block with no end line, and base64 with no type in front.
    const QByteArray bad[] = {
        "",
        "ssh-ed25519",
        "ssh-ed25519 !!notbase64!!",
        "ssh-rsa AAAAC3NzaC1lZDI1NTE5AAAAIOx4",                    // type disagrees with the key's own
        "---- BEGIN SSH2 PUBLIC KEY ----\nAAAAC3NzaC1lZDI1NTE5\n", // no end line
        "AAAA",
    };
    for (const QByteArray& b : bad)
        EXPECT_FALSE(ServerKey::parse(b)) << b.toStdString();
}

// A wire form is a key only when its type is an algorithm name (printable
// ASCII, no blank): any other type could not be written to a trust file and
// read back, so the key would be kept and then skipped at every start.
TEST(ServerKeys, WireFormTypeMustBeAnAlgorithmName) {
    // Builds an SSH wire blob: a 4-byte big-endian length, then the type bytes, then a second
    // string of length 4 holding "abcd". For "ssh-ed25519" (11 bytes) the blob starts 00 00 00 0b.
    const auto wire = [](const QByteArray& type) {
        QByteArray blob;
        const quint32 n = quint32(type.size());
        // Each shift followed by truncation to char emits one byte, most significant byte first.
        blob.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        blob.append(type);
        // The explicit length of 8 is needed because the literal starts with NUL bytes, where
        // append(const char*) would stop.
        blob.append("\0\0\0\x04"
                    "abcd",
                    8);
        return blob;
    };
    // Accepted types are a plain name and a name with an @ domain. Rejected types are one with an
    // embedded NUL, a space, a tab or non-ASCII UTF-8, and one 65 characters long.
    const struct {
        QByteArray type;
        bool key;
    } cases[] = {
        {"ssh-ed25519", true},
        {"sk-ssh-ed25519@openssh.com", true},
        {QByteArray("ssh\0ed", 6), false},
        {"ssh ed", false},
        {"ssh\ted", false},
        {"ssh-\xc3\xa9", false},
        {QByteArray(65, 'a'), false},
    };
    for (const auto& c : cases) {
        const auto key = ServerKey::fromBlob(wire(c.type));
        EXPECT_EQ(key.has_value(), c.key) << c.type.toStdString();
        // Only an accepted key is round-tripped through its written line, which is the property
        // the comment above the test relies on.
        if (key) {
            EXPECT_EQ(ServerKey::parse(key->toOpenSshLine()), key);
        }
    }
}

// Saves one key, then plants a file whose contents do not parse, a file with a good key but no
// port in its name, and a non-.srvkey file. It then checks what load keeps, what it reports and
// what trusts() matches.
TEST(ServerKeys, StoreLoadsBindsAndSkips) {
    mbtest::TempDir dir;
    const GeneratedKey a = generate(dir, QStringLiteral("ed25519"));
    const auto key = ServerKey::parse(a.line);
    ASSERT_TRUE(key);
    const QString folder = dir.filePath(QStringLiteral("data/SSHSrvKeys"));
    ASSERT_TRUE(SshTrustStore::save(folder, QStringLiteral("host.example"), 2222, *key));
    EXPECT_EQ(SshTrustStore::fileName(QStringLiteral("host.example"), 2222, *key),
              QStringLiteral("host.example_2222.") + a.md5 + QStringLiteral(".srvkey"));
    // The name has a host and a port, but the contents do not parse, so load reports it.
    writeText(folder + QStringLiteral("/broken_22.x.srvkey"), "ssh-ed25519 ???");
    // The key is valid, but the name lacks "_port", so this file is reported too.
    writeText(folder + QStringLiteral("/noport.x.srvkey"), a.line);
    writeText(folder + QStringLiteral("/other.txt"), "ignored");
    // Saving is refused both for a host containing path parts and for an empty host.
    EXPECT_FALSE(SshTrustStore::save(folder, QStringLiteral("../up"), 22, *key));
    EXPECT_FALSE(SshTrustStore::save(folder, QString(), 22, *key));

    SshTrustStore store;
    QStringList skipped;
    // load calls the callback with the path of each .srvkey file it skips. The names are sorted
    // before comparing because the listing order is not fixed here.
    store.load(folder, [&](const QString& p) { skipped << QFileInfo(p).fileName(); });
    skipped.sort();
    EXPECT_EQ(skipped,
              (QStringList{QStringLiteral("broken_22.x.srvkey"), QStringLiteral("noport.x.srvkey")}));
    // Only the saved file is loaded; other.txt is neither loaded nor reported.
    EXPECT_EQ(store.size(), 1);
    EXPECT_TRUE(store.trusts(QStringLiteral("host.example"), 2222, *key));
    // Trust is bound to host, port and key together: a change in any one of the three is not
    // trusted.
    EXPECT_FALSE(store.trusts(QStringLiteral("host.example"), 22, *key));
    EXPECT_FALSE(store.trusts(QStringLiteral("HOST.example2"), 2222, *key));
    const GeneratedKey b = generate(dir, QStringLiteral("ecdsa"));
    EXPECT_FALSE(store.trusts(QStringLiteral("host.example"), 2222, *ServerKey::parse(b.line)));

    // A client reports each trust file it skips at level 5 when it is created.
    DataFolder data;
    // A keys folder holding one unreadable trust file, seen by the client below.
    writeText(data.keysFolder() + QStringLiteral("/bad_22.0.srvkey"), "garbage");
    LogCapture log;
    TSFTPClient client;
    // Constructing the client loads the trust folder and writes exactly one warning, which names
    // the bad file.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, TMF::lvWarning);
    EXPECT_TRUE(log.lines[0].text.contains(QStringLiteral("bad_22.0.srvkey")));
}

// Constructing a client when the keys folder is missing creates that folder.
TEST(ServerKeys, MissingTrustFolderIsCreatedPrivate) {
    DataFolder data;
    LogCapture log;
    ASSERT_FALSE(QFileInfo::exists(data.keysFolder()));
    TSFTPClient client;
    EXPECT_TRUE(QFileInfo(data.keysFolder()).isDir());
    // In Qt's permission flags, 0x0077 covers every group and other bit, so only the owner may
    // have access.
    EXPECT_EQ(QFile::permissions(data.keysFolder()) & 0x0077, 0);
}

namespace {

// A fixed key question whose fingerprints are recognisable hex runs, so tests can search terminal
// output, logs and labels for them. Its trust file name has the host_port.md5.srvkey form.
KeyQuestion sampleKey() {
    KeyQuestion q;
    q.srvName = QStringLiteral("OpenSSH_9.2p1");
    q.srvIP = QStringLiteral("10.1.2.3:2222");
    q.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    q.sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    q.valid = true;
    q.trustFile = QStringLiteral("/data/SSHSrvKeys/10.1.2.3_2222.0123456789abcdef0123456789abcdef.srvkey");
    q.keyLine = "ssh-ed25519 AAAAkey\r\n";
    return q;
}

// A certificate question with a distinct value in each field, so each label can be matched. The
// two dates appear in ISO form in the dialog test.
CertQuestion sampleCert() {
    CertQuestion q;
    q.srvHost = QStringLiteral("files.example");
    q.srvIP = QStringLiteral("127.0.0.1");
    q.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    q.sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    q.issuerOrg = QStringLiteral("Issuer Org");
    q.validFrom = QDate(2024, 1, 2);
    q.validTo = QDate(2026, 3, 4);
    q.commonName = QStringLiteral("files.example");
    q.org = QStringLiteral("Org");
    q.orgUnit = QStringLiteral("Unit");
    q.locality = QStringLiteral("Town");
    q.state = QStringLiteral("State");
    q.country = QStringLiteral("CC");
    return q;
}

// Runs the console question on a pseudo terminal and types reply into it.
std::pair<TrustAnswer, QByteArray> askOnPty(const QByteArray& reply,
                                            const KeyQuestion& question = sampleKey()) {
    // openpty gives a master and slave pair, and the prompter opens the slave by name as its
    // terminal. If openpty fails, the result is a default answer and empty text.
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return {};
    ConsoleTrustPrompter prompter(QString::fromLocal8Bit(name));
    // The reply is typed from a second thread because askKey blocks reading the terminal. join
    // makes sure the write has finished before the master is drained.
    std::thread typist([&] { (void)!::write(master, reply.constData(), size_t(reply.size())); });
    const TrustAnswer answer = prompter.askKey(question);
    typist.join();
    QByteArray shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
        shown.append(buf, n);
    ::close(slave);
    ::close(master);
    return {answer, shown};
}

// Every label, the check box and the buttons lie whole inside the dialog and
// have the room their text needs (a wrapping label the height for its width).
void expectEverythingFits(QDialog& dlg) {
    // Showing the dialog and processing events gives the widgets their real laid-out geometry
    // before it is measured.
    dlg.show();
    QApplication::processEvents();
    // The dialog rect is in the dialog's own coordinates, and mapTo puts each child's origin in
    // the same coordinates, so contains() compares like with like.
    const QRect inside = dlg.rect();
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // Only visible labels and buttons are checked; QAbstractButton covers both the push
        // buttons and the check box.
        if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            continue;
        const QString what = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                      : qobject_cast<QAbstractButton*>(w)->text();
        const QRect at(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(at)) << what.toStdString();
        auto* label = qobject_cast<QLabel*>(w);
        // A wrapping label needs the height its current width calls for. Any other label or button
        // needs at least the full width of its size hint.
        if (label && label->wordWrap()) {
            EXPECT_GE(w->height(), label->heightForWidth(w->width())) << what.toStdString();
        } else {
            EXPECT_GE(w->width(), w->sizeHint().width()) << what.toStdString();
        }
    }
}

// Checks fixed pitch by measurement: eight copies each of a narrow and a wide character must have
// the same advance as eight 'W's. The label must also be selectable by mouse and keyboard, and
// must not wrap.
void expectFingerprint(const QLabel* label) {
    // Every character as wide as the next, so that fingerprints line up
    // column by column (what counts on the screen; fontconfig does not mark
    // every monospaced family as such).
    const QFontMetrics metrics(label->font());
    for (const char* sample : {"iiiiiiii", "00000000", "ffffffff", "::::::::"})
        EXPECT_EQ(metrics.horizontalAdvance(QString::fromLatin1(sample)),
                  metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")))
            << sample << " in " << QFontInfo(label->font()).family().toStdString();
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    EXPECT_FALSE(label->wordWrap());
}

} // namespace

// Only "a", "accept", "s" and "S" accept; the last three keep the key too. "r", an empty line and
// "yes" all refuse. Every run must show the SHA1, the address and the "[r]" choice.
TEST(ConsoleTrust, AnswersOnTheTerminal) {
    LogCapture log;
    const struct {
        QByteArray reply;
        bool accept, keep;
    } cases[] = {{"a\n", true, false},     {"s\n", true, true},  {"S\n", true, true},
                 {"r\n", false, false},    {"\n", false, false}, {"yes\n", false, false},
                 {"accept\n", true, false}};
    for (const auto& k : cases) {
        const auto [answer, shown] = askOnPty(k.reply);
        EXPECT_EQ(answer.accept, k.accept) << k.reply.toStdString();
        EXPECT_EQ(answer.keep, k.keep) << k.reply.toStdString();
        EXPECT_TRUE(shown.contains("0123456789abcdef0123456789abcdef01234567")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("10.1.2.3:2222"));
        EXPECT_TRUE(shown.contains("[r]"));
    }
    // An answer given on the terminal writes nothing to the log.
    EXPECT_TRUE(log.lines.empty()) << "a question answered on the terminal logs nothing";
}

// The server names its software itself: control characters in it are shown
// escaped, on the row they belong to.
TEST(ConsoleTrust, ServerTextReachesTheTerminalEscaped) {
    LogCapture log;
    KeyQuestion q = sampleKey();
    // The name carries ESC, BEL, CR and LF, the C1 control U+009B, and a copy of the "Formal
    // validity" row that would look real if the CR/LF went through raw.
    q.srvName =
        QStringLiteral("Evil_1.0\x1b]0;owned\x07\r\n  Formal validity:     VALID") + QChar(0x9b) + "2J";
    const auto [answer, shown] = askOnPty("r\n", q);
    EXPECT_FALSE(answer.accept);
    EXPECT_FALSE(shown.contains('\x1b')) << shown.toStdString();
    // U+009B encoded as UTF-8 is the bytes C2 9B, so this checks that it never reaches the
    // terminal raw.
    EXPECT_FALSE(shown.contains("\xc2\x9b")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Evil_1.0\\x1b]0;owned\\x07\\r\\n  Formal validity:     VALID\\u009b2J"))
        << shown.toStdString();
    // Exactly two occurrences: the prompter's own row, and the text inside the escaped name.
    EXPECT_EQ(shown.count("Formal validity:"), 2) << "one row of its own, one inside the escaped name";
}

// A terminal that takes no output (stopped with Ctrl+S, its buffer full)
// holds the question up, but not an abort: the question is refused and the
// run goes on to its end.
TEST(ConsoleTrust, AStoppedTerminalDoesNotHoldAnAbort) {
    LogCapture log;
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // TCOOFF suspends output on the slave, as Ctrl+S would.
    ASSERT_EQ(::tcflow(slave, TCOOFF), 0);
    // The slave is written non-blocking until the write fails, which fills the terminal's output
    // buffer. Restoring the flags makes the prompter's own writes block.
    const int flags = ::fcntl(slave, F_GETFL);
    ::fcntl(slave, F_SETFL, flags | O_NONBLOCK);
    while (::write(slave, "xxxxxxxxxxxxxxxx", 16) > 0) {
    }
    ::fcntl(slave, F_SETFL, flags);
    ConsoleTrustPrompter prompter(QString::fromLocal8Bit(name));
    std::atomic<bool> asked{false};
    TrustAnswer answer;
    // askKey runs on its own thread because it stays stuck writing to the stopped terminal.
    std::thread question([&] {
        answer = prompter.askKey(sampleKey());
        asked = true;
    });
    // The pause gives the question time to reach its blocked write before the abort is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Sets the global abort flag that the blocked question must notice.
    mb::MF().Aborted = true;
    QElapsedTimer clock;
    clock.start();
    // Waits up to 10 seconds for askKey to return after the abort.
    while (!asked && !clock.hasExpired(10000))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(asked) << "the abort waited for the terminal";
    // Let a write that still waits go through.
    ::tcflow(slave, TCOON);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    // This loop runs only if askKey has not yet returned. Draining the resumed master lets its
    // pending write finish, so that the join below can return.
    while (!asked) {
        (void)!::read(master, buf, sizeof buf);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    question.join();
    EXPECT_FALSE(answer.accept);
    // The global flag is cleared so that later tests in the process are not aborted.
    mb::MF().Aborted = false;
    ::close(slave);
    ::close(master);
}

// A path that does not exist and a regular file are both refused as terminals. In both cases there
// is no accept and no keep, and exactly one warning is logged, carrying the MD5, the SHA1, the
// trust file path and the key line.
TEST(ConsoleTrust, RefusesWithoutTerminal) {
    LogCapture log;
    mbtest::TempDir dir;
    writeText(dir.filePath(QStringLiteral("plain")), "not a terminal");
    for (const QString& path :
         {dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("plain"))}) {
        log.clear();
        ConsoleTrustPrompter prompter(path);
        const TrustAnswer a = prompter.askKey(sampleKey());
        EXPECT_FALSE(a.accept);
        EXPECT_FALSE(a.keep);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, TMF::lvWarning);
        const QString& t = log.lines[0].text;
        EXPECT_TRUE(t.contains(sampleKey().md5) && t.contains(sampleKey().sha1) &&
                    t.contains(sampleKey().trustFile) && t.contains(QStringLiteral("ssh-ed25519 AAAAkey")))
            << t.toStdString();
    }
}

// A server that shows another key than the one trusted for it is told apart
// from an unknown server: on the terminal, in the refusal without one, and in
// the dialog, with the fingerprints of both keys.
TEST(ChangedKey, IsSaidPlainlyWhereverTheQuestionIsAsked) {
    LogCapture log;
    KeyQuestion changed = sampleKey();
    const KeyFingerprints trusted{QStringLiteral("fedcba9876543210fedcba9876543210"),
                                  QStringLiteral("fedcba9876543210fedcba9876543210fedcba98")};
    // A non-empty trusted list marks the question as a changed key and holds the fingerprints of
    // the key already trusted.
    changed.trusted = {trusted};
    // True only when the text carries both fingerprints of both keys.
    const auto all = [&](const QString& text) {
        return text.contains(trusted.md5) && text.contains(trusted.sha1) && text.contains(changed.md5) &&
               text.contains(changed.sha1);
    };

    const auto [answer, shown] = askOnPty("r\n", changed);
    EXPECT_FALSE(answer.accept);
    EXPECT_TRUE(shown.contains("A different key is trusted for this server")) << shown.toStdString();
    EXPECT_TRUE(all(QString::fromUtf8(shown))) << shown.toStdString();
    // The same question without a trusted list must not use the changed-key wording.
    const auto [plainAnswer, plain] = askOnPty("r\n");
    EXPECT_FALSE(plain.contains("different key")) << "an unknown server is not called changed";

    mbtest::TempDir dir;
    // The path does not exist, so this prompter refuses and logs instead of asking.
    ConsoleTrustPrompter noTerminal(dir.filePath(QStringLiteral("none")));
    log.clear();
    EXPECT_FALSE(noTerminal.askKey(changed).accept);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].text.contains(QStringLiteral("a different key is trusted for this server")))
        << log.lines[0].text.toStdString();
    EXPECT_TRUE(all(log.lines[0].text)) << log.lines[0].text.toStdString();
    EXPECT_TRUE(log.lines[0].text.contains(changed.trustFile));

    // In the dialog, the changed-key warning label is shown and carries the trusted key's
    // fingerprints.
    TKeyDlg dlg;
    dlg.fill(changed);
    EXPECT_TRUE(dlg.lbChanged->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.lbChanged->text().startsWith(changedKeyWarning()));
    EXPECT_TRUE(dlg.lbChanged->text().contains(trusted.md5) && dlg.lbChanged->text().contains(trusted.sha1));
    // The warning sits between the key and the choices, and the dialog holds them all.
    expectEverythingFits(dlg);
    // The fingerprint's bottom edge, in dialog coordinates, is at or above the warning's top. The
    // warning in turn ends above the check box.
    EXPECT_LE(dlg.lbFingerprint->mapTo(&dlg, QPoint(0, dlg.lbFingerprint->height())).y(), dlg.lbChanged->y());
    EXPECT_LE(dlg.lbChanged->geometry().bottom(), dlg.cbSave->geometry().top());
    TKeyDlg unknown;
    unknown.fill(sampleKey());
    EXPECT_FALSE(unknown.lbChanged->isVisibleTo(&unknown));
    // The same dialog filled for an unknown server hides the warning and is shorter.
    EXPECT_GT(dlg.height(), unknown.height()) << "the dialog grew to hold the warning";
}

TEST(TrustDialogs, KeyDialogShowsEveryLabel) {
    // Runs for both validity states. Only INVALID is styled red, the text is bold either way,
    // Accept is the default button and the save box starts unchecked.
    for (const bool valid : {true, false}) {
        TKeyDlg dlg;
        KeyQuestion q = sampleKey();
        q.valid = valid;
        dlg.fill(q);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Validate Server Key"));
        EXPECT_EQ(dlg.lbFingerprint->text(), q.md5);
        EXPECT_EQ(dlg.lbFingerprint2->text(), q.sha1);
        EXPECT_EQ(dlg.lbAddress->text(), q.srvIP);
        EXPECT_EQ(dlg.lbSoftware->text(), q.srvName);
        EXPECT_EQ(dlg.lbValid->text(), valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
        EXPECT_EQ(dlg.lbValid->styleSheet().contains(QStringLiteral("#ff0000")), !valid);
        EXPECT_TRUE(dlg.lbValid->font().bold());
        EXPECT_EQ(dlg.Button1->text(), QStringLiteral("Accept Key"));
        EXPECT_TRUE(dlg.Button1->isDefault());
        EXPECT_EQ(dlg.Button2->text(), QStringLiteral("Refuse Key"));
        EXPECT_FALSE(dlg.cbSave->isChecked());
        EXPECT_EQ(dlg.cbSave->text(),
                  QStringLiteral(
                      "Save this key in the trusted-servers key storage (trust it upon future connections)"));
        QStringList captions;
        for (QLabel* l : dlg.findChildren<QLabel*>())
            captions << l->text();
        for (const char* c : {"Fingerprint (MD5):", "Fingerprint (SHA1):", "Server address:",
                              "Server software:", "Formal validity:"})
            EXPECT_TRUE(captions.contains(QLatin1String(c))) << c;
        // The group title includes its padding spaces.
        EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), QStringLiteral(" Server Key to Validate "));
    }
}

TEST(TrustDialogs, ExecuteReturnsTheAnswerAndTheCheckBox) {
    const struct {
        bool tick;
        bool accept;
    } cases[] = {{false, true}, {true, true}, {true, false}, {false, false}};
    for (const auto& k : cases) {
        // The zero timer fires once Execute's modal loop is running. It finds the dialog as the
        // active modal widget, sets the check box and clicks the chosen button.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TKeyDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->lbFingerprint->text(), sampleKey().md5);
            dlg->cbSave->setChecked(k.tick);
            (k.accept ? dlg->Button1 : dlg->Button2)->click();
        });
        // keep starts opposite to the expected value, so the check below shows that Execute wrote
        // it.
        bool keep = !k.tick;
        const int result = TKeyDlg::Execute(sampleKey(), keep);
        EXPECT_EQ(result == QDialog::Accepted, k.accept);
        // keep follows the check box even when the key is refused.
        EXPECT_EQ(keep, k.tick);
    }
}

TEST(TrustDialogs, TheWindowFrontAsksThroughTheDialogs) {
    mbtest::TempDir config;
    // Settings go to a temporary config folder for the duration of the test.
    const mbtest::EnvGuard settings("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    LogCapture log;
    const struct {
        bool tick;
        bool accept;
    } cases[] = {{true, true}, {false, false}};
    {
        // While a MainWindow exists, trustPrompter() asks through the key dialog; askKey then
        // blocks in that dialog until the timer answers it.
        MainWindow window(QStringLiteral("1.2.3.4"));
        window.show();
        for (const auto& k : cases) {
            // A local timer: if no dialog came, nothing fires after the window is gone.
            QTimer answer;
            answer.setSingleShot(true);
            int shown = 0;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* dlg = qobject_cast<TKeyDlg*>(QApplication::activeModalWidget());
                ASSERT_TRUE(dlg);
                ++shown;
                EXPECT_EQ(dlg->lbAddress->text(), sampleKey().srvIP);
                // Above the log window, and above a script's modal window too.
                EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_EQ(dlg->windowHandle()->transientParent(), window.windowHandle());
                dlg->cbSave->setChecked(k.tick);
                (k.accept ? dlg->Button1 : dlg->Button2)->click();
            });
            answer.start(0);
            const TrustAnswer a = trustPrompter().askKey(sampleKey());
            // Each question shows exactly one dialog, and its answer and check box come back in
            // the TrustAnswer.
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(a.accept, k.accept);
            EXPECT_EQ(a.keep, k.tick);
        }
        EXPECT_TRUE(log.lines.empty()) << "the dialog answers; the console is not asked";
    }
    // Once the window is gone the console asks again.
    EXPECT_NE(dynamic_cast<ConsoleTrustPrompter*>(&trustPrompter()), nullptr);
}

// A server names its own software and certificate fields: markup there must
// not dress up the question.
TEST(TrustDialogs, ServerTextIsShownAsPlainText) {
    // Markup from the server must appear literally in the key and certificate labels. Every
    // selectable label in both dialogs must use plain text.
    KeyQuestion k = sampleKey();
    k.srvName = QStringLiteral("<b>Verified</b><br><font color=green>trusted</font>");
    TKeyDlg keyDlg;
    keyDlg.fill(k);
    EXPECT_EQ(keyDlg.lbSoftware->text(), k.srvName);
    EXPECT_EQ(keyDlg.lbSoftware->textFormat(), Qt::PlainText);
    // Apart from the issuer, the certificate question is default-constructed; only the issuer
    // label is checked by value.
    CertQuestion c;
    c.issuerOrg = QStringLiteral("<img src=x>Root CA");
    TCertDlg certDlg;
    certDlg.fill(c);
    EXPECT_EQ(certDlg.lbIssuer->text(), c.issuerOrg);
    for (const QDialog* dlg : {static_cast<QDialog*>(&keyDlg), static_cast<QDialog*>(&certDlg)}) {
        for (const QLabel* l : dlg->findChildren<QLabel*>()) {
            if (l->textInteractionFlags() & Qt::TextSelectableByMouse) {
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
            }
        }
    }
}

TEST(TrustDialogs, CertificateDialogShowsEveryLabel) {
    CertQuestion q = sampleCert();
    // The self-signed case also carries two faults, to check how the validity text lists them.
    for (const bool selfSigned : {true, false}) {
        q.selfSigned = selfSigned;
        q.faults = selfSigned ? QStringList{QStringLiteral("expired"), QStringLiteral("self-signed")}
                              : QStringList{};
        TCertDlg dlg;
        dlg.fill(q);
        // The dialog must be shown because isVisible() is false for every child of a hidden
        // dialog.
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Validate Server Certificate"));
        EXPECT_EQ(dlg.lbAddress->text(), QStringLiteral("files.example (127.0.0.1)"));
        // Faults are joined by ", " inside parentheses after INVALID; with no faults the text is
        // VALID.
        EXPECT_EQ(dlg.lbValid->text(),
                  selfSigned ? QStringLiteral("INVALID (expired, self-signed)") : QStringLiteral("VALID"));
        EXPECT_EQ(dlg.lbFrom->text(), QStringLiteral("2024-01-02"));
        EXPECT_EQ(dlg.lbTo->text(), QStringLiteral("2026-03-04"));
        EXPECT_EQ(dlg.lbIssuer->text(), QStringLiteral("Issuer Org"));
        // The location reads locality, then state in parentheses, then " - " and the country.
        EXPECT_EQ(dlg.lbLoc->text(), QStringLiteral("Town (State) - CC"));
        EXPECT_EQ(dlg.lbSS1->isVisible(), selfSigned);
        EXPECT_EQ(dlg.lbSS2->isVisible(), selfSigned);
        EXPECT_EQ(dlg.lbSS1->text(), QStringLiteral("Self signed:"));
        EXPECT_EQ(dlg.lbSS2->text(), QStringLiteral("YES"));
        QStringList titles;
        for (QGroupBox* g : dlg.findChildren<QGroupBox*>())
            titles << g->title();
        // The titles are sorted because findChildren gives no fixed order.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{QStringLiteral(" Certificate Contents "),
                                       QStringLiteral(" Certificate Details "),
                                       QStringLiteral(" Server Certificate to Validate ")}));
        QStringList captions;
        for (QLabel* l : dlg.findChildren<QLabel*>())
            captions << l->text();
        for (const char* c : {"Host name/addr:", "Issued by:", "Valid from:", "Valid to:",
                              "Common Name (CN):", "Organization:", "Org. Unit:", "Location:"})
            EXPECT_TRUE(captions.contains(QLatin1String(c))) << c;
        EXPECT_EQ(
            dlg.cbSave->text(),
            QStringLiteral(
                "Save this certificate in the trusted-servers storage (trust it upon future connections)"));
    }
}

// The dialogs as a person sees them: every text whole, long ones wrapped,
// fingerprints fixed-pitch and selectable.
TEST(TrustDialogLayout, TheKeyDialogShowsItsTextsWhole) {
    // A long address and a software name far wider than the dialog. The software label must wrap,
    // which makes it taller than the address label.
    KeyQuestion q = sampleKey();
    q.srvIP = QStringLiteral("files.storage.example.internal:2222");
    // Servers name their software at any length.
    q.srvName = QStringLiteral("OpenSSH_9.2p1 Debian-2+deb12u3 with a banner that goes on and on about the "
                               "rules of this server, far longer than one line of the dialog");
    TKeyDlg dlg;
    dlg.fill(q);
    expectEverythingFits(dlg);
    EXPECT_GT(dlg.lbSoftware->height(), dlg.lbAddress->height()); // wrapped onto more lines
    expectFingerprint(dlg.lbFingerprint);
    expectFingerprint(dlg.lbFingerprint2);
}

TEST(TrustDialogLayout, TheCertificateDialogShowsItsTextsWhole) {
    // A long host, issuer and common name, plus all six faults, lengthen the texts.
    // expectEverythingFits then checks that they still fit whole.
    CertQuestion q = sampleCert();
    q.srvHost = QStringLiteral("webdav.files.storage.example.internal");
    q.issuerOrg = QStringLiteral("An Issuing Organisation With A Rather Long Registered Name Ltd");
    q.commonName = QStringLiteral("webdav.files.storage.example.internal");
    q.selfSigned = true;
    q.faults = QStringList{QStringLiteral("expired"),
                           QStringLiteral("not yet valid"),
                           QStringLiteral("host name mismatch"),
                           QStringLiteral("self-signed"),
                           QStringLiteral("unknown issuer"),
                           QStringLiteral("unsupported certificate purpose")};
    TCertDlg dlg;
    dlg.fill(q);
    expectEverythingFits(dlg);
    expectFingerprint(dlg.lbFingerprint);
    expectFingerprint(dlg.lbFingerprint2);
}
