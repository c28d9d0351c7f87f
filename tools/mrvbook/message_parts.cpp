/*
 * Turns a message book's fields into mail pieces: checked recipient lists, header lines in fixed
 * orders and LF text. pastedHeaders, nymHeaders and directHeaders all end with the same two header
 * pairs and then the extra-header lines, so the helpers fix that tail order and only the named
 * fields in front differ. Values are trimmed, and an unset field gives no line.
 */
#include "message_parts.h"

#include "chain.h"

#include <QRegularExpression>
#include <initializer_list>
#include <utility>

namespace mrvbook {

using morvel::BookField;
using morvel::MessageBook;

namespace {

// CR LF is first made LF so it yields one break, then any CR or LF splits. Blank lines are
// dropped; kept lines stay untrimmed.
QStringList xHeaderLines(const MessageBook &book)
{
    QStringList out;
    const QString text = QString(book[BookField::XHeaders]).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]"))))
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}

// The two header pairs in order; a pair whose name is empty after trimming gives no line.
QStringList pairLines(const MessageBook &book)
{
    QStringList out;
    for (const QString &line : {pairLine(book[BookField::Header0], book[BookField::HeaderValue0]),
                                pairLine(book[BookField::Header1], book[BookField::HeaderValue1])})
        if (!line.isEmpty())
            out << line;
    return out;
}

void addIfSet(QStringList &out, const QString &name, const QString &value)
{
    // Name Subject with value "  hi " gives "Subject: hi"; a blank value gives no line.
    if (!value.trimmed().isEmpty())
        out << name + QStringLiteral(": ") + value.trimmed();
}

// The named fields that are set, then the pairs and the extra headers.
QStringList headerLines(const MessageBook &book, std::initializer_list<std::pair<const char *, BookField>> fields)
{
    QStringList out;
    for (const auto &[name, field] : fields)
        addIfSet(out, QString::fromLatin1(name), book[field]);
    return out + pairLines(book) + xHeaderLines(book);
}

} // namespace

std::optional<QStringList> bookRecipients(const MessageBook &book, QString *bad)
{
    QStringList out;
    // To, then CC, then BCC, duplicates kept. A part of only blanks, as in "a@x, ,b@y", is
    // skipped; the first address that fails the check ends the walk and is written to bad, so bad
    // must point somewhere.
    for (BookField f : {BookField::To, BookField::CC, BookField::BCC})
        for (const QString &part : book[f].split(u',', Qt::SkipEmptyParts)) {
            const QString address = part.trimmed();
            if (address.isEmpty())
                continue;
            if (!isCheckedAddress(address)) {
                *bad = address;
                return std::nullopt;
            }
            out << address;
        }
    return out;
}

bool isNewsgroup(const QString &to)
{
    // A letter, digit, "+" or "_" first, then at least one dot-led word: "alt.test" matches,
    // "misc" and "me@host" do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+_][A-Za-z0-9+_-]*(\\.[A-Za-z0-9+_-]+)+$"));
    return re.match(to.trimmed()).hasMatch();
}

QString pairLine(const QString &name, const QString &value)
{
    QString n = name.trimmed();
    // Only one trailing colon goes: name "X-Foo:" with value " bar " gives "X-Foo: bar".
    if (n.endsWith(u':'))
        n.chop(1);
    if (n.isEmpty())
        return {};
    return n + QStringLiteral(": ") + value.trimmed();
}

QStringList pastedHeaders(const MessageBook &book)
{
    QStringList out;
    addIfSet(out, QStringLiteral("Subject"), book[BookField::Subject]);
    addIfSet(out, QStringLiteral("Cc"), book[BookField::CC]);
    return out + pairLines(book) + xHeaderLines(book);
}

QStringList nymHeaders(const MessageBook &book)
{
    return headerLines(book, {{"From", BookField::From}, {"To", BookField::To}, {"CC", BookField::CC},
                              {"Subject", BookField::Subject}, {"Nym-Commands", BookField::NymCommand}});
}

QStringList directHeaders(const MessageBook &book)
{
    return headerLines(book, {{"To", BookField::To}, {"CC", BookField::CC}, {"BCC", BookField::BCC},
                              {"Subject", BookField::Subject}});
}

QString nymSendAddress(const QString &from)
{
    const qsizetype at = from.trimmed().indexOf(u'@');
    // " me@host " gives "send@host"; the "@" stays because mid starts at it.
    return at < 0 ? QString() : QStringLiteral("send") + from.trimmed().mid(at);
}

QByteArray withLf(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // CR LF must go before lone CR, or each CR LF would become two line ends.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    return bytes;
}

} // namespace mrvbook
