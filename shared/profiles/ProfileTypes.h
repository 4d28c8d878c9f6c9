#pragma once

#include <QString>

#include <optional>

namespace mb {

// TLS handshake mode of an FTPS connection.
enum class TFtpsMode : int { modeExplicit = 0, modeImplicit = 1 };

// How much of the WebDAV protocol a server is trusted to support.
enum class TWebDAVAccess : int { wdaFull = 0, wdaLimited = 1, wdaCloudSafe = 2 };

QString ftpsModeName(TFtpsMode mode);
// The mode of that name (without regard to case), or none.
std::optional<TFtpsMode> ftpsModeFromName(const QString& name);

QString webDAVAccessName(TWebDAVAccess access);

} // namespace mb
