#pragma once

#include "runner/clients/FileTransferClient.h"
#include "runner/clients/sftp/SshConnection.h"
#include "runner/trust/SshTrustStore.h"

#include <QString>

#include <vector>

namespace mb {

// The scripts' SFTP client: connection properties, profile, private keys,
// Open and Close, the transfers of FileTransferClient, remote file and folder
// operations and the listing. Every step is logged through MF().
class TSFTPClient : public FileTransferClient, private SshConnection::Observer {
public:
    TSFTPClient();
    ~TSFTPClient() override;


    // Applies the named profile of the profile folder; an unreadable file raises.
    bool LoadProfile(const QString& ProfileName);
    bool Open();
    void Close();
    bool AddPK(const QString& FileName, const QString& PassPhrase = {});
    bool Delete(const QString& RemotePath, bool Recursive = false);
    bool DeleteFiles(const QString& RemotePath, const QString& FileMask, bool Recursive = false);
    bool DeleteDir(const QString& RemDir, bool ForceDelete = false);

    // The authentication types the client tries (1 RHOSTS, 2 public key,
    // 4 password, 8 host-based, 16 keyboard-interactive).
    int authTypes() const { return authTypes_; }
    // The trusted server keys loaded when the client was created, and those accepted and kept since.
    const SshTrustStore& trustedKeys() const { return TKS; }

    static QString authName(int type);
    static QString sftpVersionName(int version);

    // Handlers of the connection's steps.
    void ClientAuthenticationStart(int SupportedAuths);
    void ClientAuthenticationAttempt(int AuthType);
    void ClientAuthenticationFailed(int AuthenticationType);
    void ClientAuthenticationSuccess();
    void ClientBanner(const QByteArray& Text);
    bool ClientKeyValidate(const ServerKey& ServerKey, bool formallyValid);

protected:
    RemoteFileSystem& remote() override;
    void withConnection(const std::function<void()>& work) override;
    int defaultPort() const override { return 22; }

private:
    void DataModuleCreate();
    QString target() const;

    // SshConnection::Observer
    bool keyValidate(const ServerKey& key, bool formallyValid) override;
    void banner(const QByteArray& text) override;
    void authenticationStart(int supportedAuths) override;
    void authenticationAttempt(int authType) override;
    void authenticationFailed(int authType) override;
    void authenticationSuccess() override;
    bool keepGoing() override;
    void waiting() override;

    SshConnection Client;
    std::vector<SshPrivateKey> KS;
    SshTrustStore TKS;
    int authTypes_ = SshConnection::atPublicKey | SshConnection::atPassword | SshConnection::atKeyboard;
};

} // namespace mb
