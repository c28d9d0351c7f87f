// The PGP 2.6 command line parser and the pure gpg argument mapping.
#include "pgp_args.h"

#include <QRegularExpression>

namespace morvel::pgp {

namespace {

// Letters of one option group, or nullopt when the argument is data.
struct Group {
    QString flags;     // e s c a t w f h
    QChar keyCommand;  // a v x r s g, or null
    bool keyTwice = false; // -kvv
    QChar takesValue;  // u, o or z as the last letter
    QString attached;  // -zPASS
};

std::optional<Group> readGroup(const QString &arg)
{
    if (arg.size() < 2 || arg[0] != u'-' || arg == u"--")
        return std::nullopt;
    Group g;
    for (qsizetype i = 1; i < arg.size(); ++i) {
        const QChar c = arg[i];
        if (c == u'z') {
            g.takesValue = c;
            g.attached = arg.mid(i + 1);
            return g;
        }
        if (c == u'u' || c == u'o') {
            if (i != arg.size() - 1)
                return std::nullopt;
            g.takesValue = c;
            return g;
        }
        if (c == u'k' && g.keyCommand.isNull() && i + 1 < arg.size()) {
            const QChar sub = arg[++i];
            if (!QStringView(u"avxrsg").contains(sub))
                return std::nullopt;
            g.keyCommand = sub;
            if (sub == u'v' && i + 1 < arg.size() && arg[i + 1] == u'v') {
                g.keyTwice = true;
                ++i;
            }
            continue;
        }
        if (!QStringView(u"escatwfh").contains(c))
            return std::nullopt;
        g.flags += c;
    }
    return g;
}

bool onOff(const QString &value, bool bare)
{
    if (value.isNull())
        return bare;
    const QString v = value.toLower();
    return v == u"on" || v == u"1" || v == u"yes" || v == u"true";
}

} // namespace

ParseResult parseCommandLine(const QStringList &args)
{
    Request r;
    QString letters;
    QChar keyCommand;
    bool keyTwice = false;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded) {
            r.operands << arg;
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        if (arg.size() > 1 && arg[0] == u'+') {
            const qsizetype eq = arg.indexOf(u'=');
            const QString name = arg.mid(1, eq < 0 ? -1 : eq - 1).toLower();
            const QString value = eq < 0 ? QString() : arg.mid(eq + 1);
            if (name == u"batchmode" || name == u"bat")
                r.batch = onOff(value, true);
            else if (name == u"force" || name == u"f")
                r.force = onOff(value, true);
            else if (name == u"clearsig")
                r.clearsig = onOff(value, true);
            else if (name == u"compress")
                r.compress = onOff(value, true);
            else if (name == u"verbose" || name == u"v")
                r.verbose = value.toInt();
            // armorlines and every other setting change nothing here.
            continue;
        }
        const std::optional<Group> g = readGroup(arg);
        if (!g) {
            r.operands << arg;
            continue;
        }
        letters += g->flags;
        if (!g->keyCommand.isNull()) {
            if (!keyCommand.isNull())
                return {std::nullopt, QStringLiteral("Only one key command may be given.")};
            keyCommand = g->keyCommand;
            keyTwice = g->keyTwice;
        }
        if (!g->takesValue.isNull()) {
            QString value = g->attached;
            if (value.isEmpty()) {
                if (i + 1 >= args.size())
                    return {std::nullopt, QStringLiteral("Option -%1 needs a value.").arg(g->takesValue)};
                value = args[++i];
            }
            if (g->takesValue == u'u')
                r.user = value;
            else if (g->takesValue == u'o')
                r.output = value;
            else
                r.passphrase = value;
        }
    }

    r.armor = letters.contains(u'a');
    r.text = letters.contains(u't');
    r.wipe = letters.contains(u'w');
    r.filter = letters.contains(u'f');
    const bool e = letters.contains(u'e'), s = letters.contains(u's'), c = letters.contains(u'c');

    if (letters.contains(u'h'))
        r.action = Action::Help;
    else if (!keyCommand.isNull()) {
        if (e || s || c)
            return {std::nullopt, QStringLiteral("Key commands cannot be combined with -e, -s or -c.")};
        switch (keyCommand.unicode()) {
        case u'a': r.action = Action::KeyAdd; break;
        case u'v': r.action = keyTwice ? Action::KeyViewSigs : Action::KeyView; break;
        case u'x': r.action = Action::KeyExtract; break;
        case u'r': r.action = Action::KeyRemove; break;
        case u's': r.action = Action::KeySign; break;
        default: r.action = Action::KeyGenerate; break;
        }
    } else if (e && c)
        return {std::nullopt, QStringLiteral("Cannot encrypt with both -e and -c.")};
    else if (e)
        r.action = s ? Action::EncryptSign : Action::Encrypt;
    else if (c)
        r.action = s ? Action::ConventionalSign : Action::Conventional;
    else if (s)
        r.action = Action::Sign;
    else if (r.armor)
        r.action = Action::Armor;
    else
        r.action = Action::Default;

    QStringList names;
    if (!r.user.isEmpty())
        names << r.user;
    if (r.action == Action::Encrypt || r.action == Action::EncryptSign)
        names << (r.filter ? r.operands : r.operands.mid(1));
    else if ((r.action == Action::KeyExtract || r.action == Action::KeyRemove || r.action == Action::KeySign)
             && !r.operands.isEmpty())
        names << r.operands.first();
    for (const QString &name : std::as_const(names))
        if (const QString problem = userIdProblem(name); !problem.isEmpty())
            return {std::nullopt, problem};

