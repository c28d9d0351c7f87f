// Parsing gpg's colon listing and writing the PGP 2.6 key ring listing.
#include "key_listing.h"

#include <QDateTime>
#include <QTimeZone>

namespace morvel::pgp {

namespace {

// gpg escapes colons and control characters in user ids as \xHH.
QString unescapeColonField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
            bool ok = false;
            const int v = field.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

QDate dateOf(const QByteArray &field)
{
    if (field.contains('T')) // ISO form yyyymmddThhmmss
        return QDate::fromString(QString::fromLatin1(field.left(8)), QStringLiteral("yyyyMMdd"));
    return QDateTime::fromSecsSinceEpoch(field.toLongLong(), QTimeZone::utc()).date();
}

QString shortId(const QByteArray &longId)
{
    return QString::fromLatin1(longId.right(8)).toUpper();
}

} // namespace

QList<ListedKey> parseColonListing(const QByteArray &colons)
{
    QList<ListedKey> keys;
    bool inPrimary = false; // between "pub" and its first "sub"
    bool wantFingerprint = false;
    for (const QByteArray &line : colons.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(':');
        const QByteArray type = f.value(0);
        if (type == "pub") {
            ListedKey k;
            k.bits = f.value(2).toInt();
            k.keyId = shortId(f.value(4));
            k.created = dateOf(f.value(5));
            k.revoked = f.value(1) == "r";
            // Algorithm 1 with a version 3 key shows as a 16-digit id only
            // through its fingerprint length (32 hex digits).
            keys.append(k);
            inPrimary = true;
            wantFingerprint = true;
        } else if (type == "fpr" && wantFingerprint && !keys.isEmpty()) {
            keys.last().fingerprint = QString::fromLatin1(f.value(9));
            keys.last().pgp2 = keys.last().fingerprint.size() == 32;
            wantFingerprint = false;
        } else if (type == "uid" && !keys.isEmpty()) {
            keys.last().userIds.append({unescapeColonField(f.value(9)), {}});
        } else if (type == "sub") {
            inPrimary = false;
            wantFingerprint = false;
        } else if (type == "sig" && inPrimary && !keys.isEmpty() && !keys.last().userIds.isEmpty()) {
            keys.last().userIds.last().signatures.append(
                {shortId(f.value(4)), unescapeColonField(f.value(9))});
        }
    }
    return keys;
}

QString formatKeyListing(const QString &ringPath, const QList<ListedKey> &keys, bool withSignatures)
{
    const QString indent(30, u' ');
    QString out;
    out += QStringLiteral("Key ring: '%1'\n").arg(ringPath);
    out += QStringLiteral("Type bits/keyID    Date       User ID\n");
    for (const ListedKey &k : keys) {
        const QString head = QStringLiteral("pub %1/%2 %3 ")
                                 .arg(k.bits, 5)
                                 .arg(k.keyId, k.created.toString(QStringLiteral("yyyy/MM/dd")));
        QStringList ids;
        if (k.revoked)
            ids << QStringLiteral("*** KEY REVOKED ***");
        for (const ListedUserId &u : k.userIds)
            ids << u.text;
        if (ids.isEmpty())
            ids << QString();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            out += (i == 0 ? head : indent) + ids[i] + u'\n';
            const qsizetype u = k.revoked ? i - 1 : i;
            if (withSignatures && u >= 0 && u < k.userIds.size()) {
                for (const KeySignature &s : k.userIds[u].signatures)
                    out += QStringLiteral("sig       %1             %2\n").arg(s.keyId, s.userId);
            }
        }
    }
    out += keys.size() == 1 ? QStringLiteral("1 matching key found.\n")
                            : QStringLiteral("%1 matching keys found.\n").arg(keys.size());
    return out;
}

} // namespace morvel::pgp
