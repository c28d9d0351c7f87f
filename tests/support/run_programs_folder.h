// A program folder for runs through the real launchers: the launchers,
// mrvdos, mrvbook, pgp and zapfile copied in, the PGP and wipe commands set,
// and an environment in which the started programs find the user's keys
// (PGPPATH) and no display (runs stay out of terminal windows). The
// environment is put back when the object goes.
#pragma once

#include "shared_state.h"

#include <QFile>
#include <gtest/gtest.h>

namespace morvel::test {

class RunProgramsFolder {
public:
    RunProgramsFolder(const QString &folder, const QString &keyHome) : savedDisplay_(qgetenv("DISPLAY"))
    {
        for (const char *name : {"MRVMin.pif", "MRVWin.pif", "mrvdos", "mrvbook", "pgp", "zapfile"})
            EXPECT_TRUE(QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/") + QLatin1String(name),
                                    folder + u'/' + QLatin1String(name)))
                << name;
        SharedState &s = shared();
        s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
        s.Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
        qputenv("PGPPATH", keyHome.toUtf8());
        qunsetenv("DISPLAY");
    }
    ~RunProgramsFolder()
    {
        qunsetenv("PGPPATH");
        if (!savedDisplay_.isEmpty())
            qputenv("DISPLAY", savedDisplay_);
    }
    RunProgramsFolder(const RunProgramsFolder &) = delete;
    RunProgramsFolder &operator=(const RunProgramsFolder &) = delete;

private:
    QByteArray savedDisplay_;
};

} // namespace morvel::test
