// mrvdec: the mail decryptor behind DecMin.pif and DecWin.pif.
//
// The launcher hands on the argument string "-MRVX <folder>/<tag> -JI
// <passfile>" on standard input. The decryptor reads the PassFile and wipes
// it at once (it holds passphrases), decrypts what it names through the PGP
// program of the PassFile (the pgp stand-in in this folder by default), and
// writes <tag>.RUN with its result; <tag>.TAG comes last, whatever happened.
//
// --window (DecWin.pif): runs in a terminal window when the desktop has one,
// so the user can watch and answer passphrase prompts.
#include "commands.h"
#include "dec_args.h"
#include "decrypt_job.h"
#include "file_lookup.h"
#include "pass_file.h"
#include "run_file.h"
#include "text_file.h"
#include "tool_support.h"
#include "tty_prompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::mrvdec;

namespace {

// Overwrites a file in place and removes it: the fallback when the wipe
// command left the PassFile behind.
void overwriteAndRemove(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) {
        const qint64 size = f.size();
        const QByteArray zeros(65536, '\0');
        for (qint64 done = 0; done < size; done += zeros.size())
            f.write(zeros.constData(), std::min<qint64>(zeros.size(), size - done));
        f.flush();
        ::fsync(f.handle());
        f.close();
    }
    QFile::remove(path);
}

// Starts this program again inside a terminal window; false when there is none.
bool reopenInTerminal(const QString &argumentString)
{
    const std::string terminal = toolsupport::findTerminal();
    if (terminal.empty())
        return false;
    const QString self = QString::fromStdString(toolsupport::selfExecutable());
    return QProcess::startDetached(QString::fromStdString(terminal),
                                   {QStringLiteral("-e"), self, QStringLiteral("--run"), argumentString});
}

} // namespace

int main(int argc, char **argv)
{
    ::umask(077);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString argumentString;
    const qsizetype runAt = args.indexOf(QStringLiteral("--run"));
    if (runAt >= 0) {
        argumentString = args.value(runAt + 1);
    } else {
        argumentString = QString::fromLocal8Bit(toolsupport::readJobString(std::cin)).trimmed();
        if (args.contains(QStringLiteral("--window"))) {
            if (reopenInTerminal(argumentString))
                return 0;
            toolsupport::dropOutput(); // no window: the run goes on here (the program says so)
        }
    }

    const DecArgs dec = parseDecArgs(argumentString);
    if (dec.runPrefix.isEmpty()) {
        std::fputs("mrvdec: no -MRVX <folder>/<tag> in the argument string\n", stderr);
        return 2;
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    RunReport report;
    report.tag = QFileInfo(dec.runPrefix).fileName();
    report.started = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    try {
        const QFileInfo passInfo(dec.passFile);
        const QString passPath = dec.passFile.isEmpty() ? QString()
                                                        : findNoCase(passInfo.path(), passInfo.fileName());
        QString error;
        std::optional<QStringList> lines;
        if (!passPath.isEmpty())
            lines = readTextLines(passPath, &error);
        if (!lines) {
            report.errors.append(QStringLiteral("The PassFile %1 could not be read.").arg(dec.passFile));
        } else {
            const PassFile job = parsePassFile(*lines, &error);
            lines->fill(QString());
            // The PassFile holds passphrases: it goes before any work is done.
            if (!removeWith(job.wipeWith, passPath, programDir))
                overwriteAndRemove(passPath);
            if (!error.isEmpty()) {
                report.errors.append(error);
            } else {
                JobContext ctx;
                ctx.programDir = programDir;
                ctx.tag = report.tag;
                ctx.ask = [](const QString &prompt) { return askOnTerminal(prompt); };
                if (job.diag)
                    ctx.note = [](const QString &line) { std::printf("%s\n", line.toLocal8Bit().constData()); std::fflush(stdout); };
                const RunReport r = runDecryptJob(job, ctx);
                report.inputs = r.inputs;
                report.blocks = r.blocks;
                report.decrypted = r.decrypted;
                report.errors += r.errors;
            }
        }
        if (!passPath.isEmpty() && QFileInfo::exists(passPath))
            overwriteAndRemove(passPath);
    } catch (const std::exception &e) {
        report.errors.append(QStringLiteral("The decryptor failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }

    const Result saved = saveAtomically(dec.runPrefix + QStringLiteral(".RUN"), runFileBytes(report));
    if (!saved.success)
        std::fprintf(stderr, "mrvdec: run file not written: %s\n", saved.errorString.toLocal8Bit().constData());
    toolsupport::createFile(QFile::encodeName(dec.runPrefix + QStringLiteral(".TAG")).toStdString());
    return report.errors.isEmpty() ? 0 : 1;
}
