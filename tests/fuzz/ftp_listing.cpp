// FTP listings as servers send them: LIST lines in the Unix and DOS forms and
// MLSD facts, and the deletion patterns matched against the names read. No
// name that is read may be empty or hold CR, LF or NUL, and no size is negative.
#include "FuzzSupport.h"

#include "runner/clients/ftp/FtpListing.h"
#include "runner/clients/ftp/RemotePattern.h"

#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int mode = in.byte();
    const QString pattern = QString::fromUtf8(in.chunk(16));
    const QByteArray text = in.rest();
    const QDateTime now(QDate(2024, 2, 29), QTime(23, 59), Qt::LocalTime);
    std::unique_ptr<mb::RemotePattern> matcher;
    try {
        matcher = std::make_unique<mb::RemotePattern>(pattern, (mode & 2) != 0);
    } catch (const std::invalid_argument&) {
    }
    for (const mb::RemoteEntry& e : mb::parseListing(text, (mode & 1) != 0, now)) {
        fuzz::check(!e.name.isEmpty(), "a listed name is not empty", e.name);
        for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(0)})
            fuzz::check(!e.name.contains(c), "a listed name holds no line break or NUL", e.name);
        fuzz::check(e.size >= 0, "a size is not negative", e.name);
        fuzz::check(e.permissions <= 0777, "permissions are the nine rwx bits", e.name);
        if (matcher)
            matcher->matches(e.name);
    }
    return 0;
}
