#pragma once

#include <QString>
#include <QStringList>

namespace mb {

class TFTPSProfile;

// The profile folder as the profile manager keeps it.

// A profile's name: its file name without folder and extension.
QString ProfileDisplayName(const QString& path);

// The profile files of one kind ("*.sftp") in the folder itself, not in its
// subfolders (a profile is named by its file name alone), sorted by name
// without regard to case; full paths.
QStringList listProfileFiles(const QString& folder, const char* extension);

// Why a name cannot name a profile file, or an empty text when it can: a
// blank name, "." and "..", and names holding "/", "\" or NUL would name no
// file or one outside the folder.
QString profileNameProblem(const QString& name);

// The Password element for a typed password: its Encrypt3 text, or nothing
// when it is blank (the blanks of a real password are kept).
QString storedPassword(const QString& typed);

// The channel-security item of an FTP(S) profile: 0 plain FTP, 1 explicit
// and 2 implicit TLS; and back (item 0 leaves the mode as it is).
int channelSecurityItem(const TFTPSProfile& profile);
void applyChannelSecurity(TFTPSProfile& profile, int item);

// Renames a profile file without ever replacing another one.
struct ProfileRename {
    bool renamed = false;
    QString newPath;
    QString warning; // why not, when not renamed
};
ProfileRename renameProfileFile(const QString& path, const QString& newName);

} // namespace mb
