// Connection profiles as the profile reader sees them: any file read as an
// SFTP and an FTPS profile; what reads is saved and must read back the same.
#include "FuzzSupport.h"

#include "shared/crypto/StoredPassword.h"
#include "shared/profiles/ProfileReader.h"
#include "shared/profiles/ProfileTypes.h"
#include "shared/profiles/ProfileWriter.h"
#include "shared/profiles/TFTPSProfile.h"
#include "shared/profiles/TSFTPProfile.h"

#include <QStringList>

#include <exception>

namespace {

// Every property as "name=value", in the stored order.
struct Dump {
    QStringList lines;
    void operator()(const char* name, const QString& v) { lines << QLatin1String(name) + u'=' + v; }
    void operator()(const char* name, qint32 v) { lines << QLatin1String(name) + u'=' + QString::number(v); }
    void operator()(const char* name, bool v) { lines << QLatin1String(name) + QLatin1String(v ? "=1" : "=0"); }
    void operator()(const char* name, mb::TFtpsMode v) {
        lines << QLatin1String(name) + u'=' + mb::ftpsModeName(v);
    }
};

template <class Profile> QStringList dump(Profile& p) {
    Dump d;
    Profile::visitProperties(p, d);
    return d.lines;
}

template <class Profile> void readAndSave(const QString& path) {
    Profile p;
    try {
        mb::loadProfile(p, path);
    } catch (const std::exception&) {
        return; // malformed XML or a number that is not one: the profile is refused
    }
    (void)mb::Decrypt3(p.Password);
    const QString copy = fuzz::scratchFolder() + QStringLiteral("/copy") + QLatin1String(Profile::kExtension);
    mb::saveProfile(p, copy);
    Profile again;
    mb::loadProfile(again, copy);
    fuzz::check(dump(again) == dump(p), "a saved profile reads back the same",
                dump(p).join(u'|') + QStringLiteral("\n  ") + dump(again).join(u'|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::writeScratchFile(
        QStringLiteral("in.profile"), QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    readAndSave<mb::TSFTPProfile>(path);
    readAndSave<mb::TFTPSProfile>(path);
    return 0;
}
