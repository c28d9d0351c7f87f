// The run job file <tag>.RUN as the book worker reads it: the job lines the
// book window wrote, up to the result block.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

inline const QString JobFileTag = QStringLiteral("MRV_BOOKRUN");
inline const QString NextPartLine = QStringLiteral("=============================================Next_Part===");

struct JobFile {
    QString bookPath;     // line 6
    QString mailPath;     // line 7
    QString workPath;     // line 8
    QString pgpCommand;   // line 9
    QString wipeCommand;  // line 10
    QString mixPath;      // line 11
    QString handOver;     // line 12: S, E or L
    QStringList remailers; // the known-remailer list, whole lines
};

// Null (with the reason) when the first line is not the tag or a job line
// is missing.
std::optional<JobFile> parseJobFile(const QStringList &lines, QString *error);

} // namespace mrvbook
