#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace mb {

// Both fingerprints of a key, in lower-case hex.
struct KeyFingerprints {
    QString md5;
    QString sha1;
};

// What the user is asked about an SSH server key that no trust file covers.
struct KeyQuestion {
    QString srvName; // the server's software name
    QString srvIP;   // address + ":" + port, as the script named the server
    QString md5;     // 32 lower-case hex digits
    QString sha1;    // 40 lower-case hex digits
    bool valid = false;
    QString trustFile;  // the file that trusts the key when it is kept
    QByteArray keyLine; // the key in OpenSSH's one-line form
    // The keys trusted for this address and port, when the server shows
    // another one: the question then says plainly that its key changed.
    std::vector<KeyFingerprints> trusted;
};

// What the user is asked about a TLS server certificate that no trust file covers.
struct CertQuestion {
    QString srvHost;
    QString srvIP; // the address of the connection that presented the certificate
    QString md5;
    QString sha1;
    // Why it does not verify for srvHost (ServerCertificate::faults); none: formally valid.
    QStringList faults;
    QString issuerOrg;
    QDate validFrom;
    QDate validTo;
    bool selfSigned = false;
    QString commonName;
    QString org;
    QString orgUnit;
    QString locality;
    QString state;
    QString country;
    QString trustFile;
};

struct TrustAnswer {
    bool accept = false;
    bool keep = false; // store it for later runs (honoured only with accept)
};

// Asks whether to trust a server. The window front shows the dialogs; the
// console front asks on the controlling terminal or refuses.
class TrustPrompter {
public:
    virtual ~TrustPrompter() = default;
    virtual TrustAnswer askKey(const KeyQuestion& question) = 0;
    virtual TrustAnswer askCertificate(const CertQuestion& question) = 0;
};

// The "Formal validity" row: "VALID", or "INVALID" with the faults in brackets.
QString formalValidity(const CertQuestion& question);

// What the key question says when a different key is trusted for the server.
QString changedKeyWarning();

// The prompter the clients ask: the console one until a front installs its own.
TrustPrompter& trustPrompter();
// Installs a prompter (not owned); nullptr restores the console one.
void setTrustPrompter(TrustPrompter* prompter);

} // namespace mb
