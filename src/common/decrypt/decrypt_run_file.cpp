// Reading back and clearing away what a decryption session leaves.
#include "decrypt_run_file.h"

#include "file_lookup.h"
#include "text_codec.h"
#include "text_file.h"
#include "text_helpers.h"
#include "wipe_file.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

// Index 5 is the sixth line, the status after "DEC_RUN" and the decryptor's four lines; a SUCCESS
// status returns the default, readable with an empty message.
RunFileReading readDecryptRunFile(const QStringList &lines)
{
    RunFileReading r;
    // An empty list gives an empty value(0) and so also counts as success.
    if (lines.value(0) != QLatin1String("DEC_RUN"))
        return r;
    if (lines.size() < 6) {
        r.readable = false;
        r.error = QStringLiteral("Input past end of file");
        return r;
    }
    if (lines.at(5) == QLatin1String("SUCCESS"))
        return r;
    // A failure status must be followed by at least one message line, or the file counts as cut
    // short.
    if (lines.size() < 7) {
        r.readable = false;
        r.error = QStringLiteral("Input past end of file");
        return r;
    }
    // Line 7 is a message line whatever it holds; later lines up to "---end".
    r.message = lines.at(6) + QStringLiteral("\r\n");
    // Without an "---end" line the message runs to the last line.
    for (qsizetype i = 7; i < lines.size() && lines.at(i) != QLatin1String("---end"); ++i)
        r.message += lines.at(i) + QStringLiteral("\r\n");
    return r;
}

DecryptSessionFiles decryptSessionFiles(const QString &programDir, const QString &tag, const QString &workPath)
{
    const QString work = StripSlash(workPath);
    DecryptSessionFiles f;
    f.tagFile = programDir + u'/' + tag + QStringLiteral(".TAG");
    f.runFile = programDir + u'/' + tag + QStringLiteral(".RUN");
    f.output = findNoCase(work, QStringLiteral("DEC_MSG.tmp"));
    f.clipboardIn = findNoCase(work, QStringLiteral("DEC_MSG.1"));
    f.passFile = findNoCase(work, QStringLiteral("passfile.tmp"));
    return f;
}

bool decryptSessionEnded(const DecryptSessionFiles &files)
{
    return QFileInfo::exists(files.tagFile);
}

RunFileReading readSessionResult(const DecryptSessionFiles &files)
{
    // A missing run file is readable but carries the unknown-error message, so the caller still
    // reports a failure.
    if (!QFileInfo::exists(files.runFile))
        return {true, UnknownDecryptError, {}};
    QString error;
    const std::optional<QStringList> lines = readTextLines(files.runFile, &error);
    // A read failure gives readable false with the reader's own error text.
    return lines ? readDecryptRunFile(*lines) : RunFileReading{false, {}, error};
}

std::optional<QString> takeSessionOutput(const DecryptSessionFiles &files)
{
    if (!QFileInfo::exists(files.output))
        return std::nullopt;
    // If the file exists but cannot be opened, the text stays empty, yet the file is still wiped.
    std::optional<QString> text;
    QFile out(files.output);
    if (out.open(QIODevice::ReadOnly)) {
        text = decodeText(out.readAll());
        out.close();
    }
    WipeFile(files.output);
    return text;
}

// The output and the PassFile are not touched here; the output is wiped by takeSessionOutput.
void removeSessionFiles(const DecryptSessionFiles &files)
{
    QFile::remove(files.clipboardIn);
    QFile::remove(files.tagFile);
    QFile::remove(files.runFile);
}

} // namespace morvel
