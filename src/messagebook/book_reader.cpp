// Reading a message book file: parse first (every section, every number),
// then apply the sections to the holder in the order the file gives them.
#include "book_file.h"

#include "shared_state.h"
#include "text_codec.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace morvel {

namespace {

// Why a read failed, as the system describes it.
struct Failure {
    // The message text that parseBook copies into book.error when a throw of this type reaches its
    // catch block.
    QString why;
};

// Lines of the decoded file, each ending at CR LF, CR or LF; the position
// after a line's end is known, so the message text can be taken as stored.
class BookLines {
public:
    // The decoded text is taken by value and moved in. Reading starts at position 0.
    explicit BookLines(QString text) : text_(std::move(text)) {}
    bool atEnd() const { return pos_ >= text_.size(); }
    // The next line; fails when the file has ended.
    QString next()
    {
        // Reading past the last line throws, and parseBook turns that into a Failed read. A line
        // break at the very end of the text yields no extra empty line, because atEnd is already
        // true after it.
        if (atEnd())
            throw Failure{QStringLiteral("Input past end of file")};
        // Scans from the current position to the next CR or LF, or to the end of the text. For
        // "a\r\nb" the first call returns "a" and leaves pos_ at 3, so the next call returns "b".
        qsizetype end = pos_;
        while (end < text_.size() && text_.at(end) != u'\r' && text_.at(end) != u'\n')
            ++end;
        const QString line = text_.mid(pos_, end - pos_);
        pos_ = end;
        if (pos_ < text_.size()) {
            // CR LF is consumed as one break. LF followed by CR counts as two breaks, so it yields
            // an empty line between them.
            const bool cr = text_.at(pos_) == u'\r';
            ++pos_;
            if (cr && pos_ < text_.size() && text_.at(pos_) == u'\n')
                ++pos_;
        }
        return line;
    }
    // Collects the lines before the next PartMarker line and consumes the marker itself. If the
    // text ends first, next throws, so a section without a closing marker fails the whole read.
    QStringList upToMarker()
    {
        QStringList lines;
        for (QString line = next(); line != PartMarker; line = next())
            lines.append(line);
        return lines;
    }
    // Returns everything after the current position exactly as stored, line breaks included, and
    // moves to the end so that atEnd becomes true.
    QString rest() { return text_.mid(std::exchange(pos_, text_.size())); }

private:
    QString text_;
    qsizetype pos_ = 0;
};


// A number line as a strict reader takes it: blanks around it allowed,
// nothing else.
double strictNumber(const QString &line)
{
    // Accepts an optional sign, then digits with an optional point and fraction, or a point and
    // digits, then an optional exponent. "12", "-3.", ".5" and "1e3" match. "", "1,5" and "1e" do
    // not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = line.trimmed();
    if (!number.match(t).hasMatch())
        throw Failure{QStringLiteral("Type mismatch")};
    // This is reached only after the pattern has matched the trimmed text, so " 7 " reads as 7.
    return t.toDouble();
}

// An option index 0 to 2, as a number rounded half to even.
int optionIndex(const QString &value)
{
    // With the default rounding mode, 1.5 becomes 2, 2.5 becomes 2 and is accepted, and 2.6
    // becomes 3 and fails. -0.4 becomes -0, which is not below 0, so it gives index 0.
    const double v = std::nearbyint(strictNumber(value));
    if (v < 0 || v > 2)
        throw Failure{QStringLiteral("Invalid property value")};
    return static_cast<int>(v);
}

// "Key: value" split at the first ": "; nullopt for a line without one.
std::optional<std::pair<QString, QString>> keyed(const QString &line)
{
    // The split is at the first ": " only. "Subject: a: b" gives the key "Subject" and the value
    // "a: b". "To:x" has no ": ", so it gives nullopt.
    const qsizetype at = line.indexOf(QStringLiteral(": "));
    if (at < 0)
        return std::nullopt;
    return std::pair{line.left(at), line.mid(at + 2)};
}

// Section header lines. They are matched against a whole line, with case.
const std::pair<const char *, BookSectionKind> SectionNames[] = {
    {"---Settings", BookSectionKind::Settings},
    {"---Headers", BookSectionKind::Headers},
    {"---X-Headers", BookSectionKind::XHeaders},
    {"---Remailer-Ignore", BookSectionKind::RemailerIgnore},
    {"---Remailers", BookSectionKind::Remailers},
    {"---Garbage", BookSectionKind::Garbage},
    {"---Chains", BookSectionKind::Chains},
    {"---Attachment-Ignore", BookSectionKind::AttachmentIgnore},
    {"---Attachments", BookSectionKind::Attachments},
    {"---Mailpath", BookSectionKind::Mailpath},
    {"---Workpath", BookSectionKind::Workpath},
    {"---Delwith", BookSectionKind::Delwith},
    {"---DelMail", BookSectionKind::DelMail},
    {"---Archive", BookSectionKind::Archive},
    {"---SavePathname", BookSectionKind::SavePathname},
    {"---InsertPathname", BookSectionKind::InsertPathname},
    {"---Text", BookSectionKind::Text},
};

std::optional<BookSectionKind> sectionKind(const QString &line)
{
    // Linear search with exact comparison. A header line with trailing blanks matches nothing, and
    // the caller then skips it as unknown.
    for (const auto &[name, kind] : SectionNames)
        if (line == QLatin1String(name))
            return kind;
    return std::nullopt;
}

// Reads one section's own lines.
BookSection readSection(BookSectionKind kind, BookLines &in)
{
    // Starts with no lines, no extra header pairs, number zero and empty text.
    BookSection s{kind, {}, {}, 0, {}};
    switch (kind) {
    // These sections keep their raw lines up to the marker. Their meaning is worked out only when
    // applyBook applies them.
    case BookSectionKind::Settings:
    case BookSectionKind::XHeaders:
    case BookSectionKind::Remailers:
    case BookSectionKind::Attachments:
        s.lines = in.upToMarker();
        break;
    case BookSectionKind::Headers:
        // After the keyed lines and their marker come two extra header slots. Each slot reads a
        // name line and, unless that line is the marker, reads the following line as its value.
        // For example, "X-A", "1", "X-B", "2" fills both slots.
        s.lines = in.upToMarker();
        for (auto &pair : s.pairs) {
            const QString name = in.next();
            if (name != PartMarker)
                pair = std::pair{name, in.next()};
        }
        break;
    case BookSectionKind::RemailerIgnore:
        // A fixed count with no closing marker. The five lines feed the five fields set in the
        // RemailerIgnore case of applyBook.
        for (int i = 0; i < 5; ++i)
            s.lines.append(in.next());
        break;
    case BookSectionKind::AttachmentIgnore:
        // Four lines: the attachment, its encrypt and sign fields, and, as the fourth line, the
        // encoding.
        for (int i = 0; i < 4; ++i)
            s.lines.append(in.next());
        break;
    case BookSectionKind::DelMail: {
        // The value is checked while parsing, so a bad value fails the whole read before anything
        // reaches the window.
        s.lines.append(in.next());
        s.number = optionIndex(s.lines.first());
        break;
    }
    case BookSectionKind::Archive:
        s.lines = in.upToMarker();
        // Every Mode value is checked now and the result is thrown away. A bad Mode therefore
        // fails the read, and applyArchive can call optionIndex later without it throwing.
        for (const QString &line : std::as_const(s.lines)) {
            const auto kv = keyed(line);
            if (kv && kv->first == u"Mode")
                optionIndex(kv->second); // checked now, applied in order later
        }
        break;
    case BookSectionKind::Text:
        // Keyed lines up to the marker, then every remaining character of the file as the message
        // body, line breaks included.
        s.lines = in.upToMarker();
        s.text = in.rest();
        break;
    default: // one-line sections
        // These sections always hold exactly one line, which is why applyBook can call
        // lines.first() on them without a check.
        s.lines.append(in.next());
        break;
    }
    return s;
}

} // namespace

