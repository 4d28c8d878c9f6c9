#pragma once

#include "runner/clients/FileTransferClient.h"
#include "runner/clients/ftp/FtpConnection.h"
#include "runner/trust/CertificateTrust.h"

#include <QString>
#include <QStringList>

namespace mb {

class TDirList;

// The scripts' FTP and FTPS client: connection properties, profile, client
// certificate, Open and Close, the transfers of FileTransferClient, remote
// file and folder operations and the listing. Every step is logged through MF().
class TFTPSClient : public FileTransferClient {
public:
    // The scripts' TFtpsMode.
    enum { modeExplicit = 0, modeImplicit = 1 };

    TFTPSClient();
    ~TFTPSClient() override;

    // Compression (kept for scripts and profiles) is not used: TLS no longer compresses.
    bool PassiveMode() const { return passive_; }
    void setPassiveMode(bool value) { passive_ = value; }
    bool UseFTPS() const { return useFtps_; }
    void setUseFTPS(bool value) { useFtps_ = value; }
    int FTPSMode() const { return fIntMode; }
    void setFTPSMode(int value) { fIntMode = value == modeImplicit ? modeImplicit : modeExplicit; }

    // Applies the named profile of the profile folder; an unreadable file raises.
    bool LoadProfile(const QString& ProfileName);
    bool Open();
    void Close();
    bool AddCert(const QString& FileName, const QString& Password);
    bool Delete(const QString& RemotePath, bool Recursive = false);
    bool DeleteFiles(const QString& RemotePath, const QString& FileMask, bool Recursive = false);
    // An error while testing whether RemDir is there (no connection, say)
    // raises (TransferError) instead of logging the failure line.
    bool DeleteDir(const QString& RemDir, bool ForceDelete = false);

    // "SSL/TLS error code %d: " and what the code means, at level 4.
    void ClientSSLError(int ErrorCode, bool Fatal, bool Remote);

    // The name of a TLS protocol version as the connection line shows it ("TLS v1.2").
    static QString tlsVersionName(int version);
    // The extensions of the connection line, in their order, that features holds.
    static QString extensionText(const QStringList& features);

    bool connecting() const { return trust_.connecting(); }
    const CertificateTrust& certificates() const { return trust_; }

protected:
    RemoteFileSystem& remote() override;
    bool listsOwnership() const override { return false; }
    int defaultPort() const override { return 21; }

private:
    void DataModuleCreate();
    QString target(const QString& scheme) const;
    // Delete and DeleteFiles: the files below path that pattern takes, folder
    // by folder (TransferEngine::removeFiles); a name of the pattern that
    // finds no file fails (teRemoteNotFound) once the others are deleted.
    void deleteMatching(const QString& path, const QString& pattern, bool recursive);

    CertificateTrust trust_;
    FtpConnection Client;
    int fIntMode = modeExplicit;
    bool passive_ = false;
    bool useFtps_ = false;
};

} // namespace mb
