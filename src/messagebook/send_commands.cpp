#include "send_commands.h"

namespace morvel {

std::array<SmtpMenuEntry, 5> smtpMenuEntries(const SharedState &s)
{
    std::array<SmtpMenuEntry, 5> entries;
    for (int p = 0; p < 5; ++p) {
        const QString n = QString::number(p + 1);
        SmtpMenuEntry &e = entries[p];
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
    return book.remailerCount == 1 && book.attachCount == 1 && book.from.isEmpty() && book.encrypt.isEmpty() &&
           book.sign.isEmpty() && book.archiveEncrypt.isEmpty();
}

} // namespace morvel
