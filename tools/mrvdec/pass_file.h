// The PassFile: the job that the program hands the mail decryptor, with the
// folders, the switches, the input list and each nym's passphrases.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace morvel::mrvdec {

struct NymKeys {
    QString account;
    QString keyId;            // hexadecimal, without "0x"; may be empty
    QString keyPass;          // the secret key's passphrase; may be empty
    QStringList blockPasses;  // conventional passphrases of the current set
    QStringList priorPasses;  // and of the prior set
};

struct PassFile {
    QString version;
    QString workPath, attachPath, delWith, wipeWith, pgp;
    QString inputFile, outputFile, fixedSizePath, outputPath;
    bool dssDh = false, wipeIni = false, keepMail = true, overwrite = false, unixOut = false;
    bool minRun = false, smartScan = false, promptConv = false, promptKey = false;
    bool saveBinary = false, mime = false, uue = false, fixedSize = false, fixedSizeInfo = false;
    bool diag = false;
    QStringList inputList;
    QList<NymKeys> nyms;
};

// Reads the lines of a PassFile. Names are compared without regard to case;
// numbers are read by their value, so the blanks around them do no harm.
// Unknown lines are skipped. Empty error on success.
PassFile parsePassFile(const QStringList &lines, QString *error);

} // namespace morvel::mrvdec
