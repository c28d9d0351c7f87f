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
    QString write(const QString &name, const QByteArray &bytes) const { return folder.write(name, bytes); }

    struct Launch {
        int exitCode = -1;
        QByteArray out, err;
    };
    // The environment of a run: this process's, without a display.
    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }
    // Starts a launcher with the string on its standard input and waits for it.
    Launch launch(const QString &launcher, const QByteArray &input, const QProcessEnvironment &env) const
    {
        Launch result;
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::tempPath());
        p.start(file(launcher), {});
        if (!p.waitForStarted())
            return result;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000)) {
            result.exitCode = -2;
            return result;
        }
        result.exitCode = p.exitCode();
        result.out = p.readAllStandardOutput();
        result.err = p.readAllStandardError();
        return result;
    }
    // As launch, without a display unless one is given (the terminal window test).
    int run(const QString &launcher, const QByteArray &input, const QString &display = {}) const
    {
        QProcessEnvironment env = environment();
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        return launch(launcher, input, env).exitCode;
    }

    TempFolder folder;
};

} // namespace morvel::test
