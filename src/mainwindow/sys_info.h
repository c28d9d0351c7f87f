// The About box's System Info button: finds the system-information program
// through the registry stand-in (or the desktop's system profiler) and
// starts it.
#pragma once

#include <QString>

namespace morvel {

// Where the registry names the system-information program.
inline const QString SysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString SysInfoValue = QStringLiteral("PATH");
// The desktop's system profiler, used when the registry names nothing.
inline const QString SystemProfiler = QStringLiteral("hardinfo");

// Reads the string value subKeyRef of keyName from the registry stand-in
// into keyVal: true when it was there; keyVal is emptied when not.
bool GetKeyValue(const QString &keyName, const QString &subKeyRef, QString &keyVal);

// Starts the program that the registry names, else the system profiler
// when it is on the search path, else says that there is none.
void StartSysInfo();

} // namespace morvel