ParsedBook parseBook(const QByteArray &bytes)
{
    ParsedBook book;
    // An empty file fails on the first next call with "Input past end of file" and gives Failed,
    // not NotABook.
    BookLines in(decodeText(bytes));
    try {
        // A file whose first line is not the tag is returned as NotABook, with no sections.
        if (in.next() != BookFileTag) {
            book.status = ParsedBook::Status::NotABook;
            return book;
        }
        // A file with fewer than these four lines after the tag throws here and fails.
        for (int i = 0; i < 4; ++i) // banner, hint, version, date: not checked
            in.next();
        while (!in.atEnd()) {
            const QString line = in.next();
            // The copy reads the AutoRemailers lines while the main position stays put. The loop
            // then meets those same lines one by one and skips them as unknown. A list without a
            // closing marker leaves autoRemailers as it was and does not fail the read.
            if (line == u"---AutoRemailers") {
                // Not a section for the window: its lines fall to the main
                // loop. The worker takes them from here.
                BookLines copy = in;
                try {
                    book.autoRemailers = copy.upToMarker();
                } catch (const Failure &) {
                }
                continue;
            }
            const std::optional<BookSectionKind> kind = sectionKind(line);
            // Unknown lines and blank lines between sections are skipped, as are lines of sections
            // that have no entry in the table.
            if (!kind)
                continue; // unknown lines and sections are skipped
            // A section that appears twice gives two entries. They are applied in file order, so
            // the later one's fields win.
            book.sections.push_back(readSection(*kind, in));
            if (*kind == BookSectionKind::Text)
                break; // nothing after the text is a section
        }
    } catch (const Failure &f) {
        // Any failure clears the sections, so applyBook gets nothing half-read.
        book.status = ParsedBook::Status::Failed;
        book.error = f.why;
        book.sections.clear();
        return book;
    }
    book.status = ParsedBook::Status::Read;
    return book;
}

