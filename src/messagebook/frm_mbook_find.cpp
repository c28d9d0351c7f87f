// Find and Find Next in the message text, without regard to case.
#include "frm_mbook.h"

#include "beep.h"
#include "dialogs.h"

namespace morvel {

void frmMBook::selectFound(int position, int length)
{
    txtMessage->setFocus();
    txtMessage->setSelStart(position - 1);
    txtMessage->setSelLength(length);
}

void frmMBook::mnuFind_Click()
{
    if (selectedTab() == 2)
        return; // the extra panel has no message text to search
    const std::optional<QString> answer =
        InputBox(QStringLiteral("Enter search text:"), QStringLiteral("Find Text in Message"), FindText);
    if (!answer || answer->isEmpty())
        return;
    const qsizetype at = txtMessage->Text().indexOf(*answer, 0, Qt::CaseInsensitive);
    if (at < 0) {
        Beep();
        return;
    }
    FindPos = static_cast<int>(at) + 1;
    FindText = *answer;
    selectFound(FindPos, static_cast<int>(answer->size()));
}

void frmMBook::mnuFindNext_Click()
{
    if (FindText.isEmpty() || FindPos == 0) {
        Beep();
        return;
    }
    // From the character after the last match's first one.
    const qsizetype at = txtMessage->Text().indexOf(FindText, FindPos, Qt::CaseInsensitive);
    if (at < 0) {
        Beep();
        FindPos = 1; // the next search starts at the second character
        return;
    }
    FindPos = static_cast<int>(at) + 1;
    selectFound(FindPos, static_cast<int>(FindText.size()));
}

} // namespace morvel
