#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The parts of a mail message that SendMail puts together itself: address
// lists and header texts. The body and the attachment are MIME parts that the
// mail transport encodes.
namespace mb::library {

struct MailAddress {
    QString name;    // the display name, may be empty
    QString address; // what the envelope uses
};

// Splits a comma-separated address list ("a@x, Name <b@y>, \"Doe, J\" <c@z>").
// Commas inside quotes, angle brackets or comments do not split; empty items are dropped.
QList<MailAddress> ParseMailAddresses(const QString& list);

// A header text as it may stand in a header: unchanged when it is printable
// ASCII, else as UTF-8 encoded words (base64), folded onto continuation lines.
QByteArray EncodeHeaderText(const QString& text);

// An address list as a header value: display names quoted or encoded as
// needed, long lists folded.
QByteArray FormatAddressHeader(const QList<MailAddress>& addresses);

// The attachment's Content-Disposition header line when its file name is not
// printable ASCII: the name as a UTF-8 parameter (percent-encoded), so the
// message stays 7-bit and a line break in a name cannot start a header.
// Empty when the name may stand as it is.
QByteArray AttachmentDisposition(const QString& fileName);

// The attachment's Content-Type, from its file name's extension: the common
// types of images, text, web pages and documents, else
// "application/octet-stream".
QByteArray AttachmentType(const QString& fileName);

} // namespace mb::library
