// A nym book run as files and rules, without the window: the job file the
// book worker reads (the message run's frame, with a short date and no
// passphrase hand-over), the work path and temporary-file prefix, the remix
// class of a remailer from its list line, and the remix checks of one
// reply block.
#pragma once

#include "result.h"
#include "run_job.h"

#include <QString>
#include <QStringList>

namespace morvel {

// The job lines of a nym run: the message run's lines with line 12 empty
// (the nym run hands no passphrase over). job.created holds the short date.
QStringList nymRunJobLines(const RunJob &job);
Result writeNymRunJob(const QString &path, const RunJob &job);

// The run's work path: the nym book work path, else the global work path,
// else the program folder.
QString nymWorkPath(const QString &nymWorkPathOption, const QString &workPathSetting, const QString &programDir);

// "N" and the first four characters of the tag: the prefix of the worker's
// temporary files in the work path.
QString nymTempPrefix(const QString &tag);

// The remix class of a remailer: the Mixmaster-class letter ("M", "R" or
// "X") of the option field of its remailer list line, found by the name in
// brackets (ignoring case; the last matching line wins). Empty when no line
// matches or the letter place is blank.
QString remixClass(const QStringList &remailerLines, const QString &name);

// What the remix checks find in one reply block's chain (entry 0 the
// nym-server hop, entries 1 on the remailers up to the first empty one).
struct RemixFindings {
    // The hops, in order, that carry a Remix-To option without class "X".
    QStringList remixToWithoutX;
    bool compliant = true;
};
RemixFindings checkRemix(const QStringList &chainEntries, const QStringList &remailerLines);

} // namespace morvel
