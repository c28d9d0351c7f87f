// The book worker: started by the DOS worker for modes m, M (a message
// book) and n, N (a nym book, no passphrase) with the
// argument string (mode letter, tag, passphrase, a double quote, signer
// key) on its standard input. The passphrase stays in memory and pipes.
#include "book_run.h"
#include "command_tail.h"
#include "nym_run.h"
#include "tool_support.h"

#include <iostream>
#include <string>

// No application object: the worker needs no event loop (its child
// processes are waited for directly), and one costs every run its setting up.
int main()
{
    std::string text = toolsupport::readJobString(std::cin);
    std::optional<mrvbook::CommandTail> tail = mrvbook::parseCommandTail(text);
    toolsupport::wipe(text);
    if (!tail) {
        std::cerr << "mrvbook: the argument string is not a mode, a tag and a tail" << std::endl;
        return 2;
    }
    mrvbook::RunInput input;
    input.programDir = QString::fromStdString(toolsupport::folderOf(toolsupport::selfExecutable()));
    input.tag = QString::fromStdString(tail->tag);
    input.passphrase = QByteArray(tail->passphrase.data(), qsizetype(tail->passphrase.size()));
    input.signerKey = QString::fromUtf8(tail->signerKey.data(), qsizetype(tail->signerKey.size()));
    toolsupport::wipe(tail->passphrase);
    const bool nym = tail->mode == 'n' || tail->mode == 'N';
    const int status = nym ? mrvbook::runNymBook(input) : mrvbook::runBook(input);
    input.passphrase.fill('\0');
    return status;
}
