#pragma once

#include <QString>

namespace mb::library {

// Sends a plain-text message over SMTP (no TLS), with user name and password
// when mAuthUser is not empty. mTo may list several recipients separated by
// commas; mAtt is attached when it names an existing file. Logs the attempt
// and its outcome; true when the server accepted the message.
bool SendMail(const QString& mFrom, const QString& mTo, const QString& mSubj, const QString& mText,
              const QString& mAtt, const QString& mServer, int mPort, const QString& mAuthUser,
              const QString& mAuthPass);

} // namespace mb::library
