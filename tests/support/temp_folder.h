// A throwaway folder for one test, with small helpers to lay files in it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace morvel::test {

// Lays out and reads files in one test's temporary folder; every helper joins the given name onto
// path() with a slash, so names may hold subfolders such as "a/b.txt".
class TempFolder {
public:
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.path() + u'/' + name; }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString p = file(name);
        // Drops the last path part, so writing "a/b.txt" first makes the folder "a".
        QDir().mkpath(p.section(u'/', 0, -2));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        // A missing or unreadable file reads as empty, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }
    QString mkdir(const QString &name) const
    {
        QDir().mkpath(file(name));
        return file(name);
    }

private:
    QTemporaryDir dir_;
};

} // namespace morvel::test
