#pragma once

#include "shared/crypto/THashBaseWhirlpool.h"

#include <memory>

namespace mb {

// Whirlpool in its first version of 2000 (Whirlpool-0).
class THash_Whirlpool : public THashBaseWhirlpool {
public:
    // The class reference for the class operations of TDECHash.
    static std::unique_ptr<TDECHash> Make();

protected:
    void InitDigest() override;
};

} // namespace mb