ParsedBook readBookFile(const QString &path)
{
    ParsedBook book;
    // A path that exists but is not a file, such as a folder, fails with an access error. A path
    // that does not exist is reported as Missing, with no error text.
    if (!QFileInfo(path).isFile()) {
        book.status = QFileInfo::exists(path) ? ParsedBook::Status::Failed : ParsedBook::Status::Missing;
        if (book.status == ParsedBook::Status::Failed)
            book.error = QStringLiteral("Path/File access error");
        return book;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        book.status = ParsedBook::Status::Failed;
        // The error text comes from the system through QFile.
        book.error = f.errorString();
        return book;
    }
    return parseBook(f.readAll());
}

namespace {

void applySettings(const BookSection &s, BookTarget &t, bool &notedMix)
{
    // Every switch the section can name is turned off first. A word missing from the section
    // therefore leaves its switch off, not at its old value.
    for (BookSwitch box : {BookSwitch::Replay, BookSwitch::Min, BookSwitch::Diag, BookSwitch::WipeBook,
                           BookSwitch::WipeTemp, BookSwitch::EightBit})
        t.setSwitch(box, false);
    // Queue on Send is cleared and set through clickQueueOnSend, not setSwitch, so its click
    // handling runs both here and for each Queue line below.
    if (t.switchOn(BookSwitch::QueueOnSend))
        t.clickQueueOnSend();
    t.setSwitch(BookSwitch::Split, false);
    t.setSwitch(BookSwitch::Rename, false);
    bool autoTest = false;
    // Reset here so that applyBook's Remailers case sees only whether the latest Settings section
    // asked for Mix.
    notedMix = false;
    static const std::pair<const char *, BookSwitch> plain[] = {
        {"Replay", BookSwitch::Replay},     {"Min", BookSwitch::Min},     {"Diag", BookSwitch::Diag},
        {"WipeBook", BookSwitch::WipeBook}, {"WipeTemp", BookSwitch::WipeTemp},
        {"Split", BookSwitch::Split},       {"Rename", BookSwitch::Rename}, {"8Bit", BookSwitch::EightBit},
    };
    // Each line is compared whole and with case. Words that are not known are ignored.
    for (const QString &line : s.lines) {
        if (line == u"Queue")
            t.clickQueueOnSend();
        else if (line == u"AutoTest")
            autoTest = true;
        else if (line == u"Mix")
            notedMix = true;
        else
            for (const auto &[word, box] : plain)
                if (line == QLatin1String(word))
                    t.setSwitch(box, true);
    }
    // Mix is flipped only when the book and the window differ, and the remailer chain is cleared
    // on any flip. The window may still not end in Mix mode, and the Remailers case checks this
    // again.
    if (notedMix != t.mixMode()) {
        t.flipMix();
        t.clearList(BookList::Remailers);
    }
    // AutoTest is set once at the end, so it ends on only if an AutoTest line was seen.
    t.setSwitch(BookSwitch::AutoTest, autoTest);
}

void applyHeaders(const BookSection &s, BookTarget &t)
{
    static const std::pair<const char *, BookField> keys[] = {
        {"To", BookField::To},         {"CC", BookField::CC},
        {"BCC", BookField::BCC},       {"From", BookField::From},
        {"Nym-Commands", BookField::NymCommand}, {"Subject", BookField::Subject},
    };
    // Keys are matched whole and with case, and unknown keys are dropped. If a key appears twice,
    // its last value stays. "Nym-Commands" fills the N-C field.
    for (const QString &line : s.lines)
        if (const auto kv = keyed(line))
            for (const auto &[key, field] : keys)
                if (kv->first == QLatin1String(key))
                    t.setField(field, kv->second);
    // An empty slot leaves the custom header fields as they were before this section.
    if (s.pairs[0]) {
        t.setField(BookField::Header0, s.pairs[0]->first);
        t.setField(BookField::HeaderValue0, s.pairs[0]->second);
    }
    if (s.pairs[1]) {
        t.setField(BookField::Header1, s.pairs[1]->first);
        t.setField(BookField::HeaderValue1, s.pairs[1]->second);
    }
}

void applyArchive(const BookSection &s, BookTarget &t)
{
    // Having an Archive section at all selects option 1. Lines are then taken in order, and the
    // last one that selects an option wins. For example, "Mode: 0" followed by "Log: x" ends on
    // option 2.
    t.selectArchive(1);
    for (const QString &line : s.lines) {
        const auto kv = keyed(line);
        if (!kv)
            continue;
        // Both keys fill the file field and the folder field with the same value.
        if (kv->first == u"ArchiveTo" || kv->first == u"File") {
            t.setField(BookField::ArchiveFile, kv->second);
            t.setField(BookField::ArchiveFolder, kv->second);
        } else if (kv->first == u"Encrypt") {
            t.setField(BookField::ArchiveEncrypt, kv->second);
        } else if (kv->first == u"Log") {
            t.selectArchive(2);
        } else if (kv->first == u"Mode") {
            // This cannot throw: readSection has already run the same check on every Mode value of
            // this section.
            t.selectArchive(optionIndex(kv->second));
        }
    }
}

void setFields(BookTarget &t, const QStringList &lines, std::initializer_list<BookField> fields)
{
    // Pairs the i-th line with the i-th field. QStringList::value gives an empty string past the
    // end of the list.
    qsizetype i = 0;
    for (BookField f : fields)
        t.setField(f, lines.value(i++));
}

} // namespace

