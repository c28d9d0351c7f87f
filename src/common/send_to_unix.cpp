// Unix mailbox output (see send_to_unix.h). Headers and bodies are bytes
// and stay as they are, except that body lines go out mboxrd-quoted, so
// that a body line beginning "From " cannot split the mail in two, and
// every line ends CR LF.
#include "send_to_unix.h"

#include "clock.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace morvel {

namespace {

const QString RunTimeError = QStringLiteral("Error: Send To UNIX Failure\r\n");

struct Failure {
    QString text;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure{RunTimeError + f.errorString()};
    QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError)
        throw Failure{RunTimeError + f.errorString()};
    return bytes;
}

// The envelope, "From:" and "Date:" lines and the header lines of the
// header file; empty when it has no "---Headers" section.
QByteArray envelopeOf(const QByteArray &headerFile, const QString &fromAddress)
{
    const QByteArray marker = PartMarker.toLatin1();
    QByteArray book, envelope;
    const QList<QByteArray> lines = splitByteLines(headerFile);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] == "---Book" && i + 1 < lines.size()) {
            book = lines[++i];
        } else if (lines[i] == "---Headers") {
            envelope = envelopeLine(BookRunFromAddress, now());
            envelope += "From: " + fromAddress.toUtf8() + " (" + book.trimmed() + ")\r\n";
            envelope += "Date: " + MailDate().toUtf8() + "\r\n";
            for (++i; i < lines.size() && lines[i] != marker; ++i)
                envelope += lines[i] + "\r\n";
        }
    }
    return envelope;
}

int partCount(const QByteArray &headerFile)
{
    const QList<QByteArray> lines = splitByteLines(headerFile);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "---MultiPart")
            return int(qBound(-1.0, vbVal(QString::fromLatin1(lines[i + 1])), 9999.0));
    return 0;
}

QByteArray mailboxBody(const QByteArray &body)
{
    return mboxrdQuote(joinCrLf(splitByteLines(body)));
}

// Writes the entry under a fresh hidden name, then gives it a free name of
// the form MRVxxxxx.ML0; a name that exists is never replaced.
void deliver(NewMessageNames &names, const QByteArray &entry)
{
    const QString folder = names.folder();
    QFile temp;
    for (;;) {
        temp.setFileName(folder + QStringLiteral("/.MRV") + RandomTag() + QStringLiteral(".tmp"));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(temp.fileName()))
            throw Failure{RunTimeError + temp.errorString()};
    }
    const bool written = temp.write(entry) == entry.size() && temp.flush() && ::fsync(temp.handle()) == 0;
    const QString error = temp.errorString();
    temp.close();
    if (!written) {
        QFile::remove(temp.fileName());
        throw Failure{RunTimeError + error};
    }
    const QByteArray from = QFile::encodeName(temp.fileName());
    QString name;
    const Result placed = names.place(
        [&from](const QString &path) {
            return ::link(from.constData(), QFile::encodeName(path).constData()) == 0 ? 0 : errno;
        },
        QStringLiteral(".ML0"), &name);
    QFile::remove(temp.fileName());
    if (!placed)
        throw Failure{RunTimeError + placed.errorString};
}

} // namespace

NewMessageNames unixMailboxNames(const QString &unixDir)
{
    return NewMessageNames(unixDir, [] { return QStringLiteral("MRV") + RandomTag().left(5); });
}

QString SendToUnix(const QString &mailFile, const QString &unixDir, const QString &fromAddress,
                   NewMessageNames *names)
{
    const QFileInfo base(mailFile);
    const QString folder = base.path();
    const QString headerPath = findNoCase(folder, base.fileName() + QStringLiteral(".BK0"));
    if (!QFileInfo(headerPath).isFile())
        return QStringLiteral("Error: Mail File Not Found\r\n") + mailFile;
    const QString target = StripSlash(unixDir);
    if (!EnsureDir(target))
        return QStringLiteral("Error: Send to UNIX Failure - Bad Path");
    try {
        const QByteArray headerFile = readAll(headerPath);
        const QByteArray envelope = envelopeOf(headerFile, fromAddress);
        if (envelope.isEmpty())
            return QStringLiteral("Error: Malformatted mail message file\r\n") + mailFile + QStringLiteral(".BK0");
        const int parts = partCount(headerFile);
        std::unique_ptr<NewMessageNames> own;
        for (int i = 1; i <= (parts != 0 ? parts : 1); ++i) {
            const QString bodyName =
                base.fileName() + (parts != 0 ? u'.' + QString::number(i) : QStringLiteral(".BK1"));
            const QString bodyPath = findNoCase(folder, bodyName);
            if (!QFileInfo(bodyPath).isFile())
                continue;
            if (!names || names->folder() != target) {
                own = std::make_unique<NewMessageNames>(unixMailboxNames(target));
                names = own.get();
            }
            deliver(*names, envelope + "\r\n" + mailboxBody(readAll(bodyPath)));
        }
    } catch (const Failure &failure) {
        return failure.text;
    }
    return {};
}

} // namespace morvel
