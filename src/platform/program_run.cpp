/*
 * Keeps the run's folder override, command line and end handler in function-local statics, one of
 * each per process. The folder falls back to the executable's folder while no override is set.
 * EndProgram calls an installed handler, or else leaves the event loop with code 0.
 */
#include "program_run.h"

#include <QCoreApplication>

namespace morvel {

namespace {
QString &folderOverride()
{
    static QString value;
    return value;
}
QString &commandText()
{
    static QString value;
    return value;
}
std::function<void()> &endHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

QString programFolder()
{
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void setProgramFolder(const QString &folder)
{
    folderOverride() = folder;
}

QString commandLine()
{
    return commandText();
}

void setCommandLine(const QString &text)
{
    commandText() = text;
}

void EndProgram()
{
    if (endHandler())
        endHandler()();
    else
        QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler)
{
    endHandler() = std::move(handler);
}

} // namespace morvel
