#pragma once

#include <QString>

namespace mb::library {

// Sends a plain-text message over SMTP, on one connection, with user name and
// password when mAuthUser is not empty. When the server offers STARTTLS, the
// connection turns to TLS before anything else is sent, and the server's
// certificate is judged as the other clients judge theirs (trust folder
// "SMTPSrvCerts"): a certificate that is not trusted, or a STARTTLS that is
// refused, fails the mail, and nothing more is sent. A server that offers no
// TLS gets the message in clear, and a password sent so is warned about.
// mTo may list several recipients separated by commas. mAtt is attached when
// it names a regular file, as it was when the mail started (one that shrinks
// meanwhile fails the mail); a name that is missing or a folder leaves the
// message without it, and a pipe, a device or a socket does so with a warning.
// Waits on the server follow the network time-out (networkTimeout()). Logs the
// attempt and its outcome; true when the server accepted the message.
bool SendMail(const QString& mFrom, const QString& mTo, const QString& mSubj, const QString& mText,
              const QString& mAtt, const QString& mServer, int mPort, const QString& mAuthUser,
              const QString& mAuthPass);

} // namespace mb::library
