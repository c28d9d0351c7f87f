// The argument string of the mail decryptor: "-MRVX <prefix> -JI <passfile>".
// The prefix names the session's files in the program folder (<prefix>.RUN,
// <prefix>.TAG); the PassFile holds the job.
#pragma once

#include <QString>

namespace morvel::mrvdec {

struct DecArgs {
    QString runPrefix; // program folder and tag, without extension
    QString passFile;
};

// Option names are taken without regard to case; paths hold no blanks (the
// program checks its folders before it hands them on). A missing option
// leaves its field empty.
DecArgs parseDecArgs(const QString &argumentString);

} // namespace morvel::mrvdec
