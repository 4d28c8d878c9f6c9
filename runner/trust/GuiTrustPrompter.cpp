/*
 * accept is true only when the dialog's Execute returns QDialog::Accepted; keep is handed to
 * Execute along with the question.
 */
#include "runner/trust/GuiTrustPrompter.h"

#include "runner/trust/TCertDlg.h"
#include "runner/trust/TKeyDlg.h"

namespace mb {

TrustAnswer GuiTrustPrompter::askKey(const KeyQuestion& question) {
    TrustAnswer a;
    a.accept = TKeyDlg::Execute(question, a.keep) == QDialog::Accepted;
    return a;
}

TrustAnswer GuiTrustPrompter::askCertificate(const CertQuestion& question) {
    TrustAnswer a;
    a.accept = TCertDlg::Execute(question, a.keep) == QDialog::Accepted;
    return a;
}

} // namespace mb
