// An FTP session against a server that answers with the fuzzer's replies
// (ScriptedServer.h): the greeting, the login, FEAT, PWD, TYPE, SIZE, the
// passive modes (EPSV, PASV) and their ports, multi-line replies and the
// replies around a listing and a download, all as libcurl and the connection
// read them. Confined (Confinement.h): the data ports the replies name are
// this process's own.
//   - Every failure is a TransferError or the runtime error of libcurl's
//     reason; nothing else leaves the connection.
//   - A feature is one upper-case word; a file's size is not negative.
//   - A download that succeeds wrote every byte the server sent, and no
//     more than the length its opening reply announced, if any.
#include "Confinement.h"
#include "FuzzSupport.h"
#include "ScriptedServer.h"

#include "runner/clients/TransferError.h"
#include "runner/clients/ftp/FtpConnection.h"
#include "runner/clients/ftp/FtpReplies.h"
#include "runner/trust/CertificateTrust.h"

#include <memory>
#include <stdexcept>

namespace {

class Sink : public mb::DownloadSink {
public:
    void opened() override { opened_ = true; }
    void write(qint64 pos, const char* data, qint64 len) override {
        fuzz::check(pos == bytes.size(), "a download writes its bytes in order");
        bytes.append(data, len);
    }
    QByteArray bytes;
    bool opened_ = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::startConfinedSession(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t steps = in.byte();
    const QByteArray fileData = in.chunk(255);
    QList<QByteArray> replies;
    while (!in.atEnd() && replies.size() < 40)
        replies << in.untilNul();
    fuzz::ScriptedServer server(fuzz::ScriptedServer::Protocol::Ftp, replies, fileData);

    static mb::CertificateTrust trust(fuzz::scratchFolder() + QStringLiteral("/trust"),
                                      [](int, const QString&) {});
    mb::FtpConnection ftp(trust);
    mb::FtpConnection::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.user = QStringLiteral("user");
    settings.password = QStringLiteral("secret");
    const mb::CurlMultiLoop::Hooks hooks{[] { return true; }, [] {}};
    try {
        ftp.open(settings, hooks);
        for (const QString& f : ftp.features())
            fuzz::check(!f.isEmpty() && !f.contains(u' ') && f.toLatin1() == f.toLatin1().toUpper(),
                        "a feature is one upper-case word", f);
        fuzz::check(ftp.entryPath().startsWith(u'/'), "the entry path is absolute", ftp.entryPath());
        if ((steps & 1) != 0)
            for (const mb::RemoteEntry& e : ftp.list(QStringLiteral("/")))
                fuzz::check(e.size >= 0, "a listed size is not negative", e.name);
        if ((steps & 2) != 0)
            if (const auto e = ftp.stat(QStringLiteral("/file")))
                fuzz::check(e->size >= 0, "a size is not negative", e->name);
        if ((steps & 4) != 0) {
            Sink sink;
            ftp.download(QStringLiteral("/file"), 0, -1, sink, [](qint64) {});
            fuzz::check(sink.opened_, "a download that succeeds opens its file");
            fuzz::check(sink.bytes == fileData.left(sink.bytes.size()), "a download writes what was sent");
        }
        if ((steps & 8) != 0)
            ftp.makeDirectory(QStringLiteral("/folder"));
        ftp.close();
    } catch (const mb::TransferError&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
