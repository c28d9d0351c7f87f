#include "job_file.h"

namespace mrvbook {

std::optional<JobFile> parseJobFile(const QStringList &lines, QString *error)
{
    if (lines.isEmpty() || lines[0] != JobFileTag) {
        *error = QStringLiteral("The job file does not begin with ") + JobFileTag + u'.';
        return std::nullopt;
    }
    if (lines.size() < 13 || lines[12] != u"---RemailerList") {
        *error = QStringLiteral("The job file is cut short.");
        return std::nullopt;
    }
    JobFile job;
    job.bookPath = lines[5];
    job.mailPath = lines[6];
    job.workPath = lines[7];
    job.pgpCommand = lines[8].trimmed();
    job.wipeCommand = lines[9].trimmed();
    job.mixPath = lines[10].trimmed();
    job.handOver = lines[11];
    // The list runs to the result block or the end; its closing empty line
    // and any blank line are no remailer.
    for (int i = 13; i < lines.size() && lines[i] != NextPartLine; ++i)
        if (!lines[i].trimmed().isEmpty())
            job.remailers << lines[i];
    if (job.pgpCommand.isEmpty())
        job.pgpCommand = QStringLiteral("pgp +armorlines=0");
    return job;
}

} // namespace mrvbook
