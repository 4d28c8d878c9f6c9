#pragma once

#include <QString>

namespace mb {

// Connection settings for one SFTP server, kept as a ".sftp" file in the
// profile folder. Password holds the Encrypt3 text, never the plain password.
class TSFTPProfile {
public:
    static constexpr const char* kRootName = "SFTPProfile";
    static constexpr const char* kExtension = ".sftp";

    QString ServerAddr;
    qint32 ServerPort = 22;
    QString Username;
    QString Password;
    QString PublicKey;
    qint32 ULSpeedLimit = 0;
    qint32 DLSpeedLimit = 0;
    bool Compression = false;
    bool CaseSensitive = false;
    bool OnlyWellKnown = false;
    QString Root = QStringLiteral("/");

    // True whenever it returns; every failure raises.
    bool LoadFromFile(const QString& Filename);
    void SaveToFile(const QString& Filename) const;

    // The properties in their stored order, each handed to visit(name, member).
    template <class Self, class Visitor> static void visitProperties(Self& p, Visitor& visit) {
        visit("ServerAddr", p.ServerAddr);
        visit("ServerPort", p.ServerPort);
        visit("Username", p.Username);
        visit("Password", p.Password);
        visit("PublicKey", p.PublicKey);
        visit("ULSpeedLimit", p.ULSpeedLimit);
        visit("DLSpeedLimit", p.DLSpeedLimit);
        visit("Compression", p.Compression);
        visit("CaseSensitive", p.CaseSensitive);
        visit("OnlyWellKnown", p.OnlyWellKnown);
        visit("Root", p.Root);
    }
};

} // namespace mb
