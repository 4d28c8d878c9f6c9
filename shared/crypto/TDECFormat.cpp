#include "shared/crypto/TDECFormat.h"

namespace mb {

const TDECFormat& formatOrCopy(const TDECFormat* format) {
    static const TFormat_Copy copy;
    return format ? *format : copy;
}

} // namespace mb
