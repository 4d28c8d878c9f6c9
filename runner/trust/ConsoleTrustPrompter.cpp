/*
 * Builds the terminal versions of the key and certificate questions. Each question is rendered as
 * aligned rows of captions and server-supplied values, ended by the choice line, written to the
 * terminal by ask, and the reply mapped by answerFrom. When no terminal opens, the question is
 * refused and a warning is logged naming the fingerprints and the trust file, with what to put
 * there to trust the server next time.
 */
#include "runner/trust/ConsoleTrustPrompter.h"

#include "runner/common/ControlEscapes.h"
#include "runner/core/TMF.h"
#include "runner/trust/TerminalDevice.h"

#include <QStringList>

namespace mb {

namespace {

// Values come from the server (its software name, certificate fields): kept
// on their row and harmless to the terminal.
QByteArray row(const char* caption, const QString& value) {
    // Captions are padded to 21 columns so the values line up: "Fingerprint (MD5):" has 18
    // characters and gets three spaces. A longer caption is not cut.
    return QByteArray("  ") + QByteArray(caption).leftJustified(21, ' ') + escapeControls(value).toUtf8() +
           '\n';
}

constexpr const char* kChoices =
    "Accept (a), accept and save it for future connections (s), or refuse (r)? [r]: ";

// Case and surrounding blanks are ignored. Anything other than a/accept or s/save, including an
// empty reply, returns the default TrustAnswer, matching the prompt's [r] default.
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

// Returns false only when the terminal cannot be opened. The terminal is opened anew for each
// question.
bool ConsoleTrustPrompter::ask(const QByteArray& text, QByteArray& answer) const {
    TerminalDevice tty(ttyPath_);
    if (!tty.isOpen())
        return false;
    tty.write(text, &MF().Aborted);
    answer = tty.readLine([] { return MF().Aborted.load(); });
    tty.write("\n", &MF().Aborted);
    return true;
}

TrustAnswer ConsoleTrustPrompter::askKey(const KeyQuestion& q) {
    QByteArray text = "\nValidate Server Key\n";
    // A non-empty trusted list means a different key is already trusted for this server, so the
    // warning and the old fingerprints come before the new key's rows.
    if (!q.trusted.empty()) {
        text += "  WARNING: " + changedKeyWarning().toUtf8() + "\n";
        for (const KeyFingerprints& k : q.trusted) {
            text += row("Trusted key (MD5):", k.md5);
            text += row("Trusted key (SHA1):", k.sha1);
        }
        text += "  The key the server shows now:\n";
    }
    text += row("Fingerprint (MD5):", q.md5);
    text += row("Fingerprint (SHA1):", q.sha1);
    text += row("Server address:", q.srvIP);
    text += row("Server software:", q.srvName);
    text += row("Formal validity:", q.valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    text += kChoices;
    QByteArray reply;
    if (ask(text, reply))
        return answerFrom(reply);
    // Without a terminal, the log line quotes the exact key line to place in the trust file, so
    // the key can be trusted by hand.
    const QString keyLine = QString::fromUtf8(q.keyLine.trimmed());
    if (q.trusted.empty()) {
        MF().Log(TMF::lvWarning,
                 QStringLiteral("Server key of %1 refused: no terminal to ask (fingerprint MD5 %2, SHA1 %3). "
                                "To trust it, create the file %4 holding the line: %5")
                     .arg(q.srvIP, q.md5, q.sha1, q.trustFile, keyLine));
        return {};
    }
    QStringList trusted;
    for (const KeyFingerprints& k : q.trusted)
        trusted << QStringLiteral("MD5 %1, SHA1 %2").arg(k.md5, k.sha1);
    MF().Log(TMF::lvWarning,
             QStringLiteral("Server key of %1 refused: a different key is trusted for this server (%2), and it "
                            "now shows MD5 %3, SHA1 %4; there is no terminal to ask. Only if the server's key "
                            "was changed on purpose, trust the new one by creating the file %5 holding the "
                            "line: %6")
                 .arg(q.srvIP, trusted.join(QStringLiteral("; ")), q.md5, q.sha1, q.trustFile, keyLine));
    return {};
}

TrustAnswer ConsoleTrustPrompter::askCertificate(const CertQuestion& q) {
    QByteArray text = "\nValidate Server Certificate\n";
    text += row("Fingerprint (MD5):", q.md5);
    text += row("Fingerprint (SHA1):", q.sha1);
    text += row("Host name/addr:", q.srvHost + QStringLiteral(" (") + q.srvIP + u')');
    text += row("Formal validity:", formalValidity(q));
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
    // A certificate cannot be trusted by a line of text, so the log names the file the certificate
    // would have to be saved as.
    MF().Log(
        TMF::lvWarning,
        QStringLiteral("Server certificate of %1 refused: no terminal to ask (fingerprint MD5 %2, SHA1 %3). "
                       "To trust it, save the certificate as %4 (PKCS #12 with an empty password)")
            .arg(q.srvHost, q.md5, q.sha1, q.trustFile));
    return {};
}

} // namespace mb
