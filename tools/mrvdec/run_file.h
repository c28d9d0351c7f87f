// The decryptor's run file <tag>.RUN: "DEC_RUN", four lines of its own, the
// status ("SUCCESS" or "ERROR"), then on failure the error lines and "---end".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace morvel::mrvdec {

struct RunReport {
    QString tag;
    QString started;    // date and time the session began
    int inputs = 0;     // files read
    int blocks = 0;     // PGP blocks found
    int decrypted = 0;  // and decrypted
    QStringList errors; // empty: success
};

QByteArray runFileBytes(const RunReport &report);

} // namespace morvel::mrvdec
