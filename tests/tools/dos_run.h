// Runs the real launchers and worker from a throwaway program folder laid
// out with copies of the built programs and the fake program.
#pragma once

#include "temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace morvel::test {

class ProgramFolder {
public:
    ProgramFolder()
    {
        for (const QString name : {"MRVMin.pif", "MRVWin.pif", "DecMin.pif", "DecWin.pif", "mrvdos", "zapfile"})
            copy(QStringLiteral(MORVEL_PROGRAM_DIR "/") + name, name);
        copy(QStringLiteral(FAKE_PROGRAM), QStringLiteral("recorder"));
        copy(QStringLiteral(FAKE_PROGRAM), QStringLiteral("pgp"));
    }
    void copy(const QString &from, const QString &name) const
    {
        QFile::copy(from, folder.file(name));
        QFile::setPermissions(folder.file(name), QFile::permissions(from));
    }
    QString path() const { return folder.path(); }
    QString file(const QString &name) const { return folder.file(name); }
    bool exists(const QString &name) const { return folder.exists(name); }
    QByteArray read(const QString &name) const { return folder.read(name); }

    // Starts a launcher with the string on its standard input and waits for it.
    // Without a display unless one is given (the terminal window test).
    int run(const QString &launcher, const QByteArray &input, const QString &display = {}) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::tempPath());
        p.start(file(launcher), {});
        if (!p.waitForStarted())
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return -2;
        return p.exitCode();
    }

    TempFolder folder;
};

} // namespace morvel::test
