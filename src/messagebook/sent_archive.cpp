/*
 * Builds one archive entry as bytes and writes it, either to a newly named file in a folder or
 * appended to a single file. writeArchiveEntry opens the target, puts separator lines first when
 * appending to an existing file, then writes the bytes archiveEntryBytes builds.
 */
#include "sent_archive.h"

#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "new_message_name.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");

QByteArray line(const QString &text)
{
    return text.toUtf8() + CrLf;
}

} // namespace

QByteArray archiveEntryBytes(const ArchiveEntry &e, ArchiveMode mode, const QDateTime &now)
{
    const bool log = mode == ArchiveMode::LogToFile;
    QByteArray out;
    if (!log)
        out += envelopeLine(SentCopyFromAddress, now);
    out += line(QStringLiteral("Date: ") + e.messageDate);
    out += line(QStringLiteral("MRV-Book: ") + e.bookPath + QStringLiteral("  (") + e.bookName + u')');
    out += line(QStringLiteral("MRV-Mail: ") + e.mailFile);
    out += line(QStringLiteral("To: ") + e.to);
    out += line(QStringLiteral("From: ") + e.from);
    if (!e.cc.isEmpty())
        out += line(QStringLiteral("CC: ") + e.cc);
    if (!e.bcc.isEmpty())
        out += line(QStringLiteral("Bcc: ") + e.bcc);
    if (!e.subject.isEmpty())
        out += line(QStringLiteral("Subject: ") + e.subject);
    // This line is written even when otherHeaders is empty, and then it is the empty line that
    // ends the header block. When set, the CR LF below supplies that empty line.
    out += line(e.otherHeaders);
    if (log)
        return out;
    if (!e.otherHeaders.isEmpty())
        out += CrLf;
    // The text never holds a line that a reader takes for the next entry.
    out += mboxrdQuote(joinCrLf(splitByteLines(e.text, true)));
    return out;
}

Result writeArchiveEntry(ArchiveMode mode, const QString &target, const ArchiveEntry &entry, const QDateTime &now,
                         QString *written)
{
    QFile f;
    QByteArray bytes;
    if (mode == ArchiveMode::CopyToFolder) {
        // A new <8 random characters>.ML0 whose base name the folder lacks.
        NewMessageNames names(target);
        if (const Result created = names.create(f); !created)
            return created;
    } else {
        f.setFileName(target);
        // The check comes before opening, since opening for append creates the file.
        if (f.exists())
            bytes = CrLf.repeated(7);
        // Sent letters are the owner's alone, also in a file that others
        // could read before.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Result::failure(QStringLiteral("Cannot open %1: %2").arg(target, f.errorString()));
    }
    // The path is read after the branch, because in folder mode the file is named by create.
    const QString path = f.fileName();
    bytes += archiveEntryBytes(entry, mode, now);
    // A short write or a failed flush returns a failure, and written is left unset.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    f.close();
    if (written)
        *written = path;
    return Result::ok();
}

} // namespace morvel
