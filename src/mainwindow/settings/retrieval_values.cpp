// The retrieval options dialog's values (see retrieval_values.h).
#include "retrieval_values.h"

#include "vb_number.h"

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

RetrievalControls retrievalControls(const SharedState &s)
{
    RetrievalControls c;
    c.txtRet = s.RetText;
    // A size limit of 0 (or none) shows as an empty box.
    if (vbVal(c.txtRet[7]) == 0)
        c.txtRet[7].clear();
    // The first group's button, then the second's: a destination of 0 (never
    // stored here) selects the first group's "all" and leaves both
    // destinations clear.
    for (int choice : {int(s.RetCheck[0]), int(s.RetCheck[1])})
        if (choice >= 0 && choice <= 4) {
            const int first = choice <= 2 ? 0 : 3, last = choice <= 2 ? 2 : 4;
            for (int i = first; i <= last; ++i)
                c.optRet[i] = i == choice;
        }
    for (int i = 0; i < 16; ++i)
        c.chkRet[i] = s.RetCheck[i + 4] == 0 || s.RetCheck[i + 4] == 2 ? s.RetCheck[i + 4] : 1;
    c.txtAlias = aliasText(s.Aliases);
    return c;
}

QString aliasText(const Table<QString, 101, 2> &aliases)
{
    QString text;
    for (const auto &alias : aliases) {
        if (alias[0].isEmpty())
            break;
        text += alias[0] + CrLf + alias[1] + CrLf;
    }
    return text;
}

bool aliasTextHasBlankLine(const QString &text)
{
    return text.startsWith(CrLf) || text.contains(CrLf + CrLf);
}

void parseAliasText(const QString &text, Table<QString, 101, 2> &aliases)
{
    QStringList lines = text.split(CrLf);
    if (lines.last().isEmpty())
        lines.removeLast(); // the text ended with a line break (or was empty)
    int row = 0, column = 0;
    for (const QString &line : lines) {
        if (row > 100)
            break;
        aliases[row][column] = line;
        row += column;
        column = 1 - column;
    }
    if (row <= 100)
        aliases[row][0].clear();
}

void storeRetrievalControls(const RetrievalControls &c, SharedState &s)
{
    s.RetText = c.txtRet;
    if (!s.RetText[0].isEmpty() && !s.RetText[0].endsWith(CrLf))
        s.RetText[0] += CrLf;
    for (int i = 0; i <= 2; ++i)
        if (c.optRet[i])
            s.RetCheck[0] = static_cast<quint8>(i);
    s.RetCheck[1] = c.optRet[3] ? 3 : 4;
    for (int i = 0; i < 16; ++i)
        s.RetCheck[i + 4] = static_cast<quint8>(c.chkRet[i]);
    parseAliasText(c.txtAlias, s.Aliases);
    s.UserDataChanged = true;
}

} // namespace morvel
