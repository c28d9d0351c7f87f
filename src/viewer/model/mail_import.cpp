#include "mail_import.h"

#include "clock.h"
#include "line_pieces.h"
#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "new_message_name.h"
#include "text_helpers.h"

#include <QFile>

namespace morvel {

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray FromMarker = QByteArrayLiteral("From ");
const QByteArray PgpBegin = QByteArrayLiteral("-----BEGIN PGP MESSAGE-----");
const QByteArray PgpEnd = QByteArrayLiteral("-----END PGP MESSAGE-----");

// A failure that ends the import.
struct Stop {
    QString why;
};

// One message file being written.
class MessageOut {
public:
    MessageOut(NewMessageNames &names, bool quoted) : quoted_(quoted)
    {
        const Result created = names.create(file_);
        if (!created)
            throw Stop{created.errorString};
    }
    ~MessageOut()
    {
        // Not finished: an error stopped the import mid-message; the half
        // message would be listed as a whole one at the next load.
        if (file_.isOpen()) {
            file_.close();
            QFile::remove(file_.fileName());
        }
    }
    QString path() const { return file_.fileName(); }

    void raw(const QByteArray &bytes) { put(bytes); }
    // Part of a message line; pass 0 copies mailbox lines as they are,
    // the other passes quote them (mboxrd).
    void line(const QByteArray &bytes) { put(quoted_ ? quoter_.quote(bytes) : bytes); }
    void finish()
    {
        if (quoted_)
            put(quoter_.finish());
        if (!file_.flush())
            throw Stop{file_.errorString()};
        file_.close();
        if (file_.error() != QFileDevice::NoError) {
            QFile::remove(file_.fileName());
            throw Stop{file_.errorString()};
        }
    }
    // Removes the file (a message that turned out not to be one).
    void discard()
    {
        file_.close();
        QFile::remove(file_.fileName());
    }

private:
    void put(const QByteArray &bytes)
    {
        if (!bytes.isEmpty() && file_.write(bytes) != bytes.size())
            throw Stop{file_.errorString()};
    }
    QFile file_;
    bool quoted_;
    MboxrdQuoter quoter_;
};

class Splitter {
public:
    Splitter(const QString &path, const QString &folder, const ImportCallbacks &callbacks, ImportOutcome &outcome)
        : path_(path), names_(folder), callbacks_(callbacks), outcome_(outcome)
    {
    }

    // Runs one pass over the file; true when it found a message.
    bool pass(int pass)
    {
        pass_ = pass;
        marker_ = pass == UnixMailboxPass ? FromMarker : PgpBegin;
        status(pass == UnixMailboxPass ? QStringLiteral("Scanning for UNIX messages...")
                                       : QStringLiteral("Scanning for PGP messages..."));
        QFile in(path_);
        if (!in.open(QIODevice::ReadOnly))
            throw Stop{in.errorString()};
        LinePieceReader reader(in);
        reader_ = &reader;
        found_ = false;
        LinePiece line;
        bool have = read(line);
        while (have) {
            // line starts a line; a message starts at a marker line that is
            // not the last line of the file.
            bool again = startsMessage(line);
            while (again)
                again = message(line);
            have = read(line);
        }
        reader_ = nullptr;
        return found_;
    }

private:
    bool startsMessage(const LinePiece &line)
    {
        if (pass_ != SingleMessagePass && !line.bytes.startsWith(marker_))
            return false;
        // A long line's end is not known yet: message() finds out.
        return !line.endsLine || !reader_->atEnd();
    }

    // Writes one message that begins with line; true when line now holds
    // the marker line that begins the next one.
    bool message(LinePiece &line)
    {
        ++outcome_.count;
        status(QStringLiteral("Importing message ") + QString::number(outcome_.count) + QStringLiteral("..."));
        MessageOut out(names_, pass_ != UnixMailboxPass);
        if (pass_ != UnixMailboxPass) {
            out.raw(envelopeLine(ImportFromAddress, now()));
            out.raw(QByteArrayLiteral("From: Imported Message\r\n"));
            out.raw("Date: " + MailDate().toUtf8() + CrLf);
            out.raw(CrLf);
        }
        writeLine(out, line);
        if (reader_->atEnd()) {
            // The marker line was a long last line after all.
            out.discard();
            --outcome_.count;
            return false;
        }
        found_ = true;
        bool next = false;
        while (read(line)) {
            if (pass_ != SingleMessagePass && line.bytes.startsWith(marker_)) {
                next = true;
                break;
            }
            const bool end = line.wholeLine() && line.bytes == PgpEnd;
            writeLine(out, line);
            if (pass_ == PgpMessagesPass && end)
                break;
        }
        out.finish();
        outcome_.files.append(out.path());
        return next && startsMessage(line);
    }

    // The line that piece starts, to its end, and CR LF.
    void writeLine(MessageOut &out, const LinePiece &first)
    {
        out.line(first.bytes);
        bool ended = first.endsLine;
        LinePiece piece;
        while (!ended) {
            if (!reader_->next(piece)) {
                check();
                break;
            }
            out.line(piece.bytes);
            ended = piece.endsLine;
        }
        out.line(CrLf);
    }

    // The next line's first piece; false at the end of the file.
    bool read(LinePiece &line)
    {
        if (reader_->next(line))
            return true;
        check();
        return false;
    }
    void check()
    {
        if (!reader_->error().isEmpty())
            throw Stop{reader_->error()};
    }
    void status(const QString &text)
    {
        if (callbacks_.status)
            callbacks_.status(text);
    }

    QString path_;
    NewMessageNames names_;
    const ImportCallbacks &callbacks_;
    ImportOutcome &outcome_;
    LinePieceReader *reader_ = nullptr;
    int pass_ = 0;
    QByteArray marker_;
    bool found_ = false;
};

} // namespace

int importStartPass(int filterIndex)
{
    switch (filterIndex) {
    case 3: return PgpMessagesPass;
    case 4: return SingleMessagePass;
    default: return UnixMailboxPass;
    }
}

ImportOutcome importMailFile(const QString &path, int startPass, const QString &folder,
                             const ImportCallbacks &callbacks)
{
    ImportOutcome outcome;
    try {
        Splitter splitter(path, folder, callbacks, outcome);
        for (int pass = startPass; pass <= SingleMessagePass; ++pass) {
            if (splitter.pass(pass))
                break;
            if (pass == PgpMessagesPass && !(callbacks.importAnyway && callbacks.importAnyway()))
                break;
        }
    } catch (const Stop &stop) {
        outcome.result = Result::failure(stop.why);
    }
    return outcome;
}

} // namespace morvel
