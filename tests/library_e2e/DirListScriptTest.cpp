// The directory list as scripts get it: filled by an SFTP listing from a
// server on loopback whose entries the test makes up, read item by item and
// whole, as the long listing and as XML.
#include "ScriptRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace libe2e;

namespace {

// Month abbreviations, indexed by month minus one, for the listing's date column.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One made-up directory entry, used both to feed the server and to build the expected text and
// XML.
struct Entry {
    QString name;
    qint64 size;
    QDateTime time; // local
    unsigned mode;  // with the type bits
    QString owner, group;
};

// The SFTP server with the made-up listing of "/list".
class ListingServer {
public:
    // Makes a fresh host key with ssh-keygen, writes the entries under folder /list as
    // listing.json, and starts listing_peer.py with port 0, the key, an empty root folder, the
    // listing and the password. Returns false if any step fails or no port is announced.
    bool start(const std::vector<Entry>& entries) {
        const QString key = dir_.filePath("host_ed25519");
        if (mbtest::runProcess("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}).exitCode != 0)
            return false;
        QJsonArray list;
        for (const Entry& e : entries)
            list.append(QJsonObject{{"name", e.name},
                                    {"size", double(e.size)},
                                    {"mtime", double(e.time.toSecsSinceEpoch())},
                                    {"mode", double(e.mode)},
                                    {"owner", e.owner},
                                    {"group", e.group}});
        const QString json = dir_.filePath("listing.json");
        QDir().mkpath(dir_.filePath("root"));
        if (!mbtest::writeFile(json,
                               QJsonDocument(QJsonObject{{"folder", "/list"}, {"entries", list}}).toJson()))
            return false;
        // The server takes a free port itself and says which.
        if (!server_.start("/usr/bin/python3", {mbtest::sourceDir() + "/tests/library_e2e/peers/listing_peer.py",
                                                "0", key, dir_.filePath("root"), json, "pw"}))
            return false;
        // The port is read from the server's output line that starts with READY; 0 means no such
        // line came.
        port_ = mbtest::announcedPort(server_, "READY ");
        return port_ != 0;
    }
    quint16 port() const { return port_; }
    QByteArray log() const { return server_.output(); }

    // Trusts the server's key for the run: the trust file that a user who
    // accepted the key would have.
    bool pinKey(const QString& dataFolder) const {
        // The .pub file holds the key type, the base64 key and a comment, separated by spaces;
        // fewer than two parts cannot be used.
        const QList<QByteArray> parts = mbtest::readFile(dir_.filePath("host_ed25519.pub")).split(' ');
        if (parts.size() < 2)
            return false;
        // The trust file's name carries the address, the port and the hex MD5 of the decoded key
        // blob. Its content is the type and the base64 key, ending in CRLF.
        const QByteArray md5 =
            QCryptographicHash::hash(QByteArray::fromBase64(parts[1]), QCryptographicHash::Md5).toHex();
        const QString folder = dataFolder + "/SSHSrvKeys";
        return QDir().mkpath(folder) &&
               mbtest::writeFile(QStringLiteral("%1/127.0.0.1_%2.%3.srvkey").arg(folder).arg(port_).arg(md5),
                                 parts[0] + ' ' + parts[1] + "\r\n");
    }

private:
    mbtest::TempDir dir_;
    mbtest::ServerProcess server_;
    quint16 port_ = 0;
};

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// One line of the long listing, written out by its columns.
QString listingLine(const Entry& e, bool recent) {
    // Nine permission characters run from bit 8 down to bit 0, and bit % 3 picks r for 2, w for 1
    // and x for 0. So 0755 gives rwxr-xr-x and 0705 gives rwx---r-x.
    QString mode = (e.mode & S_IFMT) == S_IFDIR ? "d" : "-";
    for (int bit = 8; bit >= 0; --bit)
        mode += (e.mode >> bit) & 1 ? QChar("xwr"[bit % 3]) : QChar('-');
    // Folders show size 0 whatever size the server reported, for example 4096.
    const qint64 size = (e.mode & S_IFMT) == S_IFDIR ? 0 : e.size;
    const QDate d = e.time.date();
    // Recent entries show hour and minute, older ones a space and the year. The docs entry from
    // 2014-03-03 14:05 ends in "Mar 03  2014 docs".
    const QString when = recent
                             ? twoDigits(e.time.time().hour()) + ":" + twoDigits(e.time.time().minute()) + " "
                             : " " + QString::number(d.year());
    // The link column is always 1. Owner, group and size are right-justified to 8 characters, and
    // longer values are not cut.
    return mode + "   1 " + e.owner.rightJustified(8) + " " + e.group.rightJustified(8) + " " +
           QString::number(size).rightJustified(8) + " " + kMonths[d.month() - 1] + " " + twoDigits(d.day()) +
           " " + when + " " + e.name + "\r\n";
}

QString xmlText(QString s) {
    // The ampersand is replaced first so that the & of the entities added afterwards is not
    // escaped again; "Größe & <Ü>.txt" becomes "Größe &amp; &lt;Ü&gt;.txt".
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

// One item of the XML form, written out element by element.
QString xmlItem(const Entry& e) {
    const bool dir = (e.mode & S_IFMT) == S_IFDIR;
    QString x = "\t<TDirListItem>\n\t\t<Name>" + xmlText(e.name) + "</Name>\n\t\t<Path>/list</Path>\n";
    // Folders and zero-length files get no Size element.
    if (!dir && e.size != 0)
        x += "\t\t<Size>" + QString::number(e.size) + "</Size>\n";
    // SubElems is always 1 in the expected XML.
    x += QStringLiteral("\t\t<IsDir>%1</IsDir>\n\t\t<SubElems>1</SubElems>\n").arg(dir ? "True" : "False");
    // Six significant digits: the day and one decimal of it.
    x += "\t\t<Time>" + QString::number(dateTimeValue(e.time), 'g', 6) + "</Time>\n";
    x += "\t\t<Owner>" + xmlText(e.owner) + "</Owner>\n\t\t<Group>" + xmlText(e.group) + "</Group>\n";
    const char* const flags[] = {"UserRead", "UserWrite", "UserExe",    "GroupRead", "GroupWrite",
                                 "GroupExe", "OtherRead", "OtherWrite", "OtherExe"};
    // Element i tests bit 8 - i, so UserRead is bit 8 and OtherExe is bit 0, the same order the
    // listing uses.
    for (int i = 0; i < 9; ++i)
        x += QStringLiteral("\t\t<%1>%2</%1>\n").arg(flags[i], (e.mode >> (8 - i)) & 1 ? "True" : "False");
    return x + "\t</TDirListItem>\n";
}

const QString kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Script lines that make client c for the server and log 'could not connect' if Open fails, which
// the test checks for.
QByteArray connect(quint16 port) {
    return "  c := TSFTPClient.Create;\n"
           "  c.ServerAddr := '127.0.0.1';\n"
           "  c.ServerPort := " +
           QByteArray::number(port) +
           ";\n"
           "  c.Username := 'tester';\n"
           "  c.Password := 'pw';\n"
           "  if not c.Open then Log('could not connect');\n";
}

class DirListScript : public LibraryScript {
protected:
    // Starts the server with these entries and runs the script's body with a
    // client c that is connected to it.
    QStringList runListing(const std::vector<Entry>& entries, const QByteArray& decls,
                           const QByteArray& body) {
        // The server must be running and its key pinned in the run's data folder before the script
        // runs; if either fails, the test is marked failed and no script runs.
        if (!server_.start(entries) || !server_.pinKey(data())) {
            ADD_FAILURE() << "the SFTP server did not start: " << server_.log().constData();
            return {};
        }
        // c is declared ahead of the test's own declarations and connected ahead of its body.
        return lines(withHelpers("var c: TSFTPClient;\n" + decls, connect(server_.port()) + body));
    }
    // The lines that the script itself logged with this prefix.
    static QStringList logged(const QStringList& all, const QString& prefix) {
        // Keeps only the lines that begin with the prefix, with the prefix removed, so other
        // logged lines do not disturb the comparisons.
        QStringList out;
        for (const QString& l : all)
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }

    ListingServer server_;
};

} // namespace

TEST_F(DirListScript, LongListingAndXmlOfAListing) {
    const QDate today = QDate::currentDate();
    // The oldest day that still counts as recent: the same day number six months back.
    const int thresholdYear = today.month() > 6 ? today.year() : today.year() - 1;
    const int thresholdMonth = today.month() > 6 ? today.month() - 6 : today.month() + 6;
    const QDate boundary(thresholdYear, thresholdMonth, today.day());
    const QDate lastOfMonth(thresholdYear, thresholdMonth,
                            QDate(thresholdYear, thresholdMonth, 1).daysInMonth());
    // Without that day in its month, the month's last day is already too old.
    const QDate dayBefore = boundary.isValid() ? boundary.addDays(-1) : lastOfMonth;
    const auto at = [](const QDate& d, int h, int m, int s = 0) { return QDateTime(d, QTime(h, m, s)); };

    struct Row {
        Entry entry;
        bool recent;
    };
    // big.iso's size needs more than 32 bits. The last row's name and group test XML escaping and
    // non-ASCII text.
    std::vector<Row> rows{
        // In the client's order: folders first, then by name.
        {{"docs", 4096, at(QDate(2014, 3, 3), 14, 5, 9), S_IFDIR | 0755, "alice", "staff"}, false},
        {{"pub", 4096, at(today, 0, 0), S_IFDIR | 0705, "root", "root"}, true},
        {{"a.txt", 5, at(today, 10, 30), S_IFREG | 0644, "alice", "staff"}, true},
        {{"before.txt", 12, at(dayBefore, 18, 0), S_IFREG | 0640, "alice", "staff"}, false},
        {{"big.iso", 5368709120LL, at(QDate(2020, 2, 29), 12, 0), S_IFREG | 0600, "backupuser", "backups"},
         false},
    };
    // boundary.txt, exactly six months old, is expected in the recent form; it is left out when
    // that day does not exist.
    if (boundary.isValid())
        rows.push_back({{"boundary.txt", 7, at(boundary, 12, 0), S_IFREG | 0644, "alice", "staff"}, true});
    // A mode of only the regular-file type, with no permission bits, so its permission column
    // reads all dashes.
    rows.push_back({{"empty", 0, at(QDate(1999, 12, 31), 22, 30), S_IFREG, "u", "g"}, false});
    // Dated 400 days ahead, this entry is expected with hour and minute, like the recent ones.
    rows.push_back(
        {{"future.dat", 123456789, at(today.addDays(400), 3, 0), S_IFREG | 0444, "alice", "staff"}, true});
    rows.push_back({{QString::fromUtf8("Größe & <Ü>.txt"), 0, at(QDate(2001, 9, 9), 4, 30), S_IFREG | 0777,
                     "bob", QString::fromUtf8("ümläute")},
                    false});
    std::vector<Entry> entries;
    // The expected text and XML are built in the rows' order, which is the order the client is
    // expected to list them in.
    QString text, xml = kDeclaration + "<DirList>\n";
    for (const Row& r : rows) {
        entries.push_back(r.entry);
        text += listingLine(r.entry, r.recent);
        xml += xmlItem(r.entry);
    }
    xml += "</DirList>\n";

    // AsText and AsXML are saved once before ListDir, for an empty list, and once after it.
    const QStringList got = runListing(entries, "var L: TDirList;\n",
                                       "  L := TDirList.Create;\n"
                                       "  StringToFile(L.AsText, 'empty.txt');\n"
                                       "  StringToFile(L.AsXML, 'empty.xml');\n"
                                       "  c.ListDir('/list', L);\n"
                                       "  StringToFile(L.AsText, 'list.txt');\n"
                                       "  StringToFile(L.AsXML, 'list.xml');\n"
                                       "  L.Free;\n"
                                       "  c.Close;\n");
    EXPECT_FALSE(got.contains("could not connect")) << got.join('\n').toStdString();
    // Whether an entry counts as recent depends on today, so nothing is compared if midnight
    // passed while the script ran.
    if (QDate::currentDate() != today)
        GTEST_SKIP() << "the day changed during the run";
    EXPECT_EQ(mbtest::readFile(work("empty.txt")), QByteArray());
    // An empty list's text is empty, and its XML is a self-closing DirList element after the
    // declaration.
    EXPECT_EQ(QString::fromUtf8(mbtest::readFile(work("empty.xml"))), kDeclaration + "<DirList />\n");
    EXPECT_EQ(QString::fromUtf8(mbtest::readFile(work("list.txt"))), text);
    EXPECT_EQ(QString::fromUtf8(mbtest::readFile(work("list.xml"))), xml);
}

TEST_F(DirListScript, ItemsTheirPropertiesAndTheListsMembers) {
    const QDateTime when(QDate(2014, 3, 3), QTime(14, 5, 9));
    // The entries are given in the order b, a, sub; the script is expected to see the folder first
    // and then the files by name.
    const std::vector<Entry> entries{
        {"b.txt", 3, when, S_IFREG | 0640, "alice", "staff"},
        {"a.txt", 5, when, S_IFREG | 0644, "bob", "users"},
        {"sub", 4096, when, S_IFDIR | 0750, "carol", "staff"},
    };
    // B turns a Boolean into T or F in the logged lines, as the expected strings show.
    const QByteArray body =
        "  L := TDirList.Create;\n"
        "  M := TDirList.Create;\n"
        "  S := TStringList.Create;\n"
        "  c.ListDir('/list', L);\n"
        "  Log('count ' + IntToStr(L.Count));\n"
        "  for i := 0 to L.Count - 1 do begin\n"
        "    it := L[i];\n"
        "    Log('item ' + it.FullName + '|' + it.Name + '|' + it.Path + '|' + IntToStr(it.Size) + '|' +\n"
        "      B(it.IsDir) + '|' + IntToStr(it.SubElems) + '|' + FormatDateTime('yyyy-mm-dd hh:nn:ss', "
        "it.Time) +\n"
        "      '|' + it.Owner + '|' + it.Group + '|' + B(it.UserRead) + B(it.UserWrite) + B(it.UserExe) +\n"
        "      B(it.GroupRead) + B(it.GroupWrite) + B(it.GroupExe) + B(it.OtherRead) + B(it.OtherWrite) +\n"
        "      B(it.OtherExe) + '|' + it.ClassName);\n"
        "  end;\n"
        "  it := L.Items[2];\n"
        "  Log('third ' + it.Name);\n"
        // Scripts may change every published property.
        "  it.Name := 'c.bin'; it.Path := ''; it.Size := 6000000000; it.IsDir := False; it.SubElems := 12;\n"
        "  it.Time := EncodeDate(2001, 9, 9) + EncodeTime(4, 30, 0, 0); it.Owner := 'o'; it.Group := 'g';\n"
        "  it.UserRead := True; it.UserWrite := True; it.UserExe := False;\n"
        "  it.GroupRead := False; it.GroupWrite := False; it.GroupExe := True;\n"
        "  it.OtherRead := True; it.OtherWrite := False; it.OtherExe := True;\n"
        "  Log('changed ' + it.FullName + '|' + IntToStr(L[2].Size));\n"
        "  StringToFile(L.AsText, 'changed.txt');\n"
        "  M.Assign(L);\n"
        "  Log('copy ' + IntToStr(M.Count) + ' ' + B(M.AsXML = L.AsXML) + ' ' + B(M.AsText = L.AsText));\n"
        "  L.Clear;\n"
        "  Log('cleared ' + IntToStr(L.Count) + ' ' + IntToStr(M.Count) + ' ' + M[2].Name);\n"
        "  try\n"
        "    Log(M[3].Name);\n"
        "  except\n"
        "    Log('index: ' + ExceptionMessage);\n"
        "  end;\n"
        "  try\n"
        "    M.Assign(S);\n"
        "  except\n"
        "    Log('assign: ' + ExceptionMessage);\n"
        "  end;\n"
        "  c.ListDir('/list', M);\n"
        "  Log('listed again ' + IntToStr(M.Count) + ' ' + M[2].Name);\n"
        // An item freed by the script leaves its list.
        "  M[0].Free;\n"
        "  Log('freed ' + IntToStr(M.Count) + ' ' + M[0].Name + ' ' + M[1].Name);\n"
        "  S.Free;\n"
        "  M.Free;\n"
        "  L.Free;\n"
        "  c.Close;\n";
    const QStringList got =
        runListing(entries, "var L, M: TDirList; S: TStringList; it: TDirListItem; i: Integer;\n", body);
    EXPECT_EQ(logged(got, "count "), QStringList{"3"});
    // sub reports size 0, and its 0750 gives the flags TTTTFTFFF; a.txt's 0644 gives TTFTFFTFF.
    // Every item's Path is /list and its SubElems is 1.
    EXPECT_EQ(logged(got, "item "),
              (QStringList{
                  "/list/sub|sub|/list|0|T|1|2014-03-03 14:05:09|carol|staff|TTTTFTFFF|TDirListItem",
                  "/list/a.txt|a.txt|/list|5|F|1|2014-03-03 14:05:09|bob|users|TTFTFFTFF|TDirListItem",
                  "/list/b.txt|b.txt|/list|3|F|1|2014-03-03 14:05:09|alice|staff|TTFTFFFFF|TDirListItem"}));
    // Index 2 through Items is b.txt, the last entry in folders-first order.
    EXPECT_EQ(logged(got, "third "), QStringList{"b.txt"});
    // With Path emptied, FullName is a slash followed by the name. The size changed through it
    // shows through L[2].
    EXPECT_EQ(logged(got, "changed "), QStringList{"/c.bin|6000000000"});
    const QStringList listing = QString::fromUtf8(mbtest::readFile(work("changed.txt"))).split("\r\n");
    ASSERT_EQ(listing.size(), 4); // three lines and the empty rest after the last break
    // The changed flags give -rw---xr-x, and SubElems 12 fills the link column. The 2001 time
    // shows the year, and the ten-digit size overruns its eight-wide column.
    EXPECT_EQ(listing[2], "-rw---xr-x  12        o        g 6000000000 Sep 09  2001 c.bin");
    EXPECT_EQ(logged(got, "copy "), QStringList{"3 T T"});
    // Clearing L leaves M with its three items and the changed name, so Assign copied the items.
    EXPECT_EQ(logged(got, "cleared "), QStringList{"0 3 c.bin"});
    EXPECT_EQ(logged(got, "index: "), QStringList{"List index out of bounds (3)"});
    EXPECT_EQ(logged(got, "assign: "), QStringList{"Cannot assign a TStringList to a TDirList"});
    // Listing into a list that already holds three items leaves three, so ListDir replaces the
    // contents.
    EXPECT_EQ(logged(got, "listed again "), QStringList{"3 b.txt"});
    // Freeing M[0] removes it from M, and the remaining items move down.
    EXPECT_EQ(logged(got, "freed "), QStringList{"2 a.txt b.txt"});
}

TEST_F(DirListScript, AnIndexOutsideTheListEndsTheRun) {
    // Both indexes fail on an empty list, including the negative one, and the message carries the
    // index.
    const QStringList cases[] = {
        {"  Log(L[0].Name);\n", "List index out of bounds (0)"},
        {"  Log(L[-1].Name);\n", "List index out of bounds (-1)"},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c[0].toStdString());
        const ScriptResult r = run("var L: TDirList;\nbegin\n  L := TDirList.Create;\n" + c[0].toUtf8() +
                                   "  Log('not reached');\nend.\n");
        EXPECT_FALSE(r.completed);
        // No exit code was set, so the uncaught error gives 1; the log holds only the
        // runtime-error line, never 'not reached'.
        EXPECT_EQ(r.exitCode, 1) << r.err.constData(); // an uncaught error
        ASSERT_EQ(r.lines.size(), 1) << r.out.constData();
        EXPECT_TRUE(r.lines[0].startsWith("Runtime error: " + c[1])) << r.lines[0].toStdString();
    }
}
