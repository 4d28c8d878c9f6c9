// The PROPFIND answers of the servers the client meets: elements found by
// their namespace URI whatever prefix a server picks, only 2xx propstats read.
#include "runner/clients/webdav/Multistatus.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mb;

namespace {

// As nginx's dav-ext module answers: one prefix, a display name, no creation date.
const QByteArray kNginx = R"(<?xml version="1.0" encoding="utf-8" ?>
<D:multistatus xmlns:D="DAV:">
<D:response><D:href>/dav/in%20dir/</D:href>
<D:propstat><D:prop><D:displayname>in dir</D:displayname>
<D:getlastmodified>Sat, 12 Dec 2026 21:39:24 GMT</D:getlastmodified>
<D:resourcetype><D:collection/></D:resourcetype></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
<D:response><D:href>/dav/in%20dir/a%23b.txt</D:href>
<D:propstat><D:prop><D:displayname>a#b.txt</D:displayname><D:getcontentlength>3</D:getcontentlength>
<D:getlastmodified>Tue, 02 Jan 2024 03:04:05 GMT</D:getlastmodified><D:resourcetype/></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
</D:multistatus>)";

// As apache2's mod_dav answers: live properties under lp1:, no display name,
// and the properties it lacks in a 404 propstat.
const QByteArray kApache = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:" xmlns:ns0="DAV:">
<D:response xmlns:lp1="DAV:" xmlns:lp2="http://apache.org/dav/props/">
<D:href>/dav/sub/</D:href>
<D:propstat><D:prop><lp1:resourcetype><D:collection/></lp1:resourcetype>
<lp1:creationdate>2026-12-12T21:39:48Z</lp1:creationdate></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
<D:response xmlns:lp1="DAV:" xmlns:lp2="http://apache.org/dav/props/">
<D:href>/dav/sub/na%C3%AFve%20file.txt</D:href>
<D:propstat><D:prop><lp1:resourcetype/><lp1:creationdate>2024-01-02T03:04:05Z</lp1:creationdate>
<lp1:getcontentlength>12345678901</lp1:getcontentlength>
<lp2:executable>F</lp2:executable></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat>
<D:propstat><D:prop><ns0:displayname>not this</ns0:displayname><ns0:getcontentlength>1</ns0:getcontentlength></D:prop>
<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat></D:response>
</D:multistatus>)";

TEST(Multistatus, NginxAnswer) {
    const std::vector<DavResource> r = readMultistatus(kNginx);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].href, "/dav/in%20dir/");
    EXPECT_TRUE(r[0].isCollection);
    EXPECT_EQ(r[1].displayName, "a#b.txt");
    EXPECT_FALSE(r[1].isCollection);
    EXPECT_EQ(r[1].contentLength, 3);
    EXPECT_FALSE(r[1].created.isValid());
    EXPECT_EQ(r[1].lastModified, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

TEST(Multistatus, ApacheAnswerWithOtherPrefixesAndA404Propstat) {
    const std::vector<DavResource> r = readMultistatus(kApache);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].isCollection);
    EXPECT_TRUE(r[1].displayName.isEmpty());
    EXPECT_EQ(r[1].contentLength, Q_INT64_C(12345678901));
    EXPECT_EQ(r[1].created, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(davHrefName(r[1].href), QStringLiteral("na\u00efve file.txt"));
}

TEST(Multistatus, ElementsGoByNamespaceNotByPrefix) {
    // "D:" bound to another namespace is not DAV's; a default namespace is.
    const QByteArray body = R"(<multistatus xmlns="DAV:" xmlns:D="urn:other">
<response><href>/x/a</href><propstat><prop>
<D:getcontentlength>99</D:getcontentlength><getcontentlength>7</getcontentlength>
<D:displayname>wrong</D:displayname></prop></propstat></response>
<D:response><D:href>/x/b</D:href></D:response></multistatus>)";
    const std::vector<DavResource> r = readMultistatus(body);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].contentLength, 7);
    EXPECT_TRUE(r[0].displayName.isEmpty());
}

TEST(Multistatus, WhatIsNotAMultistatusThrows) {
    for (const QByteArray& body : {QByteArray(), QByteArray("<html><body>404</body></html>"),
                                  QByteArray("<D:multistatus xmlns:D=\"urn:x\"/>"), QByteArray("<a><b></a>")})
        EXPECT_THROW(readMultistatus(body), std::runtime_error) << body.constData();
}

// Read as it arrives, in pieces of any size: each resource is handed on as its
// response ends, and the pieces give what the whole answer gives.
TEST(Multistatus, ReadInPiecesAsWhole) {
    for (const QByteArray& body : {kNginx, kApache}) {
        const std::vector<DavResource> whole = readMultistatus(body);
        for (const qsizetype piece : {1, 3, 64, 100000}) {
            SCOPED_TRACE(piece);
            std::vector<DavResource> read;
            MultistatusReader reader([&](DavResource&& r) { read.push_back(std::move(r)); });
            for (qsizetype at = 0; at < body.size(); at += piece)
                reader.feed(body.constData() + at, std::min(piece, body.size() - at));
            reader.finish();
            ASSERT_EQ(read.size(), whole.size());
            for (size_t i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].href, whole[i].href);
                EXPECT_EQ(read[i].displayName, whole[i].displayName);
                EXPECT_EQ(read[i].isCollection, whole[i].isCollection);
                EXPECT_EQ(read[i].contentLength, whole[i].contentLength);
                EXPECT_EQ(read[i].created, whole[i].created);
                EXPECT_EQ(read[i].lastModified, whole[i].lastModified);
            }
        }
    }
    // The first response is handed on before the rest has come.
    int found = 0;
    MultistatusReader reader([&](DavResource&&) { ++found; });
    const qsizetype cut = kNginx.indexOf("</D:response>") + 13;
    reader.feed(kNginx.constData(), cut);
    EXPECT_EQ(found, 1);
}

