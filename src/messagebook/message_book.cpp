// The plain book document.
#include "message_book.h"

namespace morvel {

const QStringList &encodingChoices()
{
    // The order is the list order, and the first entry is the default that clearBook falls back
    // to.
    static const QStringList choices{
        QStringLiteral("MIME Auto"), QStringLiteral("UUEncode"), QStringLiteral("PGP Armor"),
        QStringLiteral("PGP Conv"),  QStringLiteral("None"),     QStringLiteral("MIME TXT"),
        QStringLiteral("MIME JPG"),  QStringLiteral("MIME GIF"), QStringLiteral("MIME XXX"),
        QStringLiteral("MIME HTM"),  QStringLiteral("MIME ALT"), QStringLiteral("MIME 8Bit Text"),
    };
    return choices;
}

bool MessageBook::selectEncoding(const QString &text)
{
    // Only an exact, case-sensitive match is taken. Otherwise Encode keeps its old value and the
    // result is false.
    if (!encodingChoices().contains(text))
        return false;
    (*this)[BookField::Encode] = text;
    return true;
}

void MessageBook::clearBook()
{
    // These fields are saved first because the loop below empties every field.
    const QString mailPath = (*this)[BookField::MailPath];
    const QString workPath = (*this)[BookField::WorkPath];
    const QString savePath = (*this)[BookField::SavePathname];
    const QString insertPath = (*this)[BookField::InsertPathname];
    const QString encode = (*this)[BookField::Encode];
    for (QString &f : fields)
        f.clear();
    // What a plain book keeps: its paths, the encoding and the text paths
    // are not book contents that clearing empties.
    (*this)[BookField::MailPath] = mailPath;
    (*this)[BookField::WorkPath] = workPath;
    (*this)[BookField::SavePathname] = savePath;
    (*this)[BookField::InsertPathname] = insertPath;
    (*this)[BookField::Encode] = encode.isEmpty() ? encodingChoices().first() : encode;
    (*this)[BookField::Garbage] = QStringLiteral("5");
    remailers.clear();
    attachments.clear();
    // The switches, mix, delMail and autoRemailers are not reset here.
    archiveMode = 0;
}

} // namespace morvel
