#include "runner/trust/ConsoleTrustPrompter.h"

#include "runner/common/ControlEscapes.h"
#include "runner/core/TMF.h"
#include "runner/trust/TerminalDevice.h"

namespace mb {

namespace {

// Values come from the server (its software name, certificate fields): kept
// on their row and harmless to the terminal.
QByteArray row(const char* caption, const QString& value) {
    return QByteArray("  ") + QByteArray(caption).leftJustified(21, ' ') + escapeControls(value).toUtf8() +
           '\n';
}

constexpr const char* kChoices =
    "Accept (a), accept and save it for future connections (s), or refuse (r)? [r]: ";

TrustAnswer answerFrom(const QByteArray& reply) {
    const QByteArray a = reply.trimmed().toLower();
    if (a == "a" || a == "accept")
        return {true, false};
    if (a == "s" || a == "save")
        return {true, true};
    return {};
}

} // namespace

ConsoleTrustPrompter::ConsoleTrustPrompter(QString ttyPath) : ttyPath_(std::move(ttyPath)) {}

bool ConsoleTrustPrompter::ask(const QByteArray& text, QByteArray& answer) const {
    TerminalDevice tty(ttyPath_);
    if (!tty.isOpen())
        return false;
    tty.write(text);
    answer = tty.readLine([] { return MF().Aborted.load(); });
    tty.write("\n");
    return true;
}

TrustAnswer ConsoleTrustPrompter::askKey(const KeyQuestion& q) {
    QByteArray text = "\nValidate Server Key\n";
    text += row("Fingerprint (MD5):", q.md5);
    text += row("Fingerprint (SHA1):", q.sha1);
    text += row("Server address:", q.srvIP);
    text += row("Server software:", q.srvName);
    text += row("Formal validity:", q.valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    text += kChoices;
    QByteArray reply;
    if (ask(text, reply))
        return answerFrom(reply);
    MF().Log(TMF::lvWarning,
             QStringLiteral("Server key of %1 refused: no terminal to ask (fingerprint MD5 %2, SHA1 %3). "
                            "To trust it, create the file %4 holding the line: %5")
                 .arg(q.srvIP, q.md5, q.sha1, q.trustFile, QString::fromUtf8(q.keyLine.trimmed())));
    return {};
}

TrustAnswer ConsoleTrustPrompter::askCertificate(const CertQuestion& q) {
    QByteArray text = "\nValidate Server Certificate\n";
    text += row("Fingerprint (MD5):", q.md5);
    text += row("Fingerprint (SHA1):", q.sha1);
    text += row("Host name/addr:", q.srvHost + QStringLiteral(" (") + q.srvIP + u')');
    text += row("Formal validity:", q.valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    text += row("Issued by:", q.issuerOrg);
    text += row("Valid from:", q.validFrom.toString(QStringLiteral("yyyy-MM-dd")));
    text += row("Valid to:", q.validTo.toString(QStringLiteral("yyyy-MM-dd")));
    if (q.selfSigned)
        text += row("Self signed:", QStringLiteral("YES"));
    text += row("Common Name (CN):", q.commonName);
    text += row("Organization:", q.org);
    text += row("Org. Unit:", q.orgUnit);
    text +=
        row("Location:", q.locality + QStringLiteral(" (") + q.state + QStringLiteral(") - ") + q.country);
    text += kChoices;
    QByteArray reply;
    if (ask(text, reply))
        return answerFrom(reply);
    MF().Log(
        TMF::lvWarning,
        QStringLiteral("Server certificate of %1 refused: no terminal to ask (fingerprint MD5 %2, SHA1 %3). "
                       "To trust it, save the certificate as %4 (PKCS #12 with an empty password)")
            .arg(q.srvHost, q.md5, q.sha1, q.trustFile));
    return {};
}

} // namespace mb
