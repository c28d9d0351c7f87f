// Looking at the machine's processes through /proc: which hold a text in
// their command line or environment (a secret must never be there),
// whether one still runs, and waiting for what they do.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace morvel::test {

// Every process's command line and environment file that holds the text.
inline QStringList processesHolding(const QByteArray &text)
{
    QStringList found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool numeric = false;
        dir.section(u'/', -1).toLongLong(&numeric);
        if (!numeric)
            continue;
        for (const char *part : {"/cmdline", "/environ"}) {
            QFile f(dir + QLatin1String(part));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
                found << dir + QLatin1String(part);
        }
    }
    return found;
}

inline bool anyProcessHolds(const QByteArray &text)
{
    return !processesHolding(text).isEmpty();
}

// A process that still runs (a zombie has ended).
inline bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// Polls done every 10 ms, without running events, until it holds or ms
// have passed (for what other processes do).
inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace morvel::test
