// The DEC.INI rewrite (see dec_ini_rewrite.h).
#include "dec_ini_rewrite.h"

#include "text_codec.h"
#include "text_file.h"
#include "vb_number.h"

#include <QRegularExpression>

namespace morvel {

namespace {

// A value that must stay on one DEC.INI line: its first line only.
QByteArray oneLine(const QString &value)
{
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return encodeText(end < 0 ? value : value.left(end));
}

bool startsNoCase(const QByteArray &line, const char *prefix)
{
    return line.toLower().startsWith(QByteArray(prefix));
}

bool isBlank(const QByteArray &line)
{
    return line.trimmed().isEmpty();
}

// A multi-line text and one line end, as its lines: "a CR LF b" gives a, b;
// a text that ends in a line end gives an empty last line.
QList<QByteArray> textLines(const QString &text)
{
    return splitByteLines(encodeText(text), true);
}

// The first word after the "=" of a set's header.
QByteArray setOwner(const QByteArray &header)
{
    const qsizetype eq = header.indexOf('=');
    QByteArray rest = header.mid(eq + 1);
    qsizetype start = 0;
    while (start < rest.size() && rest[start] == ' ')
        ++start;
    const qsizetype end = rest.indexOf(' ', start);
    return rest.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

QString decIniKeyId(const QString &userId)
{
    const QString first = QString::fromUtf8(oneLine(userId));
    return first.left(2).toLower() == QLatin1String("0x") ? first.mid(2) : QString();
}

DecIniRewrite rewriteDecIni(const QList<QByteArray> &lines, const DecIniNym &nym)
{
    DecIniRewrite r;
    QList<QByteArray> &out = r.lines;
    qsizetype i = 0;
    bool versionSeen = false;
    while (i < lines.size() && !versionSeen) {
        versionSeen = lines[i].startsWith("---versn=");
        if (versionSeen)
            r.version = vbVal(QString::fromLatin1(lines[i].mid(9)));
        out << lines[i++];
    }
    if (!versionSeen) {
        r.outcome = DecIniRewrite::NoVersionLine;
        out.clear();
        return r;
    }

    const QByteArray keyId = encodeText(decIniKeyId(nym.userId));
    const QByteArray keyIdLine = "---keyid=" + keyId.toLower();
    const QByteArray pass = oneLine(nym.keyPassphrase);
    const QByteArray passLine = "---KeyPass=" + pass;
    const QByteArray account = oneLine(nym.account);
    bool found = false;

    out << QByteArray() << QByteArray() << QByteArray();
    out << textLines(nym.blockSets) << textLines(nym.priorSets) << QByteArray();
    while (i < lines.size() && isBlank(lines[i]))
        ++i;

    while (i < lines.size()) {
        const QByteArray &line = lines[i];
        // The nym's key entry: its id line as a whole (a longer id that
        // begins with the same digits is another key).
        if (!keyId.isEmpty() && line.trimmed().toLower() == keyIdLine) {
            found = true;
            out << line;
            ++i;
            while (i < lines.size() && isBlank(lines[i]))
                ++i;
            out << passLine;
            if (i < lines.size() && startsNoCase(lines[i], "---keypass="))
                ++i;
            continue;
        }
        if (keyId.isEmpty() && startsNoCase(line, "---keypass=") && line.mid(11) == pass)
            found = true;
        if ((startsNoCase(line, "---block") || startsNoCase(line, "---prior")) && line.contains('=') &&
            setOwner(line) == account) {
            qsizetype end = i + 1;
            while (end < lines.size() && !startsNoCase(lines[end], "---endblock"))
                ++end;
            if (end == lines.size()) {
                r.outcome = DecIniRewrite::NoEndBlock;
                out.clear();
                return r;
            }
            i = end + 1;
            while (i < lines.size() && isBlank(lines[i]))
                ++i;
            continue;
        }
        out << line;
        ++i;
    }

    if (!found && !pass.isEmpty()) {
        r.keyEntryAdded = true;
        r.withoutKeyId = keyId.isEmpty();
        out << QByteArray();
        out << (keyId.isEmpty() ? "#  KeyUserID: " + oneLine(nym.userId) + "  <" + account + ">"
                                : "---KeyID=" + keyId);
        out << passLine << QByteArray();
    }
    return r;
}

} // namespace morvel
