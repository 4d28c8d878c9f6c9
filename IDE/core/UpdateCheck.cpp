/*
 * Works out where the update check looks, layering built-in addresses under settings and an
 * environment variable. It turns the version service's HTTP answer into a version string and
 * compares it as text with the running one.
 */
#include "IDE/core/UpdateCheck.h"

#include "IDE/core/UpdateAddressesBuiltIn.h"
#include "shared/ini/IniFile.h"

#include <QRegularExpression>
#include <QUrl>

namespace mb {

UpdateAddresses updateAddresses(const IniFile& settings) {
    return updateAddresses(settings,
                           {QStringLiteral(MB_UPDATE_VERSION_URL), QStringLiteral(MB_UPDATE_DOWNLOAD_URL)});
}

UpdateAddresses updateAddresses(const IniFile& settings, const UpdateAddresses& builtIn) {
    const QString section = QStringLiteral("Update");
    UpdateAddresses result = builtIn;
    // It tests valueExists rather than a non-empty read, so a key present but empty still replaces
    // the built-in address.
    if (settings.valueExists(section, QStringLiteral("VersionURL")))
        result.versionUrl = settings.readString(section, QStringLiteral("VersionURL")).trimmed();
    if (settings.valueExists(section, QStringLiteral("DownloadURL")))
        result.downloadUrl = settings.readString(section, QStringLiteral("DownloadURL")).trimmed();
    // This is applied last, so it overrides the settings' version address while the download
    // address stays as set.
    if (qEnvironmentVariableIsSet("MALLOWBRINE_UPDATE_URL"))
        result.versionUrl = qEnvironmentVariable("MALLOWBRINE_UPDATE_URL").trimmed();
    return result;
}

QString unknownVersion() {
    return QStringLiteral("0.0.0.0");
}

QString versionFromAnswer(int httpStatus, const QByteArray& body) {
    // Status and size are checked before decoding, so an oversized body is never matched.
    if (httpStatus != 200 || body.size() > kMaxVersionAnswer)
        return unknownVersion();
    static const QRegularExpression fourNumbers(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    const QString text = QString::fromLatin1(body.trimmed());
    return fourNumbers.match(text).hasMatch() ? text : unknownVersion();
}

bool isUpdateNews(const QString& newest, const QString& own) {
    return newest != own && newest != unknownVersion();
}

QString updateNoticeText(const QString& newest) {
    return QStringLiteral("The version of Mallowbrine you're running is not up to date. Please update your "
                          "Mallowbrine to version %1")
        .arg(newest);
}

bool isWebPageAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace mb
