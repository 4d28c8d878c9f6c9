#pragma once

#include "shared/platform/StopFlag.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mb {

// The stored-password cipher that keeps profile passwords and built scripts.
// One pass: AES-256 in cmCBCx under a key that KDFx over Whirlpool-0 derives
// from the pass phrase's UTF-16LE bytes and a 16-byte random seed; the Base64
// text of seed, ciphertext and MAC. Three passes under built-in pass phrases
// make the stored form.

// Each pass takes an optional stop flag (a whole built script takes seconds)
// and gives up once it is set.

// One pass. Raises only when the random source or memory fails. Empty when
// stopped (an enciphered text never is).
QString EncryptString(const QString& plain, const QString& passPhrase, StopFlag stop = nullptr);
// One pass with the caller's 16-byte seed; EncryptString is this with a random seed.
QString EncryptStringWithSeed(const QString& plain, const QString& passPhrase, const QByteArray& seed,
                              StopFlag stop = nullptr);
// Raises EDECException "Invalid data" when the text is too short or its MAC
// does not match, and when stopped.
QString DecryptString(const QString& text, const QString& passPhrase, StopFlag stop = nullptr);

// Empty when stopped.
QString Encrypt3(const QString& plain, StopFlag stop = nullptr);
// The plain text, or an empty text when anything fails; never raises.
QString Decrypt3(const QString& text) noexcept;
// The plain text, or no value when anything fails (or it was stopped), so
// that an enciphered empty text and a failure can be told apart.
std::optional<QString> TryDecrypt3(const QString& text, StopFlag stop = nullptr) noexcept;

} // namespace mb
