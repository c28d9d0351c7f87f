// One run of a book: reads the job file and its book, builds the mail
// (Type I layers over PGP, or Mixmaster packets), writes the mail files,
// wipes what the book asks to wipe and appends the result block. The
// caller creates the completion marker afterwards.
#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace mrvbook
