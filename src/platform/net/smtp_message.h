// The parts of one SMTP transaction built from the control's members: the
// envelope addresses and the DATA bytes (RFC 5321 3.3, 4.5.2).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace morvel {

struct SmtpHeaders {
    QString date, from, to, cc, replyTo, subject;
    QString other; // lines joined by CR LF (or LF)
};

// The addresses of a header value: each comma-separated entry (commas inside
// quotes or angle brackets do not part them) gives the text between "<" and
// ">", else the entry trimmed. Empty entries are left out.
QStringList envelopeAddresses(const QString &value);

// Checks that no one-line member holds CR or LF (which would end the header
// block early); the error text, or empty.
QString checkHeaderLines(const SmtpHeaders &h, const QString &bcc);

// The header block (Date, From, To, Cc, Reply-To, Subject, then the other
// lines less empty ones), an empty line and the body with CR LF line ends,
// dot-stuffed and ended by the lone "." line. The body's bytes are passed on
// as they are otherwise.
QByteArray smtpData(const SmtpHeaders &h, const QByteArray &body);

// True when a byte above 127 stands in data (8BITMIME is then declared).
bool needs8Bit(const QByteArray &data);

} // namespace morvel
