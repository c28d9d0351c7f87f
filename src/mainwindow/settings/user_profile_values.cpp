// The user profile dialog's values (see user_profile_values.h).
#include "user_profile_values.h"

#include "vb_number.h"

namespace morvel {

namespace {
// Blanks only; tabs and other white space stay, as typed.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

QString trimLeadingBlanks(const QString &text)
{
    qsizetype from = 0;
    while (from < text.size() && text.at(from) == u' ')
        ++from;
    return text.mid(from);
}
} // namespace

QString checkText(int value)
{
    return vbStr(value);
}

int checkValueOf(const QString &stored)
{
    const long long v = vbValInt(stored);
    return v == 0 || v == 2 ? static_cast<int>(v) : 1;
}

QString userProfileCaption(const QString &userDataPath)
{
    return QStringLiteral("User Profile [") + userDataPath + u']';
}

UserProfileControls userProfileControls(const SharedState &s)
{
    UserProfileControls c;
    c.smtpTab = s.ActiveSMTP >= 0 && s.ActiveSMTP < 5 ? s.ActiveSMTP : 0;
    for (int p = 0; p < 5; ++p) {
        const auto &smtp = s.SMTPServers[p];
        c.smtp[p] = {smtp[0], smtp[1], smtp[2], smtp[3], smtp[4]};
        const auto &pop = s.POPAccounts[p];
        c.pop[p].server = pop[0];
        c.pop[p].user = pop[1];
        c.pop[p].password = pop[2];
        c.pop[p].active = checkValueOf(pop[3]);
        c.pop[p].check = checkValueOf(pop[4]);
        c.pop[p].remove = checkValueOf(pop[6]);
        c.pop[p].minutes = pop[5];
    }
    return c;
}

void storeUserProfile(const UserProfileControls &c, SharedState &s)
{
    s.UserDataChanged = true;
    s.ActiveSMTP = c.smtpTab;
    for (int p = 0; p < 5; ++p) {
        auto &smtp = s.SMTPServers[p];
        smtp[0] = trimBlanks(c.smtp[p].realEmail);
        smtp[1] = trimBlanks(c.smtp[p].realName);
        smtp[4] = trimLeadingBlanks(c.smtp[p].custom);
        smtp[2] = trimBlanks(c.smtp[p].server);
        smtp[3] = trimBlanks(c.smtp[p].nickname);
        auto &pop = s.POPAccounts[p];
        pop[0] = trimBlanks(c.pop[p].server);
        pop[1] = c.pop[p].user;
        pop[2] = c.pop[p].password;
        pop[3] = checkText(c.pop[p].active);
        pop[4] = checkText(c.pop[p].check);
        pop[6] = checkText(c.pop[p].remove);
        // The interval is number text (" 45"); the bound values and the
        // deactivation value are stored bare ("30", "999", "0"). Readers take
        // the numeric value, so the next Update turns "30" into " 30".
        pop[5] = vbStr(vbVal(c.pop[p].minutes));
        if (vbVal(pop[5]) < 5)
            pop[5] = QStringLiteral("30");
        if (vbVal(pop[5]) > 999)
            pop[5] = QStringLiteral("999");
        // An account without server, user name or password is never active.
        if (pop[0].isEmpty() || pop[1].isEmpty() || pop[2].isEmpty())
            pop[3] = QStringLiteral("0");
    }
}

} // namespace morvel
