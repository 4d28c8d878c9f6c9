#pragma once

#include <QString>

#include <stdexcept>

namespace mb {

// An error that a host operation raises into the script: the run (or the
// script's own try statement) receives it with the system's message text.
class HostError : public std::runtime_error {
public:
    explicit HostError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace mb
