#pragma once

#include "runner/trust/TrustPrompter.h"

namespace mb {

// Asks on the controlling terminal, with the dialogs' choices (accept, accept
// and save, refuse; refuse is the default). Without a terminal it refuses and
// logs the fingerprints and the trust file that would trust the server.
class ConsoleTrustPrompter : public TrustPrompter {
public:
    explicit ConsoleTrustPrompter(QString ttyPath = QStringLiteral("/dev/tty"));
    TrustAnswer askKey(const KeyQuestion& question) override;
    TrustAnswer askCertificate(const CertQuestion& question) override;

private:
    // Writes text to the terminal and reads one answer; empty when there is no terminal.
    bool ask(const QByteArray& text, QByteArray& answer) const;
    QString ttyPath_;
};

} // namespace mb
