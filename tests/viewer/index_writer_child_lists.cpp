// The two lists the index writer child alternates between.
#include "message_record.h"

#include <QList>

using namespace morvel;

// Each record i is named M<i>.ML0, with the subject prefix plus i and a size of 5000 plus i.
QList<MessageRecord> indexList(int count, const QString &subject)
{
    QList<MessageRecord> list;
    for (int i = 0; i < count; ++i) {
        MessageRecord r;
        r.FileName = QStringLiteral("M%1.ML0").arg(i);
        r.MsgType = QStringLiteral("Msg");
        r.Subject = subject + QString::number(i);
        r.Sender = QStringLiteral("sender");
        r.DateText = QStringLiteral("Tue, 1 Dec 2026");
        r.Flags = QStringLiteral("* ");
        r.Size = 5000 + i;
        // The file times step one second from 10:00, so no two records share a time.
        r.FileDate = QDateTime(QDate(2026, 12, 1), QTime(10, 0)).addSecs(i);
        list.append(r);
    }
    return list;
}

