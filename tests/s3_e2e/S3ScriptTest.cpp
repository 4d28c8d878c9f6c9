// Scripts that use TS3Client, run by MallowbrineEx against s3rver behind a
// gate that recomputes every signature: buckets, folders, a listing over
// several pages, the deletions (several at once, one failing, the server
// stalled), the mends, and certificate trust.
#include "peers/FtpPeers.h"
#include "peers/HttpPeers.h"
#include "ScriptRun.h"

using mbtest::S3Peer;
using sftpe2e::exact;
using sftpe2e::linesMatch;
using sftpe2e::RunResult;
using sftpe2e::ScriptRunner;

namespace {

QByteArray job(const QByteArray& body, const QByteArray& secret = "S3RVER", const QByteArray& settings = {}) {
    return "var c: TS3Client; l: TStringList; d: TDirList; i: integer;\n"
           "procedure Show(what: string);\nbegin\n  for i := 0 to d.Count - 1 do\n"
           "    Log(what + ' ' + d[i].Name + '|' + IntToStr(d[i].Size) + '|' + BoolToStr(d[i].IsDir));\nend;\n"
           "begin\n  c := TS3Client.Create;\n  c.KeyID := 'S3RVER';\n  c.AccessKey := '" + secret + "';\n" +
           settings + "  d := TDirList.Create;\n  l := TStringList.Create;\n" + body +
           "  l.Free;\n  d.Free;\n  c.Free;\nend.\n";
}

QStringList exactly(const QStringList& lines) {
    QStringList out{QStringLiteral("Loading script: .*")};
    for (const QString& l : lines)
        out << exact(l);
    out << QStringLiteral("Run time: .*");
    return out;
}

const QStringList kOpened{"Connecting to S3 web service...", "Connection to S3 web service established"};

QStringList manyKeys(int n) {
    QStringList keys;
    for (int i = 0; i < n; ++i)
        keys << QStringLiteral("many/k%1").arg(i, 4, 10, QLatin1Char('0'));
    return keys;
}

TEST(S3, BucketsFoldersListingsAndDeletions) {
    S3Peer server;
    ASSERT_TRUE(server.start(false));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    // More keys than one page holds, names with "+", "%" and blanks, and a folder in two cases.
    ASSERT_TRUE(server.fill(QStringLiteral("big"), manyKeys(1100) + QStringList{"photos/", "photos/a b+c%.jpg\t7",
                                                                              "Photos/x.jpg\t5", "photosphere\t1"}));
    ScriptRunner ex;
    const RunResult r = ex.run(job(
        "  Log('before: ' + BoolToStr(c.ListDir('photos', d)) + ' ' + IntToStr(d.Count));\n"
        "  Log('make: ' + BoolToStr(c.MakeDir('/x')));\n"
        "  Log('delete: ' + BoolToStr(c.DeleteDir('/x')));\n"
        "  if c.Open then\n  begin\n"
        "    c.ListBuckets(l);\n    for i := 0 to l.Count - 1 do Log('bucket ' + l.Strings[i]);\n"
        "    Log('open: ' + BoolToStr(c.OpenBucket('fresh')));\n"
        "    Log('open: ' + BoolToStr(c.OpenBucket('fresh', True)));\n"
        "    Log('make: ' + BoolToStr(c.MakeDir('/a/b')));\n"
        "    Log('make: ' + BoolToStr(c.MakeDir('a/b/')));\n"
        "    c.OpenBucket('big', True);\n"
        "    c.ListDir('many', d);\n    Log('many: ' + IntToStr(d.Count));\n    d.Clear;\n"
        "    c.ListDir('/photos/', d);\n    Show('any case');\n    d.Clear;\n"
        "    c.CaseSensitive := True;\n    c.ListDir(' photos', d);\n    c.ListDir('/', d);\n    Show('exact');\n"
        "    d.Clear;\n"
        "    c.OpenBucket('fresh');\n    c.ListDir('a', d);\n    Show('fresh');\n"
        "    Log('delete: ' + BoolToStr(c.DeleteDir('a')));\n"
        "    Log('delete: ' + BoolToStr(c.DeleteDir('a')));\n"
        "    c.MakeDir('/a/c');\n"
        "    Log('delete: ' + BoolToStr(c.DeleteDir('/a/', True)));\n"
        "    c.OpenBucket('fresh');\n    d.Clear;\n    c.ListDir('a', d);\n    Log('left: ' + IntToStr(d.Count));\n"
        "    c.Close;\n  end;\n"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(
        r.lines(),
        exactly(QStringList{"before: -1 0",
                            "No bucket was opened, please open a bucket first",
                            "make: 0",
                            "No bucket was opened, please open a bucket first",
                            "delete: 0"} +
                kOpened +
                QStringList{"Retrieving bucket list...",
                            "Bucket list retrieved: 1 item(s)",
                            "bucket big",
                            "Opening bucket fresh",
                            "Could not open/create bucket fresh",
                            "open: 0",
                            "Opening bucket fresh",
                            "Creating bucket fresh",
                            "Bucket fresh opened successfully",
                            "open: -1",
                            "Creating remote directory /a/b...",
                            "Remote directory /a/b created",
                            "make: -1",
                            "Creating remote directory a/b/...",
                            "Remote directory a/b/ created",
                            "make: -1",
                            "Opening bucket big",
                            "Bucket big opened successfully",
                            "many: 1100",
                            "any case Photos/x.jpg|5|0",
                            "any case photos/|0|-1",
                            "any case photos/a b+c%.jpg|7|0",
                            "exact photos/|0|-1",
                            "exact photos/a b+c%.jpg|7|0",
                            "Opening bucket fresh",
                            "Bucket fresh opened successfully",
                            "fresh a/|0|-1",
                            "fresh a/b/|0|-1",
                            "Deleting remote directory a/...",
                            "Remote directory a/ deleted",
                            "delete: -1",
                            "Remote path a/ does not exist",
                            "delete: 0",
                            "Creating remote directory /a/c...",
                            "Remote directory /a/c created",
                            "Deleting remote directory a/...",
                            "Deleting sub-object: a/c/",
                            "Deleting sub-object: a/b/",
                            "Deleting sub-object: a/",
                            "Remote directory a/ deleted",
                            "delete: -1",
                            "Opening bucket fresh",
                            "Bucket fresh opened successfully",
                            "left: 0",
                            "Disconnected from S3 web service"})));
    // Every request carried a signature that botocore computes alike.
    EXPECT_FALSE(server.gateOutput().contains("refused")) << server.gateOutput().constData();
}

TEST(S3, ABucketWhoseListingFailsIsNotOpened) {
    S3Peer server;
    ASSERT_TRUE(server.start(false, {QStringLiteral("--break-pages")}));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    ASSERT_TRUE(server.fill(QStringLiteral("big"), manyKeys(1001)));
    ScriptRunner ex;
    const RunResult r = ex.run(job("  if c.Open then\n  begin\n"
                                   "    Log('open: ' + BoolToStr(c.OpenBucket('big')));\n"
                                   "    c.ListDir('many', d);\n    Log('listed: ' + IntToStr(d.Count));\n"
                                   "    c.DeleteDir('many', True);\n    c.Close;\n  end;\n"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(r.lines(), exactly(kOpened + QStringList{"Opening bucket big",
                                                                    "Could not open/create bucket big", "open: 0",
                                                                    "listed: 0",
                                                                    "No bucket was opened, please open a bucket first",
                                                                    "Disconnected from S3 web service"})));
}

// A server names each bucket's region as Amazon does for a request sent to the
// wrong one: a region is asked again there, signed for it; anything that is
// not a region's name (it would become part of the requests' host name) fails
// the call with a line that says so, and nothing more is sent.
TEST(S3, ARegionTheServerNamesIsUsedOnlyWhenItIsOne) {
    S3Peer server;
    ASSERT_TRUE(server.start(
        false, {QStringLiteral("--bucket-region"), QStringLiteral("good=eu-west-1"),
                QStringLiteral("--bucket-region"), QStringLiteral("evil=evil.example:443/"),
                QStringLiteral("--bucket-region"), QStringLiteral("long=") + QString(64, u'a')}));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    for (const char* bucket : {"good", "evil", "long"})
        ASSERT_TRUE(server.fill(QString::fromLatin1(bucket), {"f/"}));
    ScriptRunner ex;
    const RunResult r = ex.run(job("  if c.Open then\n  begin\n"
                                   "    Log('good: ' + BoolToStr(c.OpenBucket('good')));\n"
                                   "    Log('evil: ' + BoolToStr(c.OpenBucket('evil')));\n"
                                   "    Log('long: ' + BoolToStr(c.OpenBucket('long')));\n"
                                   "    c.Close;\n  end;\n"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(
        r.lines(),
        exactly(kOpened +
                QStringList{
                    "Opening bucket good", "Bucket good opened successfully", "good: -1",
                    "Opening bucket evil",
                    "The server names \"evil.example:443/\" as the region of bucket evil, which is not a "
                    "region: the bucket's requests are not sent",
                    "Could not open/create bucket evil", "evil: 0", "Opening bucket long",
                    "The server names \"" + QString(64, u'a') +
                        "\" as the region of bucket long, which is not a region: the bucket's requests are "
                        "not sent",
                    "Could not open/create bucket long", "long: 0", "Disconnected from S3 web service"})))
        << r.out.constData();
    // One question each for the refused ones; the good one was asked again signed for its region.
    const QByteArray gate = server.gateOutput();
    EXPECT_EQ(gate.count("redirected HEAD /evil "), 1) << gate.constData();
    EXPECT_EQ(gate.count("redirected HEAD /long "), 1) << gate.constData();
    EXPECT_EQ(gate.count("redirected"), 3) << gate.constData();
    EXPECT_FALSE(gate.contains("refused")) << gate.constData();
}

// The pages of a bucket's listing are one listing: a server that pages on
// without end fails OpenBucket, once the pages hold more than a listing may,
// once they go on without a key for longer than a service ever does, once
// they name a token given before, or once they bring far fewer keys than a
// service's pages hold. A listing that pages on with keys, or that starts
// with empty pages, is read whole.
TEST(S3, AListingThatPagesOnWithoutEndIsRefused) {
    const QString notAdvancing = QStringLiteral("The server's listing of endless does not advance: it is refused");
    const QStringList opened{"Bucket endless opened successfully", "open: -1"};
    const struct {
        QStringList options;
        QStringList lines;
        int mostPages;
    } cases[] = {
        {{"--page-keys", "10000"},
         {"The listing of endless holds more than 2000000 entries, more than one listing may hold: it is refused",
          "Could not open/create bucket endless", "open: 0"},
         201},
        {{"--page-keys", "0"}, {notAdvancing, "Could not open/create bucket endless", "open: 0"}, 102},
        // One new key and a new token a page, or a key now and then: the
        // listing would end (past the point where it must be refused).
        {{"--page-keys", "1", "--last-page", "5000"},
         {notAdvancing, "Could not open/create bucket endless", "open: 0"},
         102},
        {{"--page-keys", "1", "--key-every", "100", "--last-page", "5000"},
         {notAdvancing, "Could not open/create bucket endless", "open: 0"},
         102},
        // A token seen before, though not the last one.
        {{"--page-keys", "1000", "--token-cycle", "3", "--last-page", "5000"},
         {notAdvancing, "Could not open/create bucket endless", "open: 0"},
         4},
        {{"--page-keys", "100", "--last-page", "150"}, opened, 150},
        {{"--page-keys", "1000", "--empty-first", "100", "--last-page", "110"}, opened, 110},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.options.join(u' ').toStdString());
        S3Peer server;
        ASSERT_TRUE(server.start(false, QStringList{QStringLiteral("--endless-listing"), QStringLiteral("endless")} +
                                            k.options));
        mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
        ASSERT_TRUE(server.fill(QStringLiteral("endless"), {"f/"}));
        ScriptRunner ex;
        const RunResult r = ex.run(job("  if c.Open then\n  begin\n"
                                       "    Log('open: ' + BoolToStr(c.OpenBucket('endless')));\n"
                                       "    c.Close;\n  end;\n"));
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(linesMatch(r.lines(), exactly(kOpened + QStringList{"Opening bucket endless"} + k.lines +
                                                  QStringList{"Disconnected from S3 web service"})))
            << r.out.constData();
        EXPECT_LE(server.gateOutput().count("page "), k.mostPages);
    }
}

// The service's answers are small; one far larger than any page of a
// listing is refused before it is read whole (read into a document, it would
// take many times its length).
TEST(S3, AnAnswerLargerThanAnyPageIsRefused) {
    S3Peer server;
    ASSERT_TRUE(server.start(false, {QStringLiteral("--huge-listing"), QStringLiteral("huge")}));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    ASSERT_TRUE(server.fill(QStringLiteral("huge"), {"f/"}));
    ScriptRunner ex;
    const RunResult r = ex.run(job("  if c.Open then\n  begin\n"
                                   "    Log('open: ' + BoolToStr(c.OpenBucket('huge')));\n"
                                   "    c.Close;\n  end;\n"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(
        r.lines(), QStringList{QStringLiteral("Loading script: .*")} + QStringList{exact(kOpened[0]), exact(kOpened[1])} +
                       QStringList{exact(QStringLiteral("Opening bucket huge")),
                                   QStringLiteral("The server's answer to http://127\\.0\\.0\\.1:\\d+/huge\\?\\S+ is "
                                                  "larger than 8 MB: it is refused"),
                                   exact(QStringLiteral("Could not open/create bucket huge")), exact(QStringLiteral("open: 0")),
                                   exact(QStringLiteral("Disconnected from S3 web service")),
                                   QStringLiteral("Run time: .*")}))
        << r.out.constData();
}

TEST(S3, AWrongSecretIsRefused) {
    S3Peer server;
    ASSERT_TRUE(server.start(false));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    ScriptRunner ex;
    const RunResult r = ex.run(job("  if c.Open then Log('opened');\n  c.ListBuckets(nil);\n", "wrong"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(r.lines(), exactly({"Connecting to S3 web service...", "Could not connect to S3 web service",
                                               "Method \"ListBuckets\": parameter(s) cannot be null/nil"})));
    EXPECT_TRUE(server.gateOutput().contains("the signature does not match")) << server.gateOutput().constData();
}

TEST(S3, CertificatePinnedRefusedOrAutoTrusted) {
    S3Peer server;
    ASSERT_TRUE(server.start(true));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    ASSERT_TRUE(server.fill(QStringLiteral("tls"), {"f/", "f/x\t3"}));
    const QByteArray body = "  if c.Open then\n  begin\n    c.OpenBucket('tls');\n    c.ListDir('f', d);\n"
                            "    Show('item');\n    c.Close;\n  end;\n";
    const QStringList work{"Opening bucket tls", "Bucket tls opened successfully", "item f/|0|-1", "item f/x|3|0",
                           "Disconnected from S3 web service"};
    {
        ScriptRunner ex;
        const RunResult r = ex.run(job(body));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        EXPECT_TRUE(lines.contains("Server Key was refused, connection will not be established")) << r.out.constData();
        EXPECT_TRUE(lines.contains("Could not connect to S3 web service"));
        EXPECT_FALSE(lines.contains("item f/x|3|0"));
    }
    {
        ScriptRunner ex;
        const RunResult r = ex.run(job(body, "S3RVER", "  c.AutoTrust := True;\n"));
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(linesMatch(r.lines(), exactly(kOpened + work)));
    }
    {
        ScriptRunner ex;
        const QString md5 = mbtest::pinCertificate(ex.data() + QStringLiteral("/S3SrvCerts"), server.certFile(),
                                                   QStringLiteral("127.0.0.1"));
        ASSERT_FALSE(md5.isEmpty());
        const RunResult r = ex.run(job(body));
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(linesMatch(r.lines(),
                               exactly(QStringList{"Connecting to S3 web service...",
                                                   QStringLiteral("Server key [%1] received").arg(md5),
                                                   "Server certificate was found in trusted cache",
                                                   "Connection to S3 web service established"} +
                                       work)));
    }
    EXPECT_FALSE(server.gateOutput().contains("refused")) << server.gateOutput().constData();
}

// The keys under "top/": folders in folders, and more files than go out at once.
QStringList treeKeys() {
    QStringList keys{"top/", "top/a/", "top/b/", "top/b/c/"};
    for (int i = 0; i < 40; ++i)
        keys << QStringLiteral("top/a/k%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 30; ++i)
        keys << QStringLiteral("top/b/c/x%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 5; ++i)
        keys << QStringLiteral("top/z%1").arg(i);
    return keys;
}

// The texts after prefix of the lines that begin with it, in order; for
// listed items (prefix "left ") the name alone.
QStringList after(const QStringList& lines, const QString& prefix) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l.mid(prefix.size()).section(u'|', 0, 0);
    return out;
}

// Several deletions go out at once, each logged as it goes; a folder object
// goes only once everything below it is gone. When one deletion fails, no
// more go out: what was logged is gone (but the failed one), what was not
// is still there, folders above the failure included.
TEST(S3, ForcedDeletionOfATree) {
    const char* failing[] = {nullptr, "top/b/c/x20"};
    for (const char* fail : failing) {
        SCOPED_TRACE(fail ? fail : "none failing");
        S3Peer server;
        QStringList options{QStringLiteral("--watch-folders")};
        if (fail)
            options << QStringLiteral("--fail-delete") << QString::fromLatin1(fail);
        ASSERT_TRUE(server.start(false, options));
        mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
        const QStringList keys = treeKeys();
        ASSERT_TRUE(server.fill(QStringLiteral("tree"), keys + QStringList{"topper", "other/k"}));
        ScriptRunner ex;
        const RunResult r = ex.run(job("  if c.Open then\n  begin\n    c.OpenBucket('tree');\n"
                                       "    Log('delete: ' + BoolToStr(c.DeleteDir('top', True)));\n"
                                       "    c.OpenBucket('tree');\n    c.ListDir('top', d);\n    Show('left');\n"
                                       "    d.Clear;\n    c.ListDir('other', d);\n    Show('left');\n"
                                       "    c.Close;\n  end;\n"));
        ASSERT_TRUE(r.ended);
        const QStringList lines = r.lines();
        const QStringList deleted = after(lines, QStringLiteral("Deleting sub-object: "));
        QStringList left = after(lines, QStringLiteral("left "));
        for (qsizetype i = 0; i < deleted.size(); ++i) {
            EXPECT_TRUE(keys.contains(deleted[i])) << deleted[i].toStdString();
            EXPECT_EQ(deleted.count(deleted[i]), 1) << deleted[i].toStdString();
            for (qsizetype j = i + 1; j < deleted.size(); ++j)
                EXPECT_FALSE(deleted[j].startsWith(deleted[i])) << deleted[j].toStdString() << " after its folder";
        }
        QStringList want{"other/k"};
        for (const QString& k : keys)
            if (!deleted.contains(k) || k == QLatin1String(fail))
                want << k;
        left.sort();
        want.sort();
        EXPECT_EQ(left, want);
        if (fail) {
            EXPECT_TRUE(deleted.contains(QLatin1String(fail)));
            for (const char* folder : {"top/", "top/b/", "top/b/c/"})
                EXPECT_TRUE(left.contains(QLatin1String(folder))) << folder;
            EXPECT_TRUE(linesMatch(lines.mid(lines.indexOf(QStringLiteral("Deleting remote directory top/...")) +
                                             deleted.size() + 1, 2),
                                   {exact(QStringLiteral("Failed to delete directory top/")), exact("delete: 0")}))
                << r.out.constData();
        } else {
            EXPECT_EQ(deleted.size(), keys.size());
            EXPECT_TRUE(lines.contains(QStringLiteral("Remote directory top/ deleted")));
            EXPECT_TRUE(lines.contains(QStringLiteral("delete: -1")));
        }
        const QByteArray gate = server.gateOutput();
        EXPECT_FALSE(gate.contains("early folder") || gate.contains("signature")) << gate.constData();
    }
}

// Keys that another tool put under a prefix, without a folder object: a
// forced deletion takes them all; without ForceDelete, and for a prefix with
// nothing under it, the folder does not exist.
TEST(S3, ForcedDeletionWithoutAFolderObject) {
    S3Peer server;
    ASSERT_TRUE(server.start(false));
    mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
    ASSERT_TRUE(server.fill(QStringLiteral("loose"), {"d/a.txt\t3", "d/b/c.txt\t4", "dd/x\t1"}));
    ScriptRunner ex;
    const RunResult r =
        ex.run(job("  if c.Open then\n  begin\n    c.OpenBucket('loose');\n"
                   "    Log('plain: ' + BoolToStr(c.DeleteDir('d')));\n"
                   "    Log('forced: ' + BoolToStr(c.DeleteDir('d', True)));\n"
                   "    Log('again: ' + BoolToStr(c.DeleteDir('d', True)));\n"
                   "    c.OpenBucket('loose');\n    c.ListDir('d', d);\n    c.ListDir('dd', d);\n"
                   "    Show('left');\n    c.Close;\n  end;\n"));
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(linesMatch(
        r.lines(),
        exactly(kOpened + QStringList{"Opening bucket loose", "Bucket loose opened successfully",
                                      "Remote path d/ does not exist", "plain: 0",
                                      "Deleting remote directory d/...", "Deleting sub-object: d/b/c.txt",
                                      "Deleting sub-object: d/a.txt", "Remote directory d/ deleted",
                                      "forced: -1", "Remote path d/ does not exist", "again: 0",
                                      "Opening bucket loose", "Bucket loose opened successfully",
                                      "left dd/x|1|0", "Disconnected from S3 web service"})))
        << r.out.toStdString();
}

// A forced deletion of many objects while the server hangs: Ctrl+C ends the
// run as aborted at once; without it the network time-out fails the
// deletion, and the script goes on. The time-out is shortened for the test,
// but s3rver takes more than a second for a listing page of a thousand keys
// on a busy machine: with a few hundred keys and a few seconds, only the
// hang runs into it.
TEST(S3, AStalledServerEndsAForcedDeletion) {
    struct Case {
        bool interrupt;
        const char* timeout;
    } cases[] = {{true, "60"}, {false, "5"}};
    QStringList keys{"del/"};
    for (int i = 0; i < 500; ++i)
        keys << QStringLiteral("del/k%1").arg(i, 4, 10, QLatin1Char('0'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interrupt ? "Ctrl+C" : "time-out");
        S3Peer server;
        ASSERT_TRUE(server.start(false));
        mbtest::EnvGuard endpoint("MALLOWBRINE_S3_ENDPOINT", server.endpoint().toUtf8());
        mbtest::EnvGuard timeout("MALLOWBRINE_NETWORK_TIMEOUT", c.timeout);
        ASSERT_TRUE(server.fill(QStringLiteral("del"), keys));
        ScriptRunner ex;
        const ScriptRunner::StalledRun o = ex.runAndStall(
            job("  if c.Open then\n  begin\n    c.OpenBucket('del');\n"
                "    Log('delete: ' + BoolToStr(c.DeleteDir('del', True)));\n    Log('after');\n"
                "    c.Close;\n  end;\n"),
            "Deleting sub-object: ", {server.s3rverPid()}, c.interrupt);
        const QString all = o.lines.join(u'\n');
        EXPECT_LT(o.tookMs, c.interrupt ? 15000 : 30000);
        EXPECT_FALSE(o.lines.contains(QStringLiteral("Remote directory del/ deleted"))) << all.toStdString();
        const qsizetype failed = o.lines.indexOf(QStringLiteral("Failed to delete directory del/"));
        ASSERT_GE(failed, 0) << all.toStdString();
        if (c.interrupt) {
            // The statement that called DeleteDir ends; the next one is not run.
            EXPECT_TRUE(linesMatch(o.lines.mid(failed + 1), {exact("delete: 0"),
                                                             QStringLiteral("Run time: \\d+\\.\\d{3} seconds"),
                                                             exact(QStringLiteral("Script execution aborted"))}))
                << all.toStdString();
        } else {
            EXPECT_TRUE(linesMatch(o.lines.mid(failed + 1),
                                   {exact("delete: 0"), exact("after"), exact("Disconnected from S3 web service"),
                                    QStringLiteral("Run time: \\d+\\.\\d{3} seconds")}))
                << all.toStdString();
        }
    }
}

} // namespace
