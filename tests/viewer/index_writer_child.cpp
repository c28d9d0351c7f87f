// Rewrites one folder's index over and over, alternating two lists, until
// it is killed: the test that kills it checks the file is always one whole
// index or the other.
#include "clock.h"
#include "folder_index.h"

#include <QCoreApplication>

using namespace morvel;

QList<MessageRecord> indexList(int count, const QString &subject);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    const QList<MessageRecord> lists[2] = {indexList(750, QStringLiteral("first ")),
                                           indexList(700, QStringLiteral("second "))};
    for (unsigned n = 0;; ++n)
        if (!saveFolderIndex(QString::fromLocal8Bit(argv[1]), lists[n % 2], QStringLiteral("1.0"), now()))
            return 1;
}