// Nothing is ever expanded from a document type, and no text grows without end.
TEST(Multistatus, HostileAnswersThrow) {
    const QByteArray entities = R"(<?xml version="1.0"?>
<!DOCTYPE m [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>
<D:multistatus xmlns:D="DAV:"><D:response><D:href>/x/&b;</D:href></D:response></D:multistatus>)";
    const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE m [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<D:multistatus xmlns:D="DAV:"><D:response><D:href>/x/&e;</D:href></D:response></D:multistatus>)";
    const QByteArray longText = "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/" +
                                QByteArray(MultistatusReader::kMaxText + 1, 'h') +
                                "</D:href></D:response></D:multistatus>";
    const QByteArray cut = kNginx.left(kNginx.size() / 2);
    for (const QByteArray& body : {entities, external, longText, cut}) {
        SCOPED_TRACE(body.left(60).constData());
        EXPECT_THROW(readMultistatus(body), std::runtime_error);
        // In pieces too.
        MultistatusReader reader([](DavResource&&) {});
        EXPECT_THROW(
            {
                for (qsizetype at = 0; at < body.size(); at += 4096)
                    reader.feed(body.constData() + at, std::min<qsizetype>(4096, body.size() - at));
                reader.finish();
            },
            std::runtime_error);
    }
}

// An answer that never closes what it opens, or whose one piece (a tag, a
// comment, an instruction) never ends, makes the parser hold more and more:
// it is refused within a few of its megabytes, long before that memory would
// matter, whether it comes in small pieces or large ones. Deep lock owners
// and properties of other namespaces within bounds still read.
TEST(Multistatus, AnswersThatWouldHoldMoreAndMoreAreRefusedEarly) {
    const QByteArray head = "<?xml version=\"1.0\"?>\n<D:multistatus xmlns:D=\"DAV:\"><D:response>"
                            "<D:href>/dav/a</D:href><D:propstat><D:prop>";
    const struct {
        const char* what;
        QByteArray opening; // after head
        QByteArray repeated;
    } cases[] = {
        {"nesting without end", "", "<D:x>"},
        {"nesting of another namespace", "<o:a xmlns:o=\"urn:o\">", "<o:a>"},
        {"a comment without end", "<!--", "comment "},
        {"an attribute without end", "<D:x a=\"", "value "},
        {"a tag name without end", "<D:x", "name"},
        {"an instruction without end", "<?pi ", "data "},
    };
    constexpr qsizetype kSent = 8 * 1024 * 1024;
    for (const auto& c : cases) {
        for (const qsizetype piece : {qsizetype(64 * 1024), qsizetype(1024 * 1024)}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            // Whole repetitions, so that one piece goes on where the last stopped.
            const QByteArray filler = c.repeated.repeated(piece / c.repeated.size());
            const QByteArray first = head + c.opening;
            qsizetype sent = 0;
            bool refused = false;
            MultistatusReader reader([](DavResource&&) {});
            try {
                reader.feed(first.constData(), first.size());
                for (; sent < kSent; sent += filler.size())
                    reader.feed(filler.constData(), filler.size());
            } catch (const std::runtime_error&) {
                refused = true;
            }
            EXPECT_TRUE(refused);
            EXPECT_LE(sent, 4 * MultistatusReader::kMaxPiece);
        }
    }
    // Within the bounds: deep, but not too deep, and long, but not too long.
    QByteArray deep = "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/dav/a</D:href><D:propstat><D:prop>"
                      "<D:lockdiscovery>";
    for (int i = 0; i < MultistatusReader::kMaxDepth - 8; ++i)
        deep += "<o:x xmlns:o=\"urn:o\">";
    deep += "<!--" + QByteArray(200 * 1024, 'c') + "-->";
    for (int i = 0; i < MultistatusReader::kMaxDepth - 8; ++i)
        deep += "</o:x>";
    deep += "</D:lockdiscovery><D:getcontentlength>7</D:getcontentlength></D:prop></D:propstat></D:response>"
            "</D:multistatus>";
    const std::vector<DavResource> read = readMultistatus(deep);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].contentLength, 7);
}

TEST(Multistatus, HrefPathsAndNames) {
    struct Case {
        const char* href;
        const char* path;
        const char* name;
    } cases[] = {
        {"/dav/in%20dir/", "/dav/in dir", "in dir"},
        {"http://h:8080/dav/a%3Fb%25c", "/dav/a?b%c", "a?b%c"},
        {"https://h", "/", ""},
        {"/", "/", ""},
        {"/dav//x//", "/dav//x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(davHrefPath(QString::fromUtf8(c.href)), QString::fromUtf8(c.path)) << c.href;
        EXPECT_EQ(davHrefName(QString::fromUtf8(c.href)), QString::fromUtf8(c.name)) << c.href;
    }
}

TEST(Multistatus, HttpDates) {
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    struct Case {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"Tue, 02 Jan 2024 03:04:05 GMT", t},
        {"Tuesday, 02-Jan-24 03:04:05 GMT", t},
        {"Tue Jan  2 03:04:05 2024", t},
        {"Tue, 31 Feb 2024 03:04:05 GMT", {}},
        {"yesterday", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseHttpDate(QString::fromLatin1(c.text)), c.expected) << c.text;
}

} // namespace
