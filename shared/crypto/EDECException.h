#pragma once

#include <QString>

#include <stdexcept>

namespace mb {

// Errors of the cipher and hash framework and of the stored-password cipher.
class EDECException : public std::runtime_error {
public:
    explicit EDECException(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace mb
