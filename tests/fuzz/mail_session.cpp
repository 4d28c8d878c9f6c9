// SendMail against a server that answers with the fuzzer's replies
// (ScriptedServer.h): the greeting, EHLO and its extensions, AUTH, MAIL,
// RCPT, DATA and the reply to the message, single- and multi-line, as the
// mail transport reads them. Confined (Confinement.h). SendMail reports
// success only when the server took the message: it answered the message's
// end with 2xx.
#include "Confinement.h"
#include "FuzzSupport.h"
#include "ScriptedServer.h"

#include "runner/library/SendMail.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::startConfinedSession(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t options = in.byte();
    QList<QByteArray> replies;
    while (!in.atEnd() && replies.size() < 24)
        replies << in.untilNul();
    bool sent = false;
    bool taken = false;
    {
        fuzz::ScriptedServer server(fuzz::ScriptedServer::Protocol::Smtp, replies, QByteArray());
        const QString user = (options & 1) != 0 ? QStringLiteral("user") : QString();
        sent =
            mb::library::SendMail(QStringLiteral("Me <me@example.org>"),
                                  QStringLiteral("you@example.org, \"Doe, J\" <j@example.org>"),
                                  QStringLiteral("Subject"), QStringLiteral("Text\r\n.\r\nmore"), QString(),
                                  QStringLiteral("127.0.0.1"), server.port(), user, QStringLiteral("secret"));
        taken = server.messageTaken();
    }
    fuzz::check(!sent || taken, "a mail reported sent was taken by the server");
    return 0;
}
