// The folders of a decryption session run through the real programs: the
// launchers, mrvdec, pgp and zapfile copied into a program folder, and the
// work, Inbox and attachment folders and files the retrieval options name.
#pragma once

#include "gpg_home.h"
#include "real_programs_desktop.h"
#include "scripted_dialogs.h"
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

// Sessions through the real programs: a throwaway gpg home that PGPPATH
// names while the suite runs, and the folders laid out for each test.
class DecryptorSessionTest : public DialogTest {
protected:
    static void SetUpTestSuite()
    {
        home_ = new GpgHome("dec", {"--no-symkey-cache"}, 120000);
        qputenv("PGPPATH", home_->path().toUtf8());
    }
    static void TearDownTestSuite()
    {
        qunsetenv("PGPPATH");
        delete home_;
        home_ = nullptr;
    }
    void SetUp() override
    {
        resetSharedState();
        ASSERT_TRUE(layOutDecryptorFolder(root));
    }
    inline static GpgHome *home_ = nullptr;
    TempFolder root;
    RealProgramsDesktop desk;
};

} // namespace morvel::test
