// A full message book for the file tests and the writer child: every
// field, switch and list set, the text with line ends of its own.
#pragma once

#include "message_book.h"

namespace morvel::test {

// Builds a new book on each call, so a test may change its copy without affecting others.
inline MessageBook sampleBook()
{
    MessageBook b;
    // fromUtf8 keeps the é in the text intact. That text also holds blank lines, a line starting
    // ">From" and a last line with no line end.
    const auto set = [&](BookField f, const char *v) { b[f] = QString::fromUtf8(v); };
    set(BookField::To, "alice@example.org");
    set(BookField::CC, "bob@example.org");
    set(BookField::BCC, "carol@example.org");
    set(BookField::From, "nym@nym.example.net");
    set(BookField::NymCommand, "+acksend");
    set(BookField::Subject, "Re: a subject: with a colon");
    set(BookField::Header0, "References:");
    set(BookField::HeaderValue0, "<id@example.org>");
    set(BookField::Header1, "Newsgroups:");
    set(BookField::HeaderValue1, "alt.test");
    set(BookField::XHeaders, "X-One: 1\r\nX-Two: 2\r\n");
    set(BookField::Remailer, "beta");
    set(BookField::RemHead0, "Latent-Time:");
    set(BookField::RemHeadVal0, "+1:00");
    set(BookField::RemHead1, "Cutmarks:");
    set(BookField::RemHeadVal1, "--");
    set(BookField::Garbage, "12");
    set(BookField::Chains, "3");
    set(BookField::Attach, "/home/u/file.txt");
    set(BookField::AttachEncrypt, "0x1234");
    set(BookField::AttachSign, "0x5678");
    set(BookField::Encode, "UUEncode");
    set(BookField::MailPath, "/home/u/mail/");
    set(BookField::WorkPath, "/tmp/work");
    set(BookField::ArchiveFile, "/home/u/archive.txt");
    set(BookField::ArchiveFolder, "/home/u/archive.txt");
    set(BookField::ArchiveEncrypt, "archive-key");
    set(BookField::SavePathname, "/home/u/saved.txt");
    set(BookField::InsertPathname, "/home/u/inserted.txt");
    set(BookField::Encrypt, "rcpt-key");
    set(BookField::Sign, "my-key");
    set(BookField::Text, "Dear \u00e9mile,\r\n\r\n>From the start.\r\nLast line without an end");
    // Every switch is set to true, so none is left at its starting value.
    for (auto &s : b.switches)
        s = true;
    // Both remailer names are padded to 41 characters: 5 + 36 for "alpha" and 4 + 37 for "AUTO".
    // Options follow only on the first line, and an empty string ends the list.
    b.remailers = QStringList{QStringLiteral("alpha") + QString(36, u' ') + QStringLiteral("     ;Latent-Time: +2:00"),
                              QStringLiteral("AUTO") + QString(37, u' '), QString()};
    // The attachment line carries its options after the path, and an empty string ends the list as
    // with the remailers.
    b.attachments = QStringList{QStringLiteral("/home/u/a.zip     ;Encrypt: k     ;Sign: s     ;Encode: MIME Auto"),
                                QString()};
    b.mix = true;
    b.delMail = 1;
    b.archiveMode = 1;
    return b;
}

} // namespace morvel::test
