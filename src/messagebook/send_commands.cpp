/*
 * Pure rules over the shared settings and a book's fields: the five SMTP menu entries, whether a
 * book can skip its run, the sender text, the local-folder check and the extra header block of a
 * message sent without a run.
 */
#include "send_commands.h"

#include <QRegularExpression>

namespace morvel {

std::array<SmtpMenuEntry, 5> smtpMenuEntries(const SharedState &s)
{
    std::array<SmtpMenuEntry, 5> entries;
    for (int p = 0; p < 5; ++p) {
        const QString n = QString::number(p + 1);
        SmtpMenuEntry &e = entries[p];
        // An entry is enabled only when the profile's columns 0 and 2 are both set. Only then may
        // column 3 replace the numbered caption, cut to ten characters.
        e.checked = p == s.ActiveSMTP;
        e.caption = QStringLiteral("&") + n + QStringLiteral(" Send via SMTP ") + n;
        if (!s.SMTPServers[p][0].isEmpty() && !s.SMTPServers[p][2].isEmpty()) {
            const QString nickname = s.SMTPServers[p][3];
            if (!nickname.isEmpty())
                e.caption = QStringLiteral("&") + n + QStringLiteral(" Send via ") + nickname.left(10);
            e.enabled = true;
        }
    }
    return entries;
}

bool bookNeedsNoRun(const BookRunNeeds &book)
{
    // A count of 1 is the list's blank line alone.
    return book.remailerCount == 1 && book.attachCount == 1 && book.from.isEmpty() && book.encrypt.isEmpty() &&
           book.sign.isEmpty() && book.archiveEncrypt.isEmpty();
}

QString smtpSender(const QString &address, const QString &name)
{
    return name.isEmpty() ? address : u'"' + name + QStringLiteral("\" <") + address + u'>';
}

bool isLocalFolderServer(const QString &server)
{
    // Any server text starting with "/" counts as a folder.
    return server.startsWith(u'/');
}

QString plainOtherHeaders(const std::array<QString, 2> &names, const std::array<QString, 2> &values,
                          const QString &freeHeaders, const QString &customHeader)
{
    const QString crLf = QStringLiteral("\r\n");
    QString h;
    for (int i = 0; i < 2; ++i) {
        if (names[i].isEmpty() || values[i].isEmpty())
            continue;
        QString name = names[i];
        // Trailing blanks are dropped, so the name "X-Tag:  " with the value "v" gives "X-Tag: v".
        while (name.endsWith(u' '))
            name.chop(1);
        h += name + u' ' + values[i] + crLf;
    }
    if (freeHeaders.contains(QRegularExpression(QStringLiteral("[^ ]"))))
        h += freeHeaders;
    if (!h.endsWith(crLf))
        h += crLf;
    // With nothing before it, the custom header is the first line: no empty
    // line ahead of it, which would end the header block there.
    if (!customHeader.isEmpty())
        h = (h == crLf ? QString() : h) + customHeader + crLf;
    // With nothing set at all, h is a lone CR LF here and the result is "".
    if (h.endsWith(crLf))
        h.chop(2);
    return h;
}

} // namespace morvel
