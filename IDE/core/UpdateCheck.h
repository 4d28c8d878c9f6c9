#pragma once

#include <QByteArray>
#include <QString>

namespace mb {

class IniFile;

// The addresses of the update check: the version service, which answers the
// newest version as text, and the download page. An empty version address
// means no check.
struct UpdateAddresses {
    QString versionUrl;
    QString downloadUrl;
};

// The built-in addresses (set when the program is built; empty by default),
// then [Update] VersionURL and DownloadURL of the editor's settings (a key
// that is there wins, also when empty), then $MALLOWBRINE_UPDATE_URL for the
// version address when it is set.
UpdateAddresses updateAddresses(const IniFile& settings);
UpdateAddresses updateAddresses(const IniFile& settings, const UpdateAddresses& builtIn);

// "0.0.0.0": the answer when the newest version is not known.
QString unknownVersion();

// Longest answer taken from the version service, in bytes.
constexpr qsizetype kMaxVersionAnswer = 64;

// The newest version from the service's answer: the trimmed body of an HTTP
// 200 of at most kMaxVersionAnswer bytes that is four numbers joined by dots;
// unknownVersion() for anything else.
QString versionFromAnswer(int httpStatus, const QByteArray& body);

// Whether the newest version is news: known and not the own version, compared
// as text (an older one counts too).
bool isUpdateNews(const QString& newest, const QString& own);

QString updateNoticeText(const QString& newest);
inline QString updateNoticeCaption() {
    return QStringLiteral("Mallowbrine update available!");
}
inline QString updateNoticeTitle() {
    return QStringLiteral("Update Available");
}
inline QString updateDownloadButtonText() {
    return QStringLiteral("Download the Update now!");
}

// Whether an address may be handed to the desktop's browser: http or https with a host.
bool isWebPageAddress(const QString& address);

} // namespace mb
