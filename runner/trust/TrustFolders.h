#pragma once

#include <QString>

namespace mb {

// A trust folder of the data folder ("SSHSrvKeys", "FTPSSrvCerts",
// "WebDAVSrvCerts", "S3SrvCerts", "SMTPSrvCerts"), without a trailing "/". The data folder is
// the run's CmAppData, or the platform's data folder before the run sets it.
QString trustFolder(const QString& name);

} // namespace mb
