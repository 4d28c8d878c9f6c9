#pragma once

#include "shared/profiles/ProfileTypes.h"

#include <QString>

namespace mb {

// Connection settings for one FTP or FTPS server, kept as a ".ftps" file in the
// profile folder. Password holds the Encrypt3 text, never the plain password.
class TFTPSProfile {
public:
    static constexpr const char* kRootName = "FTPSProfile";
    static constexpr const char* kExtension = ".ftps";

    QString ServerAddr;
    qint32 ServerPort = 21;
    QString Username;
    QString Password;
    QString Certificate;
    qint32 ULSpeedLimit = 0;
    qint32 DLSpeedLimit = 0;
    bool Compression = false;
    bool CaseSensitive = false;
    bool PassiveMode = false;
    bool UseFTPS = false;
    TFtpsMode FTPSMode = TFtpsMode::modeExplicit;

    // True whenever it returns; every failure raises.
    bool LoadFromFile(const QString& Filename);
    void SaveToFile(const QString& Filename) const;

    // The properties in their stored order, each handed to visit(name, member).
    template <class Self, class Visitor> static void visitProperties(Self& p, Visitor& visit) {
        visit("ServerAddr", p.ServerAddr);
        visit("ServerPort", p.ServerPort);
        visit("Username", p.Username);
        visit("Password", p.Password);
        visit("Certificate", p.Certificate);
        visit("ULSpeedLimit", p.ULSpeedLimit);
        visit("DLSpeedLimit", p.DLSpeedLimit);
        visit("Compression", p.Compression);
        visit("CaseSensitive", p.CaseSensitive);
        visit("PassiveMode", p.PassiveMode);
        visit("UseFTPS", p.UseFTPS);
        visit("FTPSMode", p.FTPSMode);
    }
};

} // namespace mb