void applyBook(const ParsedBook &book, BookTarget &t, const BookReadOptions &options)
{
    // Without clearFirst, fields that the book does not name keep what the window already held.
    if (options.clearFirst)
        t.clearBook();
    // A book without an Archive section ends on option 0, copy to folder.
    t.selectArchive(0);
    // Carries Settings' Mix request to the Remailers case. This only takes effect when Settings
    // comes before Remailers in the file.
    bool notedMix = false;
    for (const BookSection &s : book.sections) {
        switch (s.kind) {
        case BookSectionKind::Settings:
            applySettings(s, t, notedMix);
            break;
        case BookSectionKind::Headers:
            applyHeaders(s, t);
            break;
        case BookSectionKind::XHeaders: {
            // Blank lines are dropped, and each remaining line gets CR LF, the last one included.
            // "A: 1", "", "B: 2" becomes "A: 1\r\nB: 2\r\n".
            QString text;
            for (const QString &line : s.lines)
                if (!line.isEmpty())
                    text += line + QStringLiteral("\r\n");
            t.setField(BookField::XHeaders, text);
            break;
        }
        case BookSectionKind::RemailerIgnore:
            setFields(t, s.lines, {BookField::Remailer, BookField::RemHead0, BookField::RemHeadVal0,
                                   BookField::RemHead1, BookField::RemHeadVal1});
            break;
        case BookSectionKind::Remailers:
            // A Mix chain is not taken by a window that could not go into Mix mode.
            if (!(notedMix && !t.mixMode()))
                for (const QString &line : s.lines)
                    t.addListEntry(BookList::Remailers, line);
            break;
        case BookSectionKind::Garbage:
            t.setField(BookField::Garbage, s.lines.first().trimmed());
            break;
        case BookSectionKind::Chains: {
            const double v = vbVal(s.lines.first());
            // The typed text, trimmed, is kept only when vbVal of it is nonzero and at most 99.
            // "0" or "150" empties the field.
            t.setField(BookField::Chains, v != 0 && v <= 99 ? s.lines.first().trimmed() : QString());
            break;
        }
        case BookSectionKind::AttachmentIgnore:
            setFields(t, s.lines, {BookField::Attach, BookField::AttachEncrypt, BookField::AttachSign});
            // The fourth line selects the encoding.
            t.selectEncoding(s.lines.value(3));
            break;
        case BookSectionKind::Attachments:
            for (const QString &line : s.lines)
                t.addListEntry(BookList::Attachments, line);
            break;
        case BookSectionKind::Mailpath:
            t.setField(BookField::MailPath, s.lines.first());
            break;
        case BookSectionKind::Workpath:
            t.setField(BookField::WorkPath, s.lines.first());
            break;
        case BookSectionKind::Delwith:
            // Any value other than exactly "del" turns Wipe Temporary Files on. "del" leaves the
            // switch as it was, so a later Settings section still resets it.
            if (s.lines.first() != u"del")
                t.setSwitch(BookSwitch::WipeTemp, true);
            break;
        case BookSectionKind::DelMail:
            t.setDelMail(s.number);
            break;
        case BookSectionKind::Archive:
            applyArchive(s, t);
            break;
        case BookSectionKind::SavePathname:
            t.setField(BookField::SavePathname, s.lines.first());
            break;
        case BookSectionKind::InsertPathname:
            t.setField(BookField::InsertPathname, s.lines.first());
            break;
        case BookSectionKind::Text:
            for (const QString &line : s.lines)
                if (const auto kv = keyed(line)) {
                    if (kv->first == u"Encrypt")
                        t.setField(BookField::Encrypt, kv->second);
                    else if (kv->first == u"Sign")
                        t.setField(BookField::Sign, kv->second);
                }
            // The body goes in verbatim, after the Encrypt and Sign fields from the keyed lines.
            t.setField(BookField::Text, s.text);
            t.noteTextRead();
            break;
        }
    }
    // Every read, even one with no sections, ends each list with one empty entry.
    t.addListEntry(BookList::Remailers, QString());
    t.addListEntry(BookList::Attachments, QString());
    // A work path that is blank or only whitespace after all sections falls back to the default
    // passed in the options.
    if (t.field(BookField::WorkPath).trimmed().isEmpty())
        t.setField(BookField::WorkPath, options.defaultWorkPath);
    // Called once, after all sections and the defaults have been applied.
    t.finishRead();
}

} // namespace morvel
