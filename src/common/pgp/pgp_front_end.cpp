// Building the PGP command lines of the front end, with every key name and
// file name checked before it is joined into one.
#include "pgp_front_end.h"

#include "dos_argument.h"
#include "text_helpers.h"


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

QString keyNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("No key is named.");
    if (name.startsWith(u'-'))
        return QStringLiteral("The key name \"%1\" begins with \"-\", which PGP would take for an option.").arg(name);
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("The key name \"%1\" holds a control character or a line break.")
                .arg(QString(name).replace(u'\r', u' ').replace(u'\n', u' '));
    return {};
}

std::optional<QStringList> keyNames(const QString &text, QString *problem)
{
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        QString name;
        if (text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) {
                *problem = QStringLiteral("A quote is left open in the key names: ") + text;
                return std::nullopt;
            }
            name = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            qsizetype end = text.indexOf(u' ', i);
            if (end < 0)
                end = n;
            name = text.mid(i, end - i);
            i = end;
        }
        if (const QString why = keyNameProblem(name); !why.isEmpty()) {
            *problem = why;
            return std::nullopt;
        }
        names << name;
    }
    if (names.isEmpty()) {
        *problem = keyNameProblem(QString());
        return std::nullopt;
    }
    return names;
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
    QString problem;
    // One key name, checked, as one word of the command line.
    auto oneKey = [&problem](const QString &text) -> std::optional<QString> {
        problem = keyNameProblem(text);
        return problem.isEmpty() ? std::optional<QString>(quoteDosArgument(text)) : std::nullopt;
    };
    std::optional<QString> recipients, signer, key, certifier;
    if ((c.op == OpEncrypt || c.op == OpEncryptSign) && !isConventional(c.recipients)) {
        const std::optional<QStringList> names = keyNames(c.recipients, &problem);
        if (!names)
            return {{}, problem};
        QStringList words;
        for (const QString &name : *names)
            words << quoteDosArgument(name);
        recipients = words.join(u' ');
    }
    if (c.op == OpSign || c.op == OpEncryptSign || c.op == OpCertifyKey) {
        signer = oneKey(c.signer);
        if (!signer)
            return {{}, problem};
    }
    if (c.op == OpCertifyKey) {
        key = oneKey(c.key);
        if (!key)
            return {{}, problem};
    }
    if (c.op == OpAddKey && !c.certifier.trimmed().isEmpty()) {
        certifier = oneKey(c.certifier);
        if (!certifier)
            return {{}, problem};
    }

    const QString o = QStringLiteral(" -o ");
    const QString u = QStringLiteral(" -u ");
    // Key names that stand on their own go last, after "--", so that no
    // name can be read as an option or a setting.
    const QString names = QStringLiteral(" -- ");
    switch (c.op) {
    case OpDecrypt:
        return {*in + o + *out, {}};
    case OpEncrypt:
        if (isConventional(c.recipients))
            return {QStringLiteral("-c") + c.flags + u' ' + *in + o + *out, {}};
        return {QStringLiteral("-e") + c.flags + u' ' + *in + o + *out + names + *recipients, {}};
    case OpSign:
        return {QStringLiteral("-s") + c.flags + u' ' + *in + u + *signer + o + *out, {}};
    case OpEncryptSign:
        if (isConventional(c.recipients))
            return {QStringLiteral("-sc") + c.flags + u' ' + *in + u + *signer + o + *out, {}};
        return {QStringLiteral("-se") + c.flags + u' ' + *in + u + *signer + o + *out + names + *recipients, {}};
    case OpAddKey:
        if (!certifier)
            return {QStringLiteral("-ka ") + *in, {}};
        return {QStringLiteral("-ka ") + *in + u + *certifier, {}};
    case OpCertifyKey:
        return {QStringLiteral("-ks") + u + *signer + names + *key, {}};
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
    if (const QString problem = keyNameProblem(ref.id); !problem.isEmpty())
        return {{}, problem};
    if (!ref.ring.isEmpty() && !plainPathOk(ref.ring))
        return {{}, badPath(ref.ring)};
    const QString ring = ref.ring.isEmpty() ? QString() : u' ' + ref.ring;
    if (remove)
        return {pgpCommand + QStringLiteral(" -kr -- ") + quoteDosArgument(ref.id) + ring, {}};
    if (!plainPathOk(workFolder))
        return {{}, badPath(workFolder)};
    return {pgpCommand + QStringLiteral(" +bat -kxa -- ") + quoteDosArgument(ref.id) + u' ' + workFolder + QStringLiteral("/MRVKey") + ring,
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
