// mrvdec: the mail decryptor behind DecMin.pif and DecWin.pif.
//
// The launcher hands on the argument string "-MRVX <folder>/<tag> -JI
// <passfile>" on standard input. The decryptor reads the PassFile and wipes
// it at once (it holds passphrases), decrypts what it names through the PGP
// program of the PassFile (the pgp stand-in in this folder by default), and
// writes <tag>.RUN with its result; <tag>.TAG comes last, whatever happened.
//
// --window (DecWin.pif): runs in a terminal window when the desktop has one,
// so the user can watch and answer passphrase prompts. The window's run
// takes the argument string through a hand-over pipe; the decryptor waits
// for it, stops it when told to end (the program's Abort), and runs the job
// itself when no window runs it.
#include "commands.h"
#include "dec_args.h"
#include "decrypt_job.h"
#include "file_lookup.h"
#include "pass_file.h"
#include "run_file.h"
#include "text_file.h"
#include "tool_support.h"
#include "tty_prompt.h"
#include "window_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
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

// Decrypts what the PassFile of the argument string names and writes
// <tag>.RUN with the result; the exit status.
int decrypt(const DecArgs &dec)
{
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

    const Result saved = savePrivateAtomically(dec.runPrefix + QStringLiteral(".RUN"), runFileBytes(report));
    if (!saved.success)
        std::fprintf(stderr, "mrvdec: run file not written: %s\n", saved.errorString.toLocal8Bit().constData());
    return report.errors.isEmpty() ? 0 : 1;
}

std::string pathOf(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The run inside a terminal window: the prefix of its run file and marks,
// and where the decryptor holds its argument string.
int runInWindow(const QString &runPrefix, const QString &handOver)
{
    if (runPrefix.isEmpty()) {
        std::fputs("mrvdec: no run prefix given for the window's run\n", stderr);
        return 1;
    }
    const toolsupport::WindowMarks marks = toolsupport::WindowMarks::at(pathOf(runPrefix));
    std::string refusal;
    const std::optional<std::string> text = toolsupport::beginWindowRun(marks, pathOf(handOver), refusal);
    if (!refusal.empty()) {
        std::fprintf(stderr, "mrvdec: %s\n", refusal.c_str());
        return 1;
    }
    if (!text)
        return 1; // taken back by the decryptor, which runs the job itself, or it has ended
    const DecArgs dec = parseDecArgs(QString::fromLocal8Bit(*text).trimmed());
    if (dec.runPrefix != runPrefix) {
        toolsupport::abandonWindowRun(marks);
        return 1;
    }
    const int status = decrypt(dec);
    toolsupport::endWindowRun(marks);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    ::umask(077);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const qsizetype inWindow = args.indexOf(QStringLiteral("--in-window"));
    if (inWindow >= 0)
        return runInWindow(args.value(inWindow + 1), args.value(inWindow + 2));

    const std::string text = toolsupport::readJobString(std::cin);
    const DecArgs dec = parseDecArgs(QString::fromLocal8Bit(text).trimmed());
    if (dec.runPrefix.isEmpty()) {
        std::fputs("mrvdec: no -MRVX <folder>/<tag> in the argument string\n", stderr);
        return 2;
    }
    const std::string marker = pathOf(dec.runPrefix + QStringLiteral(".TAG"));
    if (args.contains(QStringLiteral("--window"))) {
        if (const std::string terminal = toolsupport::findTerminal(); !terminal.empty()) {
            const std::string prefix = pathOf(dec.runPrefix);
            const toolsupport::WindowRun window = toolsupport::runThroughTerminal(
                terminal, {toolsupport::selfExecutable(), "--in-window", prefix}, text,
                toolsupport::WindowMarks::at(prefix));
            if (window.kind == toolsupport::WindowRun::Ran) {
                toolsupport::createFile(marker);
                return 0;
            }
            if (window.kind == toolsupport::WindowRun::Stopped)
                return 128 + SIGTERM; // told to end: the program has given up on this session
            std::fprintf(stderr, "mrvdec: no terminal window (%s): the run goes on here, without one\n",
                         window.why.c_str());
        }
        toolsupport::dropOutput(); // no window: the run goes on here (the program says so)
    }
    const int status = decrypt(dec);
    toolsupport::createFile(marker);
    return status;
}
