#pragma once

#include "runner/trust/TrustPrompter.h"

namespace mb {

// Asks through the modal dialogs "Validate Server Key" and "Validate Server Certificate".
class GuiTrustPrompter : public TrustPrompter {
public:
    TrustAnswer askKey(const KeyQuestion& question) override;
    TrustAnswer askCertificate(const CertQuestion& question) override;
};

} // namespace mb
