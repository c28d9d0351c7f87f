// The message book as a plain document: the fields, switches and lists that
// a book file holds, and the interface through which a reader fills a
// holder of a book (the book window's controls, or a plain MessageBook).
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace morvel {

// Run and book switches of "---Settings" (Mix mode is separate: it is a mode
// of the window, not a plain switch).
enum class BookSwitch : int {
    Replay,      // chkReplay
    Min,         // chkMin
    Diag,        // chkDiag
    WipeBook,    // chkWipeBook
    WipeTemp,    // chkWipeTemp
    QueueOnSend, // mnuBookOpt(1)
    AutoTest,    // mnuBookOpt(2)
    Split,       // mnuBookOpt(0)
    Rename,      // mnuBookOpt(3)
    EightBit,    // chk8Bit
    Count
};

// The text fields of a book.
enum class BookField : int {
    To, CC, BCC, From, NymCommand, Subject,
    Header0, HeaderValue0, Header1, HeaderValue1,
    XHeaders,
    Remailer, RemHead0, RemHeadVal0, RemHead1, RemHeadVal1,
    Garbage, Chains,
    Attach, AttachEncrypt, AttachSign, Encode,
    MailPath, WorkPath,
    ArchiveFile, ArchiveFolder, ArchiveEncrypt,
    SavePathname, InsertPathname,
    Encrypt, Sign, Text,
    Count
};

enum class BookList : int { Remailers, Attachments };

// The choices of the attachment encoding, in list order.
const QStringList &encodingChoices();

// What a book reader fills. Setting a switch or a field sets it as a user
// would; the holder runs its own click handlers (the window does).
class BookTarget {
public:
    virtual ~BookTarget() = default;
    virtual QString field(BookField f) const = 0;
    virtual void setField(BookField f, const QString &value) = 0;
    virtual bool switchOn(BookSwitch s) const = 0;
    // Check boxes take the value (their click runs); menu checks are set
    // without a click.
    virtual void setSwitch(BookSwitch s, bool on) = 0;
    // "Queue On Send" chosen as from the menu: turns its check over.
    virtual void clickQueueOnSend() = 0;
    virtual bool mixMode() const = 0;
    // Flips the Mix check box; its click switches the mode when it can.
    virtual void flipMix() = 0;
    virtual void clearList(BookList list) = 0;
    virtual void addListEntry(BookList list, const QString &entry) = 0;
    // Selects the encoding choice equal to text; false when none is.
    virtual bool selectEncoding(const QString &text) = 0;
    virtual void setDelMail(int value) = 0;
    // Selects an archive option as a click would (0 folder, 1 file, 2 log).
    virtual void selectArchive(int index) = 0;
    // Empties the book (before a read that does not start a fresh window).
    virtual void clearBook() = 0;
    // The text was read: its length counts as saved.
    virtual void noteTextRead() = 0;
    // The closing steps of a read that the holder does itself (select the
    // lists' last entries, tab markers, "not run since open").
    virtual void finishRead() = 0;
};

// The book as plain values: what the book worker reads, and what a window's
// controls are turned into for writing.
struct MessageBook : BookTarget {
    std::array<QString, static_cast<int>(BookField::Count)> fields;
    std::array<bool, static_cast<int>(BookSwitch::Count)> switches{};
    bool mix = false;
    QStringList remailers;   // as the chain list holds them (empty last entry included)
    QStringList attachments; // likewise
    int delMail = 0;
    int archiveMode = 0;     // the selected archive option
    // The AUTO hops drawn for the next run: written once, never read back
    // into a window (the worker takes them from the parsed file).
    QStringList autoRemailers;

    QString &operator[](BookField f) { return fields[static_cast<int>(f)]; }
    const QString &operator[](BookField f) const { return fields[static_cast<int>(f)]; }

    QString field(BookField f) const override { return (*this)[f]; }
    void setField(BookField f, const QString &value) override { (*this)[f] = value; }
    bool switchOn(BookSwitch s) const override { return switches[static_cast<int>(s)]; }
    void setSwitch(BookSwitch s, bool on) override { switches[static_cast<int>(s)] = on; }
    void clickQueueOnSend() override { setSwitch(BookSwitch::QueueOnSend, !switchOn(BookSwitch::QueueOnSend)); }
    bool mixMode() const override { return mix; }
    void flipMix() override { mix = !mix; }
    void clearList(BookList list) override { listOf(list).clear(); }
    void addListEntry(BookList list, const QString &entry) override { listOf(list).append(entry); }
    bool selectEncoding(const QString &text) override;
    void setDelMail(int value) override { delMail = value; }
    void selectArchive(int index) override { archiveMode = index; }
    void clearBook() override;
    void noteTextRead() override {}
    void finishRead() override {}

    QStringList &listOf(BookList list) { return list == BookList::Remailers ? remailers : attachments; }
    const QStringList &listOf(BookList list) const
    {
        return list == BookList::Remailers ? remailers : attachments;
    }
};

} // namespace morvel
