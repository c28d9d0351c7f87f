/*
 * Turns the header members into what SMTP needs. envelopeAddresses extracts bare addresses for
 * MAIL FROM and RCPT TO, and checkHeaderLines refuses header values holding CR, LF or NUL.
 * smtpData builds the DATA payload with dot stuffing and the closing "." line, and needs8Bit
 * decides on BODY=8BITMIME. smtpData writes header values unchanged, so checkHeaderLines is run on
 * the values before it.
 */
#include "smtp_message.h"

namespace morvel {

QStringList envelopeAddresses(const QString &value)
{
    QStringList entries;
    QString current;
    bool quoted = false;
    int angle = 0;
    for (const QChar c : value) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'<')
            ++angle;
        else if (!quoted && c == u'>' && angle > 0)
            --angle;
        // Commas and semicolons split entries only outside quotes and angle brackets, so "\"Doe,
        // J\" <j@x>, k@y" gives two entries. A '>' with no open '<' is ignored.
        if ((c == u',' || c == u';') && !quoted && angle == 0) {
            entries.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    entries.append(current);
    QStringList addresses;
    for (const QString &entry : entries) {
        QString address = entry.trimmed();
        // The last <...> outside quotes holds the address.
        const qsizetype open = address.lastIndexOf(u'<');
        const qsizetype close = address.lastIndexOf(u'>');
        if (open >= 0 && close > open)
            address = address.mid(open + 1, close - open - 1).trimmed();
        // Empty entries, such as those from ",," or an empty value, are dropped.
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QString checkHeaderLines(const SmtpHeaders &h, const QString &bcc)
{
    // bcc is passed on its own because SmtpHeaders does not hold it.
    const std::pair<const char *, const QString *> members[] = {
        {"Date", &h.date}, {"From", &h.from},       {"To", &h.to},           {"Cc", &h.cc},
        {"BCc", &bcc},     {"Reply-To", &h.replyTo}, {"Subject", &h.subject},
    };
    for (const auto &[name, value] : members)
        if (value->contains(u'\r') || value->contains(u'\n') || value->contains(QChar(0)))
            return QStringLiteral("The %1 header cannot hold a line break.").arg(QLatin1String(name));
    return {};
}

namespace {

void addHeader(QByteArray &out, const char *name, const QString &value)
{
    if (value.isEmpty())
        return;
    out += name;
    out += ": ";
    out += value.toUtf8();
    out += "\r\n";
}

// Every line end made CR LF, each line that begins with "." given one more
// (RFC 5321 4.5.2), and the last line ended.
void appendStuffed(QByteArray &out, const QByteArray &text)
{
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // CR LF, a lone CR and a lone LF each become one CR LF, so "a\r\rb" gets two line
            // ends.
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    if (!lineStart)
        out += "\r\n";
}

} // namespace

QByteArray smtpData(const SmtpHeaders &h, const QByteArray &body)
{
    QByteArray header;
    addHeader(header, "Date", h.date);
    addHeader(header, "From", h.from);
    addHeader(header, "To", h.to);
    addHeader(header, "Cc", h.cc);
    addHeader(header, "Reply-To", h.replyTo);
    addHeader(header, "Subject", h.subject);
    QString other = h.other;
    other.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Blank lines are dropped, since one would end the header block early.
    for (const QString &line : other.split(u'\n'))
        if (!line.trimmed().isEmpty())
            header += line.toUtf8() + "\r\n";
    QByteArray out;
    // Only a capacity hint: body/40 leaves room for added CRs and dots.
    out.reserve(header.size() + body.size() + body.size() / 40 + 16);
    // The header is stuffed too, so a header line starting with "." gains a second dot.
    appendStuffed(out, header);
    out += "\r\n";
    appendStuffed(out, body);
    // appendStuffed always leaves the body ended, so ".\r\n" is alone on its line.
    out += ".\r\n";
    return out;
}

bool needs8Bit(const QByteArray &data)
{
    for (const char c : data)
        if (static_cast<unsigned char>(c) > 127)
            return true;
    return false;
}

} // namespace morvel
