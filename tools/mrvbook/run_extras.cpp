/*
 * Does a run's side work apart from the message layers. prepareAttachments checks each attachment
 * entry and reads its file. It then sends the bytes either through pgpEncoded, for PGP encodings,
 * or through a sign/encrypt PgpRunner call that carries the passphrase, and appends the result to
 * out. writeReplayOutput saves the finished message privately and atomically beside the book.
 * writeRunArchive fills an ArchiveEntry from the book's fields, encrypts its text to the archive
 * key when one is set, and writes it the way the archive mode says. Each failure comes back as an
 * ExtraError with PGP's words in detailC; null means success.
 */
#include "run_extras.h"

#include "message_book.h"

#include "message_parts.h"
#include "pgp/pgp_front_end.h"
#include "replay_book.h"
#include "sent_archive.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iostream>

namespace mrvbook {

using morvel::BookField;

namespace {

// Works like firstLines(text, 3): the first three lines of PGP's standard error, joined for one
// line.
QString firstLines(const QString &text)
{
    return text.split(u'\n').mid(0, 3).join(QStringLiteral(" / "));
}

// mrvdos sets this for what runs in a run's terminal window.
bool inRunWindow()
{
    // Only the exact value "1" counts as a run window.
    return qEnvironmentVariable("MRVDOS_WINDOW") == u"1";
}

// "PGP Armor": the bytes armoured without encryption. "PGP Conv": encrypted
// conventionally and armoured; PGP asks for the pass phrase in the run's
// window, the only place it may come from, and hands it to gpg itself.
std::optional<ExtraError> pgpEncoded(const AttachmentChoice &choice, const PgpRunner &pgp, ReadyAttachment &ready)
{
    // PGP encodings cannot be combined with the entry's own encrypt or sign keys; such entries are
    // refused, not partly honoured.
    if (!choice.encrypt.isEmpty() || !choice.sign.isEmpty())
        return ExtraError{QStringLiteral("The attachment %1 cannot be encrypted or signed with the encoding %2.")
                              .arg(ready.fileName, choice.encode),
                          {}};
    PgpRequest request;
    // Binary mode leaves the file's line ends untouched.
    request.text = false;
    if (choice.encode == u"PGP Armor") {
        request.armorOnly = true;
    } else if (choice.encode == u"PGP Conv") {
        // Without a run window there is nowhere to type the pass phrase, so the entry is refused
        // before PGP starts.
        if (!inRunWindow())
            return ExtraError{QStringLiteral("The pass phrase for %1 (PGP Conv) is typed in the run's window, "
                                             "and this run has none.")
                                  .arg(ready.fileName),
                              {}};
        request.conventional = true;
        // A heading printed just before PGP's prompt tells the user which file the pass phrase is
        // for.
        std::cout << "Conventional encryption of " << ready.fileName.toStdString() << ":" << std::endl;
    } else {
        return ExtraError{QStringLiteral("The encoding %1 of %2 is not available.").arg(choice.encode, ready.fileName),
                          {}};
    }
    // No passphrase is handed over: armouring needs none, and for conventional encryption the user
    // types it.
    const PgpResult r = pgp.run(request, ready.bytes, {});
    if (!r.ok)
        return ExtraError{QStringLiteral("PGP could not %1 the attachment %2.")
                              .arg(request.conventional ? QStringLiteral("encrypt") : QStringLiteral("armour"),
                                   ready.fileName),
                          firstLines(r.error)};
    // ready.bytes changes only on success. On failure the caller returns the error anyway.
    ready.bytes = r.out;
    return std::nullopt;
}

} // namespace

std::optional<ExtraError> prepareAttachments(const QStringList &entries, const PgpRunner &pgp,
                                             const QByteArray &passphrase, QList<ReadyAttachment> &out)
{
    for (const QString &entry : entries) {
        // Entries that do not parse are skipped without an error.
        const std::optional<AttachmentChoice> choice = parseAttachmentEntry(entry);
        if (!choice)
            continue;
        // Never sent as it stands because an encoding was misspelt.
        if (!morvel::encodingChoices().contains(choice->encode))
            return ExtraError{QStringLiteral("The attachment %1 has the encoding \"%2\", which is not known.")
                                  .arg(choice->path, choice->encode),
                              {}};
        // MIME encodings are checked for the loadable library before the file is read.
        if (isMimeEncoding(choice->encode) && !canMakeMimeParts())
            return ExtraError{QStringLiteral("The attachment %1 needs a MIME part, and the MIME library "
                                             "(libgmime-3.0) cannot be loaded.")
                                  .arg(choice->path),
                              {}};
        QFile f(choice->path);
        // Folders and unreadable paths are refused alike.
        if (!QFileInfo(choice->path).isFile() || !f.open(QIODevice::ReadOnly))
            return ExtraError{QStringLiteral("The attachment %1 cannot be read.").arg(choice->path), {}};
        // Only the file name is kept, not its folder, along with the encoding and every byte of
        // the file.
        ReadyAttachment ready{QFileInfo(choice->path).fileName(), choice->encode, f.readAll()};
        // Every encoding beginning with "PGP" is handled by pgpEncoded alone and skips the
        // sign/encrypt step below.
        if (choice->encode.startsWith(QStringLiteral("PGP"))) {
            if (std::optional<ExtraError> e = pgpEncoded(*choice, pgp, ready))
                return e;
            out << ready;
            continue;
        }
        PgpRequest request;
        if (!choice->encrypt.isEmpty()) {
            QString problem;
            // The problem keyNames reports goes into detailC, and the message repeats the raw key
            // field.
            const std::optional<QStringList> names = morvel::keyNames(choice->encrypt, &problem);
            if (!names)
                return ExtraError{QStringLiteral("The keys to encrypt %1 to cannot be used: %2")
                                      .arg(ready.fileName, choice->encrypt),
                                  problem};
            request.recipients = *names;
        }
        request.signer = choice->sign;
        request.text = false; // a file goes byte for byte
        // With no recipients and no signer, PGP is not run and the bytes stay as read.
        if (!request.recipients.isEmpty() || !request.signer.isEmpty()) {
            // The passphrase goes along for a signing run.
            const PgpResult r = pgp.run(request, ready.bytes, passphrase);
            if (!r.ok)
                return ExtraError{QStringLiteral("PGP could not sign or encrypt the attachment %1.").arg(ready.fileName),
                                  firstLines(r.error)};
            ready.bytes = r.out;
        }
        out << ready;
    }
    return std::nullopt;
}

morvel::Result writeReplayOutput(const QString &bookPath, const QByteArray &message)
{
    return morvel::savePrivateAtomically(morvel::replayOutputPath(bookPath), message);
}

std::optional<ExtraError> writeRunArchive(const morvel::MessageBook &book, const QString &bookPath,
                                          const QString &headerFile, const PgpRunner &pgp, const QDateTime &now)
{
    const auto mode = static_cast<morvel::ArchiveMode>(book.archiveMode);
    // For a folder archive the target is the part of ArchiveFolder left of " (", so "mail/archive
    // (copies)" gives "mail/archive". Otherwise the target is the ArchiveFile field.
    QString target = mode == morvel::ArchiveMode::CopyToFolder
                         ? morvel::LeftOf(book[BookField::ArchiveFolder], QStringLiteral(" (")).trimmed()
                         : book[BookField::ArchiveFile].trimmed();
    // An empty target means there is no archive, which is not an error.
    if (target.isEmpty())
        return std::nullopt;
    if (mode == morvel::ArchiveMode::CopyToFolder) {
        target = morvel::StripSlash(target);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(target))
            return ExtraError{QStringLiteral("The archive folder %1 cannot be made.").arg(target), {}};
    }
    morvel::ArchiveEntry entry;
    entry.messageDate = morvel::MailDate(now);
    entry.bookPath = bookPath;
    entry.bookName = morvel::ParsePath(bookPath, 2);
    entry.mailFile = headerFile;
    entry.to = book[BookField::To];
    entry.from = book[BookField::From];
    entry.cc = book[BookField::CC];
    entry.bcc = book[BookField::BCC];
    entry.subject = book[BookField::Subject];
    QStringList others;
    // Two header/value pairs through pairLine; an empty result is left out.
    for (const QString &line : {pairLine(book[BookField::Header0], book[BookField::HeaderValue0]),
                                pairLine(book[BookField::Header1], book[BookField::HeaderValue1])})
        if (!line.isEmpty())
            others << line;
    // The free-form headers are split at CRLF, their blank lines dropped, and joined back with
    // CRLF together with the pairs.
    for (const QString &line : QString(book[BookField::XHeaders]).split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty())
            others << line;
    entry.otherHeaders = others.join(QStringLiteral("\r\n"));
    entry.text = withLf(book[BookField::Text]);
    // Only the text is encrypted; the header fields of the entry stay readable.
    const QString key = book[BookField::ArchiveEncrypt].trimmed();
    if (!key.isEmpty()) {
        QString problem;
        const std::optional<QStringList> names = morvel::keyNames(key, &problem);
        if (!names)
            return ExtraError{QStringLiteral("The archive key cannot be used: ") + key, problem};
        // The request gets the key names as recipients and an empty signer, with text mode on by
        // default. No passphrase is given because nothing is signed.
        const PgpResult r = pgp.run({*names, {}}, entry.text, {});
        if (!r.ok)
            return ExtraError{QStringLiteral("PGP could not encrypt the archive copy."), firstLines(r.error)};
        entry.text = r.out;
    }
    const morvel::Result written = morvel::writeArchiveEntry(mode, target, entry, now);
    if (!written)
        return ExtraError{QStringLiteral("The archive copy could not be written."), written.errorString};
    return std::nullopt;
}

} // namespace mrvbook
