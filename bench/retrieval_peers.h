// What the retrieval benchmarks share: the messages they fetch, and
// fetchmail as the yardstick, timed fetching them from the same dovecot.
#pragma once

#include "dovecot_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace morvel::test {

// Builds message n as CRLF text with its own subject, padded with whole lines until it reaches at
// least 5056 bytes, so every message is about 5 KB whatever n is.
inline QByteArray message(int n)
{
    QByteArray m = "From: sender@example.org\r\nTo: alice@example.org\r\nSubject: message " + QByteArray::number(n) +
                   "\r\n\r\n";
    while (m.size() < 5120 - 64)
        m += "The quick brown fox jumps over the lazy dog, again and again.\r\n";
    return m;
}

// Puts count messages on dovecot and starts it; false, with the reason
// printed, when it did not start.
inline bool startWithMessages(DovecotServer &dovecot, int count)
{
    // Messages are numbered from 1, so the subjects run from 1 to count; they are all added before
    // the server starts.
    for (int i = 1; i <= count; ++i)
        dovecot.addMessage(message(i));
    if (dovecot.start())
        return true;
    std::fprintf(stderr, "dovecot: %s\n", qPrintable(dovecot.lastError()));
    return false;
}

inline bool writePrivate(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Only the owner may read or write the file, since it holds the account's password.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    return true;
}

struct PeerRun {
    // The same -1 marks a peer that is missing, could not be configured or failed; note then says
    // which.
    qint64 ms = -1; // -1: did not run
    QString note;
};

// Runs a peer and says how long it took, or why it could not run.
inline PeerRun timedRun(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess run;
    // Each peer runs with the work folder as HOME.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    run.setProcessEnvironment(env);
    // Merged channels let readAll below return stdout and stderr together, cut to 600 bytes.
    run.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    run.start(program, arguments);
    // Waits at most 1,200,000 ms, that is 20 minutes.
    run.waitForFinished(1200000);
    const qint64 ms = timer.elapsed();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {-1, QStringLiteral("failed (exit %1): %2")
                        .arg(run.exitCode())
                        .arg(QString::fromLocal8Bit(run.readAll().left(600)))};
    return {ms, {}};
}

inline PeerRun runFetchmail(const DovecotServer &dovecot, const QString &work)
{
    const QString fetchmail = QStandardPaths::findExecutable(QStringLiteral("fetchmail"));
    if (fetchmail.isEmpty())
        return {-1, QStringLiteral("not installed")};
    // Removed so that no record from an earlier run carries over into this one.
    QFile::remove(work + QStringLiteral("/fetchids"));
    const QString out = work + QStringLiteral("/fetchmail.bsmtp");
    const QString rc = work + QStringLiteral("/fetchmailrc");
    // "keep" leaves every message on the server, so each later run finds the same count.
    if (!writePrivate(rc, QStringLiteral("poll localhost service %1 protocol pop3 auth password\n"
                                         "  user \"%2\" password \"%3\"\n"
                                         "  keep fetchall sslcertck sslcertfile \"%4\"\n"
                                         "  bsmtp \"%5\"\n")
                              .arg(dovecot.plainPort())
                              .arg(dovecot.user, dovecot.password, dovecot.caFile(), out)))
        return {-1, QStringLiteral("cannot write its configuration")};
    // The old output goes first so that the byte count in the note is this run's alone.
    QFile::remove(out);
    PeerRun result =
        timedRun(fetchmail,
                 {QStringLiteral("--fetchmailrc"), rc, QStringLiteral("--idfile"), work + QStringLiteral("/fetchids"),
                  QStringLiteral("--nosyslog"), QStringLiteral("--silent")},
                 work);
    if (result.ms >= 0)
        result.note = QStringLiteral("BSMTP into one file (STLS), %1 bytes").arg(QFileInfo(out).size());
    return result;
}

} // namespace morvel::test
