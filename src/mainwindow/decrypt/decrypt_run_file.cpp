// Reading the decryptor's run file and naming the session's files.
#include "decrypt_run_file.h"

#include "file_lookup.h"
#include "text_helpers.h"

namespace morvel {

RunFileReading readDecryptRunFile(const QStringList &lines)
{
    RunFileReading r;
    // The reading is returned as constructed, with no error or message, when the first line is not
    // "DEC_RUN". This also covers an empty list, since value(0) is then empty.
    if (lines.value(0) != QLatin1String("DEC_RUN"))
        return r;
    // The sixth line carries the status, so a shorter file is reported as unreadable.
    if (lines.size() < 6) {
        r.readable = false;
        r.error = QStringLiteral("Input past end of file");
        return r;
    }
    // "SUCCESS" ends the reading with no message.
    if (lines.at(5) == QLatin1String("SUCCESS"))
        return r;
    if (lines.size() < 7) {
        r.readable = false;
        r.error = QStringLiteral("Input past end of file");
        return r;
    }
    // Line 7 is a message line whatever it holds; later lines up to "---end".
    r.message = lines.at(6) + QStringLiteral("\r\n");
    // The message runs to "---end" or to the last line. Each line ends in CR LF.
    for (qsizetype i = 7; i < lines.size() && lines.at(i) != QLatin1String("---end"); ++i)
        r.message += lines.at(i) + QStringLiteral("\r\n");
    return r;
}

DecryptSessionFiles decryptSessionFiles(const QString &programDir, const QString &tag, const QString &workPath)
{
    // The program folder is used as given. The work files are looked up in the work folder without
    // regard to letter case.
    const QString work = StripSlash(workPath);
    DecryptSessionFiles f;
    f.tagFile = programDir + u'/' + tag + QStringLiteral(".TAG");
    f.runFile = programDir + u'/' + tag + QStringLiteral(".RUN");
    f.output = findNoCase(work, QStringLiteral("DEC_MSG.tmp"));
    f.clipboardIn = findNoCase(work, QStringLiteral("DEC_MSG.1"));
    f.passFile = findNoCase(work, QStringLiteral("passfile.tmp"));
    return f;
}

} // namespace morvel
