/*
 * Writes messages to a target file through a QSaveFile, so the target changes only when commit
 * succeeds. savedPaneBytes picks between writing the original bytes back and re-encoding the pane
 * text in the file's own line ends and character set. Mail targets get a "From " envelope line and
 * mboxrd quoting. A Rewrite is used as open, then any writes and copies, then commit; a failure
 * after open cancels the temporary file, so commit never replaces the target with half a file.
 */
#include "message_save.h"

#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "message_record.h"
#include "text_codec.h"

#include <QFile>
#include <QSaveFile>

namespace morvel {

namespace {

constexpr qint64 CopyPiece = 50000;
// Written after each copied message, to separate the entries in the target.
const QByteArray ThreeLineEnds = QByteArrayLiteral("\r\n\r\n\r\n");

// A file rewritten through a temporary one; nothing replaces the target
// until commit().
class Rewrite {
public:
    explicit Rewrite(const QString &target) : file_(target), target_(target) {}

    Result open(bool append)
    {
        // Unbuffered: every short write is seen here (a failed flush inside
        // commit() can go unreported).
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Result::failure(file_.errorString());
        // Letters are the owner's alone, also where the old file was not.
        if (!file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(file_.errorString());
        // Appending rewrites the whole file: the old content is copied into the temporary file
        // first, and the new bytes follow it.
        if (append && QFile::exists(target_))
            return copy(target_);
        return Result::ok();
    }
    Result write(const QByteArray &bytes)
    {
        if (file_.write(bytes) != bytes.size())
            return fail(file_.errorString());
        return Result::ok();
    }
    Result copy(const QString &source)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return fail(source + QStringLiteral(": ") + in.errorString());
        while (!in.atEnd()) {
            const QByteArray piece = in.read(CopyPiece);
            if (piece.isEmpty() && in.error() != QFileDevice::NoError)
                return fail(source + QStringLiteral(": ") + in.errorString());
            const Result written = write(piece);
            if (!written)
                return written;
        }
        return Result::ok();
    }
    Result commit()
    {
        if (!file_.commit())
            return Result::failure(file_.errorString());
        return Result::ok();
    }

private:
    Result fail(const QString &why)
    {
        // After cancelWriting, the QSaveFile discards its temporary file instead of replacing the
        // target.
        file_.cancelWriting();
        return Result::failure(why);
    }
    QSaveFile file_;
    QString target_;
};

QString lineEndText(LineEnds ends)
{
    switch (ends) {
    case LineEnds::Lf: return QStringLiteral("\n");
    case LineEnds::Cr: return QStringLiteral("\r");
    // CR LF also serves as the default for any other value.
    default: return QStringLiteral("\r\n");
    }
}

} // namespace

QString suggestedSaveName(const QString &fileName, bool textFile, bool decryptedView)
{
    if (textFile)
        return fileName;
    // "AB12.ML0" seen decrypted is offered as "AB12.ML1"; text files keep their name.
    return messageBaseName(fileName) + (decryptedView ? QStringLiteral(".ML1") : QStringLiteral(".ML0"));
}

bool isMailFileName(const QString &fileName)
{
    // Only the last path part counts, and its extension is everything after its first ".", so
    // "a.b.ml0" gives "B.ML0" and is not a mail file.
    const QString ext = messageExtension(fileName.section(u'/', -1)).toUpper();
    return ext == u"ML0" || ext == u"ML1";
}

QByteArray encodeLike(const QString &paneText, const MessageDisplay *like)
{
    QString text = paneText;
    const QString ends = lineEndText(like ? like->lineEnds : LineEnds::CrLf);
    // Pane text uses "\n" line ends. Without a display, the text is written with CR LF and as
    // UTF-8.
    if (ends != u"\n")
        text.replace(u'\n', ends);
    return !like || like->utf8 ? text.toUtf8() : encodeWindows1252(text);
}

QByteArray savedPaneBytes(const PaneSave &pane, bool mail, const QDateTime &when)
{
    const MessageDisplay *shown = pane.shown;
    if (!mail) {
        // An unedited text file is written back byte for byte.
        if (shown && shown->textFile && paneText(shown->Body) == pane.text)
            return shown->bodyBytes;
        return encodeLike(pane.text, shown);
    }
    QByteArray out = envelopeLine(SavedFromAddress, when);
    if (!shown || shown->textFile)
        return out + mboxrdQuote(encodeLike(pane.text, shown));
    // An unedited message is written back as read: the header bytes, then the body still in its
    // mboxrd quoting.
    if (pane.text == shownMessageText(*shown, pane.allHeaders))
        return out + shown->headerBytes + shown->bodyBytes;
    if (!pane.allHeaders) {
        // The short header stands for the full block the file holds.
        const ShownTextParts parts = splitShownText(pane.text);
        if (parts.found)
            return out + shown->headerBytes + mboxrdQuote(encodeLike(parts.body, shown));
    }
    // Otherwise the whole pane text, header lines included, becomes the new entry.
    return out + mboxrdQuote(encodeLike(pane.text, shown));
}

Result saveSelectedMessages(const QString &target, bool append, const QStringList &sources)
{
    Rewrite out(target);
    Result r = out.open(append);
    for (const QString &source : sources) {
        // Placed at the top of the loop, this check also stops on a failed open before any source
        // is copied.
        if (!r)
            return r;
        r = out.copy(source);
        if (r)
            r = out.write(ThreeLineEnds);
    }
    // The target is replaced only when every step succeeded; otherwise it stays as it was.
    return r ? out.commit() : r;
}

Result saveOrAppend(const QString &target, bool append, const QByteArray &bytes)
{
    Rewrite out(target);
    Result r = out.open(append);
    if (r)
        r = out.write(bytes);
    return r ? out.commit() : r;
}

} // namespace morvel
