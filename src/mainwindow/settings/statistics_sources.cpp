// The one table of statistics, list and key sources (see statistics_sources.h).
// No current public services are known here: the services carry reserved
// ".invalid" names that the user replaces by typing a source; the maker's
// files live on the host of the update page.
#include "statistics_sources.h"

#include "shared_state.h"

#include <QUrl>

namespace morvel {

namespace {
// A finger entry: finger("rlist", 'a') gives "Finger: rlist@stats-a.invalid".
QString finger(const QString &user, char service)
{
    return QStringLiteral("Finger: %1@stats-%2.invalid").arg(user).arg(QChar::fromLatin1(service));
}

QString web(char service, const QString &file)
{
    return QStringLiteral("http://stats-%1.invalid/%2").arg(QChar::fromLatin1(service)).arg(file);
}

// The bare finger address, without the "Finger: " prefix, for the gateway queries.
QString address(const QString &user, char service)
{
    return QStringLiteral("%1@stats-%2.invalid").arg(user).arg(QChar::fromLatin1(service));
}

// Web finger gateways: the finger address in the path and query.
QString gateway1(const QString &user, char service)
{
    return QStringLiteral("http://stats-%1.invalid:8001/finger?").arg(QChar::fromLatin1(service)) +
           address(user, service);
}
QString gateway2(const QString &user, char service)
{
    // The second and third gateways use fixed hosts; only the finger address after them changes.
    return QStringLiteral("http://gateway-2.invalid/cgi-bin/finger?") + address(user, service);
}
QString gateway3(const QString &user, char service)
{
    return QStringLiteral("http://gateway-3.invalid/cgi-bin/tech/finger.cgi?flux=") + address(user, service);
}

// Keeps everything of DefaultUpdateURL except its path, which becomes "/" followed by the file
// name.
QString maker(const QString &file)
{
    QUrl url(DefaultUpdateURL);
    url.setPath(u'/' + file);
    return url.toString();
}
} // namespace

// Boxes 0 to 2 share one list of nine entries and boxes 3 to 5 one of ten; boxes 6, 7 and 8 give
// eight, eight and seven entries; any other number, negative included, gives an empty list.
QStringList statisticsSources(int box)
{
    switch (box) {
    case 0: case 1: case 2:
        return {finger(QStringLiteral("rlist"), 'a'), finger(QStringLiteral("rlist"), 'b'),
                web('b', QStringLiteral("rlist.html")), gateway1(QStringLiteral("rlist"), 'a'),
                gateway1(QStringLiteral("rlist"), 'b'), finger(QStringLiteral("rlist"), 'c'),
                web('c', QStringLiteral("rlist.html")), gateway2(QStringLiteral("rlist"), 'a'),
                gateway3(QStringLiteral("rlist"), 'a')};
    case 3: case 4: case 5:
        return {finger(QStringLiteral("mlist"), 'a'), finger(QStringLiteral("mlist"), 'b'),
                finger(QStringLiteral("mlist"), 'd'), web('b', QStringLiteral("mlist.html")),
                gateway1(QStringLiteral("mlist"), 'a'), gateway1(QStringLiteral("mlist"), 'b'),
                gateway1(QStringLiteral("mlist"), 'd'), web('c', QStringLiteral("mixmaster-list.html")),
                gateway2(QStringLiteral("mlist"), 'a'), gateway3(QStringLiteral("mlist"), 'a')};
    // Only the type2 list and the two key lists offer a file from the maker's site; for the type2
    // list that file is "type2.lis", not "type2.list".
    case 6:
        return {finger(QStringLiteral("type2.list"), 'a'), finger(QStringLiteral("type2.list"), 'e'),
                web('e', QStringLiteral("type2.list")), maker(QStringLiteral("type2.lis")),
                web('b', QStringLiteral("type2.list")), gateway1(QStringLiteral("type2.list"), 'a'),
                web('c', QStringLiteral("type2.list")), web('f', QStringLiteral("type2.html"))};
    case 7:
        // The second finger entry asks service e for the user "mixmaster-keys" rather than
        // "pubring.mix".
        return {finger(QStringLiteral("pubring.mix"), 'a'), finger(QStringLiteral("mixmaster-keys"), 'e'),
                web('e', QStringLiteral("pubring.mix")), maker(QStringLiteral("pubring.mix")),
                web('b', QStringLiteral("pubring.mix")), gateway1(QStringLiteral("pubring.mix"), 'a'),
                web('c', QStringLiteral("pubring.mix")), web('f', QStringLiteral("pubring.html"))};
    case 8:
        return {finger(QStringLiteral("remailer-keys"), 'a'), web('b', QStringLiteral("pubring.asc")),
                web('c', QStringLiteral("pgpkeys")), maker(QStringLiteral("remkeys.txt")),
                gateway1(QStringLiteral("remailer-keys"), 'a'), gateway2(QStringLiteral("remailer-keys"), 'a'),
                gateway3(QStringLiteral("remailer-keys"), 'a')};
    default:
        return {};
    }
}

} // namespace morvel
