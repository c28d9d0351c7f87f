// The folders of a decryption session run through the real programs: the
// launchers, mrvdec, pgp and zapfile copied into a program folder, and the
// work, Inbox and attachment folders and files the retrieval options name.
#pragma once

#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace morvel::test {

// Fills the shared settings after resetSharedState(); false when a program
// could not be copied.
inline bool layOutDecryptorFolder(const TempFolder &root)
{
    SharedState &s = shared();
    s.ProgramDir = root.mkdir("prog");
    for (const char *name : {"DecMin.pif", "DecWin.pif", "mrvdec", "pgp", "zapfile"}) {
        const QString to = root.file(QString("prog/") + name);
        if (!QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR) + '/' + name, to)) {
            ADD_FAILURE() << "cannot copy " << name;
            return false;
        }
    }
    s.Settings[SetWorkPath] = root.mkdir("work");
    s.Settings[SetWipeCommand] = "del";
    s.RetText[1] = root.mkdir("Inbox");
    s.RetText[2] = root.mkdir("Attach");
    s.RetText[3] = root.file("Inbox/Mail.txt");
    s.RetText[4] = root.file("Inbox/Dec.txt");
    s.RetText[6] = "pgp";
    s.RetCheck[1] = 3;
    s.RetCheck[4] = 1; // minimised
    return true;
}

} // namespace morvel::test
