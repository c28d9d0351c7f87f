// Building the PGP command lines of the front end, with every key id and
// file name checked before it is joined into one.
#include "pgp_front_end.h"

#include "text_helpers.h"

#include <QRegularExpression>

namespace morvel {

namespace {
const char *const kOpNames[] = {"Decrypt", "Encrypt", "Sign", "Encrypt and Sign", "Add Key", "Certify Key"};

bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// A file name that the worker will read as one word between double quotes:
// no quote or control character, and nothing PGP could take as an option.
std::optional<QString> quoted(const QString &path)
{
    if (path.isEmpty() || path.contains(u'"') || hasControl(path) || path.startsWith(u'-') ||
        path.startsWith(u'+'))
        return std::nullopt;
    return u'"' + path + u'"';
}

// A file name passed without quotes (a ring, the work folder): no blank and
// nothing a command line could read as something else.
bool plainPathOk(const QString &path)
{
    return !path.isEmpty() && !path.startsWith(u'+') && commandLinePathOk(path);
}

QString badKeyId(const QString &id)
{
    return QStringLiteral("\"") + id +
           QStringLiteral("\" is not a key id. Only key ids of the form 0x and 8 or 16 hex digits are passed to PGP.");
}

QString badPath(const QString &path)
{
    return QStringLiteral("The file name \"") + path + QStringLiteral("\" cannot be passed to PGP.");
}

QString firstProgramWord(const QString &pgpCommand)
{
    const QString trimmed = pgpCommand.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    return blank < 0 ? trimmed : trimmed.left(blank);
}
} // namespace

std::optional<QString> pgpOperationTitle(int op, int source, int target)
{
    if (op < OpDecrypt || op > OpCertifyKey)
        return std::nullopt;
    QString title = QString::fromLatin1(kOpNames[op]);
    if (op != OpCertifyKey) {
        if (source == SourceClipboard)
            title += QStringLiteral(" Clipboard");
        else if (source == SourceFile)
            title += QStringLiteral(" File");
    }
    if (op <= OpEncryptSign) {
        static const char *const targets[] = {" To Clipboard", " To ASCII File", " To Binary File"};
        if (target < TargetClipboard || target > TargetBinaryFile)
            return std::nullopt;
        title += QString::fromLatin1(targets[target]);
    }
    return title;
}

QString pgpOptionFlags(int op, int source, int target)
{
    QString flags = source == SourceClipboard ? QStringLiteral("w") : QString();
    const bool textOut = op <= OpEncryptSign && (target == TargetClipboard || target == TargetAsciiFile);
    if (textOut)
        flags.prepend(QStringLiteral("at"));
    if (op == OpSign && textOut)
        flags += QStringLiteral(" +clearsig=on");
    return flags;
}

bool isValidKeyId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^0[xX](?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{16})$"));
    return re.match(id).hasMatch();
}

std::optional<QString> checkedKeyIds(const QString &ids)
{
    const QStringList words = ids.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    for (const QString &w : words)
        if (!isValidKeyId(w))
            return std::nullopt;
    return words.join(u' ');
}

bool isConventional(const QString &recipients)
{
    return recipients.toLower() == u"-c";
}

