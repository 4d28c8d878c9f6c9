#include "runner/library/AddToZip.h"

#include "runner/core/TMF.h"
#include "runner/library/FileMatch.h"
#include "runner/platform/FileStatus.h"
#include "runner/platform/FileSystem.h"
#include "shared/paths/FilePaths.h"
#include "shared/platform/NativePath.h"
#include "shared/platform/ReplacementFile.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/NameInMessage.h"

#include <QFile>

#include <zip.h>

namespace mb::library {

namespace {

// The archive is written at its close; a run that is aborted meanwhile stops
// it there, and the archive stays as it was.
int cancelWhenAborted(zip_t*, void*) {
    return MF().Aborted.load() ? 1 : 0;
}

bool addFiles(const QString& fileMask, const QString& zipFile) {
    const QString folder = ExtractFilePath(fileMask);
    const QString mask = ExtractFileName(fileMask);
    const platform::FileStatus archive = platform::fileStatus(zipFile);

    QStringList matches;
    for (const QString& name : MatchingNames(folder, mask)) {
        const platform::FileStatus st = platform::fileStatus(folder + name);
        // Only regular files: reading a pipe or a device could block the run for good.
        if (st.isFile && !st.sameFileAs(archive))
            matches.append(name);
    }

    // An archive with no entries is never written, so nothing would be saved:
    // that is no success.
    if (matches.isEmpty() && !archive.exists)
        return false;

    // The archive is rewritten beside itself and renamed into place: an
    // archive behind a link is the one the link points to, and the link stays.
    const QByteArray archiveName = followFinalLinks(nativePath(zipFile));
    if (archiveName.isEmpty())
        return false;
    int error = 0;
    zip_t* za = zip_open(archiveName.constData(), ZIP_CREATE, &error);
    if (!za)
        return false;
    zip_register_cancel_callback_with_state(za, &cancelWhenAborted, nullptr, nullptr);
    for (const QString& name : matches) {
        zip_source_t* src = zip_source_file(za, nativePath(folder + name).constData(), 0, -1);
        // An entry is named by the file's own bytes; one that is not UTF-8
        // is stored as it is (no UTF-8 mark: it is no UTF-8).
        const QByteArray entry = encodeUtf8(name);
        const zip_flags_t encoding = hasByteUnits(name) ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_UTF_8;
        if (!src || zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE | encoding) < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    // The files are read here; a failure leaves the archive as it was.
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    return true;
}

} // namespace

bool AddToZip(const QString& fileMask, const QString& zipFile) {
    MF().Log(TMF::lvStart, QStringLiteral("Adding file(s) %1 to archive %2")
                               .arg(nameInMessage(fileMask), nameInMessage(zipFile)));
    if (addFiles(fileMask, zipFile)) {
        MF().Log(TMF::lvInfo, QStringLiteral("File(s) successfully added to zip archive"));
        return true;
    }
    MF().Log(TMF::lvError, QStringLiteral("Error while adding file(s) to zip archive"));
    return false;
}

} // namespace mb::library