    if (r.action == Action::Encrypt || r.action == Action::EncryptSign) {
        const qsizetype need = r.filter ? 1 : 2;
        if (r.operands.size() < need)
            return {std::nullopt, QStringLiteral("You must specify at least one recipient userid.")};
    } else if (r.action != Action::Help && r.action != Action::KeyView && r.action != Action::KeyViewSigs
               && r.action != Action::KeyGenerate && !r.filter && r.operands.isEmpty()) {
        return {std::nullopt, QStringLiteral("A file or user ID is required for this command.")};
    }
    return {r, {}};
}

QString userIdProblem(const QString &name)
{
    if (name.startsWith(u'-'))
        return QStringLiteral("The user ID \"%1\" begins with \"-\" and cannot be used.").arg(name);
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("A user ID holds a control character or line break and cannot be used.");
    return {};
}

bool hasExtension(const QString &path)
{
    const QString name = path.section(u'/', -1);
    return name.lastIndexOf(u'.') > 0;
}

QString stripExtension(const QString &path)
{
    if (!hasExtension(path))
        return path;
    return path.left(path.lastIndexOf(u'.'));
}

QString messageOutputName(const Request &r, const QString &input)
{
    const QString ext = (r.armor || r.clearsig) ? QStringLiteral(".asc") : QStringLiteral(".pgp");
    if (!r.output.isEmpty())
        return hasExtension(r.output) ? r.output : r.output + ext;
    return stripExtension(input) + ext;
}

QString decryptOutputName(const Request &r, const QString &input)
{
    if (!r.output.isEmpty())
        return r.output;
    return hasExtension(input) ? stripExtension(input) : QString();
}

QString extractOutputName(const Request &r, const QString &keyFile)
{
    if (hasExtension(keyFile))
        return keyFile;
    return keyFile + (r.armor ? QStringLiteral(".asc") : QStringLiteral(".pgp"));
}

std::optional<KeyOperands> keyOperands(const Request &r,
                                       const std::function<bool(const QString &)> &fileExists)
{
    const QStringList &o = r.operands;
    KeyOperands k;
    switch (r.action) {
    case Action::KeyView:
    case Action::KeyViewSigs:
        if (o.size() > 2)
            return std::nullopt;
        if (o.size() == 2) {
            k.userId = o[0];
            k.ring = o[1];
        } else if (o.size() == 1) {
            (fileExists(o[0]) ? k.ring : k.userId) = o[0];
        }
        return k;
    case Action::KeyExtract:
        if (o.size() < 2 || o.size() > 3)
            return std::nullopt;
        k.userId = o[0];
        k.keyFile = o[1];
        k.ring = o.value(2);
        return k;
    case Action::KeyAdd:
    case Action::Default:
        if (o.isEmpty() || o.size() > 2)
            return std::nullopt;
        k.keyFile = o[0];
        k.ring = o.value(1);
        return k;
    case Action::KeyRemove:
    case Action::KeySign:
        if (o.isEmpty() || o.size() > 2)
            return std::nullopt;
        k.userId = o[0];
        k.ring = o.value(1);
        return k;
    default:
        return std::nullopt;
    }
}

QStringList commonGpgArgs(const QString &home, const QString &fakedTime)
{
    QStringList a{QStringLiteral("--homedir=") + home,
                  QStringLiteral("--batch"),
                  QStringLiteral("--no-tty"),
                  QStringLiteral("--yes"),
                  QStringLiteral("--pinentry-mode=loopback"),
                  QStringLiteral("--status-fd=2"),
                  QStringLiteral("--no-auto-key-locate"),
                  QStringLiteral("--no-auto-key-retrieve"),
                  QStringLiteral("--no-symkey-cache"),
                  QStringLiteral("--always-trust")};
    if (!fakedTime.isEmpty())
        a << QStringLiteral("--faked-system-time=") + fakedTime;
    return a;
}

QStringList messageGpgArgs(const Request &r, const QString &input)
{
    QStringList a;
    const bool encrypt = r.action == Action::Encrypt || r.action == Action::EncryptSign;
    const bool conventional = r.action == Action::Conventional || r.action == Action::ConventionalSign;
    const bool sign = r.action == Action::Sign || r.action == Action::EncryptSign
                      || r.action == Action::ConventionalSign;
    const bool clear = r.action == Action::Sign && r.clearsig && r.armor && r.text;

    if (clear)
        a << QStringLiteral("--clearsign");
    else if (r.action == Action::Armor)
        a << QStringLiteral("--store") << QStringLiteral("--armor");
    else {
        if (encrypt)
            a << QStringLiteral("--encrypt");
        if (conventional)
            a << QStringLiteral("--symmetric");
        if (sign)
            a << QStringLiteral("--sign");
        if (r.armor)
            a << QStringLiteral("--armor");
    }
    if (r.text)
        a << QStringLiteral("--textmode");
    if (!r.compress)
        a << QStringLiteral("--compress-level=0");
    if (sign && !r.user.isEmpty())
        a << QStringLiteral("--local-user=") + r.user;
    if (encrypt) {
        // With a file the first operand is the file and the rest recipients;
        // in filter mode every operand is a recipient.
        const QStringList recipients = r.filter ? r.operands : r.operands.mid(1);
        for (const QString &id : recipients)
            a << QStringLiteral("--recipient=") + id;
    }
    a << QStringLiteral("--output=-");
    if (!input.isEmpty())
        a << QStringLiteral("--") << input;
    return a;
}

QStringList decryptGpgArgs(const QString &input)
{
    QStringList a{QStringLiteral("--decrypt"), QStringLiteral("--output=-")};
    if (!input.isEmpty())
        a << QStringLiteral("--") << input;
    return a;
}

bool validFakedTime(const QString &value)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,12}|[0-9]{8}T[0-9]{6})$"));
    return form.match(value).hasMatch();
}

} // namespace morvel::pgp
