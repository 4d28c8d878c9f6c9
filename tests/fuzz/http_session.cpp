// HTTP answers as the WebDAV and S3 clients read them, from a server that
// answers each request with the fuzzer's next answer (ScriptedServer.h):
// status lines (also several, after "100 Continue"), header lines, the
// Content-Length, S3's bucket region, bodies, answers cut short. Confined
// (Confinement.h). Beside it, header lines read one by one.
//   - Every failure is a TransferError; header names are trimmed and never
//     empty; a Content-Length read is not negative.
//   - A region that S3 takes from a server is a region's name: no request
//     made after it holds a line break or a blank where none belongs.
#include "Confinement.h"
#include "FuzzSupport.h"
#include "ScriptedServer.h"

#include "runner/clients/TransferError.h"
#include "runner/clients/http/HttpConnection.h"
#include "runner/clients/s3/S3Service.h"
#include "runner/trust/CertificateTrust.h"

#include <stdexcept>

namespace {

void checkResponse(const mb::HttpResponse& r) {
    for (const auto& [name, value] : r.headers) {
        fuzz::check(!name.isEmpty() && name == name.trimmed(), "a header name is trimmed text",
                    QString::fromLatin1(name));
        fuzz::check(value == value.trimmed(), "a header value is trimmed", QString::fromLatin1(value));
    }
    if (const auto n = r.contentLength())
        fuzz::check(*n >= 0, "a length is not negative");
}

void checkSigned(const mb::HttpRequest& r) {
    for (const char c : r.url)
        fuzz::check(c > 0x20 && c != 0x7f, "a URL holds no blank or control character",
                    QString::fromLatin1(r.url));
    for (const QByteArray& h : r.headers)
        fuzz::check(!h.contains('\r') && !h.contains('\n'), "a header line is one line",
                    QString::fromLatin1(h));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::startConfinedSession(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t steps = in.byte();
    QList<QByteArray> answers;
    while (!in.atEnd() && answers.size() < 8)
        answers << in.untilNul();

    // The header lines of the answers, as libcurl hands them over one by one.
    mb::HttpResponse read;
    for (const QByteArray& answer : answers)
        for (const QByteArray& line : answer.split('\n'))
            mb::readHttpHeaderLine(read, line);
    checkResponse(read);

    fuzz::ScriptedServer server(fuzz::ScriptedServer::Protocol::Http, answers, QByteArray());
    static mb::CertificateTrust trust(fuzz::scratchFolder() + QStringLiteral("/trust"),
                                      [](int, const QString&) {});
    mb::HttpConnection http(trust);
    http.setHooks({[] { return true; }, [] {}});
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.port());
    try {
        if ((steps & 1) != 0) {
            mb::HttpRequest get;
            get.url = base + "/file";
            checkResponse(http.perform(get));
        }
        mb::S3Service s3(http, mb::S3Endpoint::parse(QString::fromLatin1(base)));
        s3.setCredentials(QStringLiteral("id"), QStringLiteral("secret"));
        try {
            (void)s3.bucketExists(QStringLiteral("bucket"));
        } catch (const mb::TransferError&) {
        }
        mb::S3Call call;
        call.bucket = QStringLiteral("bucket");
        call.key = QStringLiteral("key");
        checkSigned(s3.signedRequest(call));
        if ((steps & 2) != 0)
            (void)s3.listObjects(QStringLiteral("bucket"), QString());
    } catch (const mb::TransferError&) {
    }
    return 0;
}
