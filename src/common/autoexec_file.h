// The program's own start-up file, Autoexec.BAT in the program folder. The
// install wizard edits it; every launcher start takes its PGPPATH, TZ and
// MIXPATH settings and its search-path folders from it. It is a data file
// that only this program reads: nothing in it is ever run.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel {

inline const QString AutoexecFileName = QStringLiteral("Autoexec.BAT");

// The start-up file of a program folder (found without regard to case).
QString autoexecPath(const QString &programDir);

// What a line says, as the wizard and the reader judge it: the part before
// the first ">" (an output redirection), trimmed.
QString autoexecCommand(const QString &line);
// Whether a command begins with one of the words, ignoring letter case.
bool autoexecStartsWith(const QString &command, const QStringList &words);

struct AutoexecValues {
    QString pgpPath;         // SET PGPPATH=
    QString timeZone;        // SET TZ=
    QString mixPath;         // SET MIXPATH=
    QStringList pathFolders; // folders of PATH / SET PATH= lines, in order
};

// The settings of the lines; a later line wins over an earlier one. "%PATH%"
// stands for the path already there and adds nothing; folders that are not
// absolute or hold a ":" (the search path's separator) are left out.
AutoexecValues readAutoexecValues(const QStringList &lines);

} // namespace morvel
