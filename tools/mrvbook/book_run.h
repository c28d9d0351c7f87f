// One run of a book: reads the job file and its book, builds the mail
// (Type I layers over PGP, or Mixmaster packets), writes the mail files,
// wipes what the book asks to wipe and appends the result block. The
// caller creates the completion marker afterwards.
#pragma once

#include "job_file.h"
#include "result_block.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace mrvbook {

struct RunInput {
    QString programDir;
    QString tag;
    QByteArray passphrase; // the signer's, from the command tail; wiped by the caller
    QString signerKey;     // from the command tail
};

// 0 on success; 1 when the result block reports an error; 2 when there was
// no job file to report in.
int runBook(const RunInput &input);

// The frame of every run: reads the tag's job file, runs the work on it
// (which leaves its status line) and appends the result block. Returns as
// runBook does.
using JobWork = std::function<std::optional<RunError>(const JobFile &job, QString &status)>;
int runJobFile(const RunInput &input, const JobWork &work);

} // namespace mrvbook