CommandText pgpOperationArguments(const PGPOperationChoice &c)
{
    std::optional<QString> in;
    if (c.op != OpCertifyKey) {
        in = quoted(c.input);
        if (!in)
            return {{}, badPath(c.input)};
    }
    std::optional<QString> out;
    if (c.op <= OpEncryptSign) {
        out = quoted(c.output);
        if (!out)
            return {{}, badPath(c.output)};
    }
    auto keyIds = [](const QString &text) -> std::optional<QString> { return checkedKeyIds(text); };
    auto oneKey = [](const QString &text) -> std::optional<QString> {
        return isValidKeyId(text) ? std::optional<QString>(text) : std::nullopt;
    };
    std::optional<QString> recipients, signer, key, certifier;
    if ((c.op == OpEncrypt || c.op == OpEncryptSign) && !isConventional(c.recipients)) {
        recipients = keyIds(c.recipients);
        if (!recipients)
            return {{}, badKeyId(c.recipients)};
    }
    if (c.op == OpSign || c.op == OpEncryptSign || c.op == OpCertifyKey) {
        signer = oneKey(c.signer);
        if (!signer)
            return {{}, badKeyId(c.signer)};
    }
    if (c.op == OpCertifyKey) {
        key = oneKey(c.key);
        if (!key)
            return {{}, badKeyId(c.key)};
    }
    if (c.op == OpAddKey && !c.certifier.trimmed().isEmpty()) {
        certifier = oneKey(c.certifier);
        if (!certifier)
            return {{}, badKeyId(c.certifier)};
    }

    const QString o = QStringLiteral(" -o ");
    const QString u = QStringLiteral(" -u ");
    switch (c.op) {
    case OpDecrypt:
        return {*in + o + *out, {}};
    case OpEncrypt:
        if (isConventional(c.recipients))
            return {QStringLiteral("-c") + c.flags + u' ' + *in + o + *out, {}};
        return {QStringLiteral("-e") + c.flags + u' ' + *in + u' ' + *recipients + o + *out, {}};
    case OpSign:
        return {QStringLiteral("-s") + c.flags + u' ' + *in + u + *signer + o + *out, {}};
    case OpEncryptSign:
        if (isConventional(c.recipients))
            return {QStringLiteral("-sc") + c.flags + u' ' + *in + u + *signer + o + *out, {}};
        return {QStringLiteral("-se") + c.flags + u' ' + *in + u' ' + *recipients + u + *signer + o + *out, {}};
    case OpAddKey:
        if (!certifier)
            return {QStringLiteral("-ka ") + *in, {}};
        return {QStringLiteral("-ka ") + *in + u + *certifier, {}};
    case OpCertifyKey:
        return {QStringLiteral("-ks ") + *key + u + *signer, {}};
    default:
        return {{}, QStringLiteral("Unknown PGP operation.")};
    }
}

KeyReference parseKeyReference(const QString &keyRef)
{
    const QString ref = keyRef.left(90);
    const qsizetype open = ref.indexOf(u'(');
    if (open < 0)
        return {ref, {}};
    const qsizetype close = ref.indexOf(u')', open + 1);
    const QString ring = close < 0 ? ref.mid(open + 1) : ref.mid(open + 1, close - open - 1);
    return {ref.left(open).trimmed(), ring.trimmed()};
}

CommandText keyCommandText(const QString &pgpCommand, const KeyReference &ref, bool remove,
                           const QString &workFolder)
{
    if (!isValidKeyId(ref.id))
        return {{}, badKeyId(ref.id)};
    if (!ref.ring.isEmpty() && !plainPathOk(ref.ring))
        return {{}, badPath(ref.ring)};
    const QString ring = ref.ring.isEmpty() ? QString() : u' ' + ref.ring;
    if (remove)
        return {pgpCommand + QStringLiteral(" -kr ") + ref.id + ring, {}};
    if (!plainPathOk(workFolder))
        return {{}, badPath(workFolder)};
    return {pgpCommand + QStringLiteral(" +bat -kxa ") + ref.id + u' ' + workFolder + QStringLiteral("/MRVKey") + ring,
            {}};
}

CommandText keyringListingText(const QString &pgpCommand, const QString &ringFile, const QString &workFolder)
{
    if (!plainPathOk(workFolder))
        return {{}, badPath(workFolder)};
    const QString prog = firstProgramWord(pgpCommand);
    const QString target = workFolder + QStringLiteral("/KeyRing.tmp");
    if (ringFile.isEmpty())
        return {prog + QStringLiteral(" +verbose=1 -kv > ") + target, {}};
    if (!plainPathOk(ringFile))
        return {{}, badPath(ringFile)};
    return {prog + QStringLiteral(" +verbose=1 -kv ") + ringFile + QStringLiteral(" > ") + target, {}};
}

} // namespace morvel
