// Finding and starting the system-information program (see sys_info.h).
#include "sys_info.h"

#include "desktop.h"
#include "dialogs.h"
#include "registry.h"
#include "shared_state.h"

#include <QStandardPaths>

namespace morvel {

bool GetKeyValue(const QString &keyName, const QString &subKeyRef, QString &keyVal)
{
    const std::optional<QString> value = findRegistryValue(shared().ProgramDir, keyName, subKeyRef);
    keyVal = value.value_or(QString());
    return value.has_value();
}

namespace {
// The program as it stands, with no arguments and never through a shell.
bool startProgram(const QString &program)
{
    if (program.isEmpty())
        return false;
    StartRequest request;
    request.program = program;
    request.windowStyle = vbNormalFocus;
    return desktop().startProgram(request).has_value();
}
} // namespace

void StartSysInfo()
{
    // A named program that cannot be started ends in the message too.
    QString path;
    if (GetKeyValue(SysInfoKey, SysInfoValue, path)) {
        if (startProgram(path))
            return;
    } else if (const QString profiler = QStandardPaths::findExecutable(SystemProfiler);
               !profiler.isEmpty() && startProgram(profiler)) {
        return;
    }
    MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), vbOKOnly, QStringLiteral("Morvel"));
}

} // namespace morvel
