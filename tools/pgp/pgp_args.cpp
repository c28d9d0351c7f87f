// The PGP 2.6 command line parser and the pure gpg argument mapping.
#include "pgp_args.h"
#include "pgp_text.h"

#include <algorithm>

namespace morvel::pgp {

namespace {

// Letters of one option group, or nullopt when the argument is data.
struct Group {
    // Plain flag letters, kept in the order given, and gathered across all groups by
    // parseCommandLine.
    std::string flags;      // e s c a t w f h
    char keyCommand = 0;    // a v x r s g, or 0
    bool keyTwice = false;  // -kvv
    char takesValue = 0;    // u, o or z as the last letter
    std::string attached;   // -zPASS
};

bool oneOf(char c, std::string_view letters)
{
    return letters.find(c) != std::string_view::npos;
}

std::optional<Group> readGroup(const std::string &arg)
{
    // A lone "-" and "--" are not groups. A lone "-" is data, and "--" ends the options in the
    // caller.
    if (arg.size() < 2 || arg[0] != '-' || arg == "--")
        return std::nullopt;
    Group g;
    for (size_t i = 1; i < arg.size(); ++i) {
        const char c = arg[i];
        // z takes the rest of the argument as its value, so "-zsecret" gives "secret". With
        // nothing after z, the value is the next argument.
        if (c == 'z') {
            g.takesValue = c;
            g.attached = arg.substr(i + 1);
            return g;
        }
        // u and o must be the last letter. "-uo" or "-ua" makes the whole argument data rather
        // than an error.
        if (c == 'u' || c == 'o') {
            if (i != arg.size() - 1)
                return std::nullopt;
            g.takesValue = c;
            return g;
        }
        // For example, "-kvv" gives keyCommand 'v' with keyTwice set. A bare "-k", a second k in
        // the same group, or "-kq" falls through to the flag check or fails, and the whole
        // argument becomes data.
        if (c == 'k' && !g.keyCommand && i + 1 < arg.size()) {
            const char sub = arg[++i];
            if (!oneOf(sub, "avxrsg"))
                return std::nullopt;
            g.keyCommand = sub;
            if (sub == 'v' && i + 1 < arg.size() && arg[i + 1] == 'v') {
                g.keyTwice = true;
                ++i;
            }
            continue;
        }
        // Any unknown letter, such as in "-x" or "-5", turns the whole argument into an operand.
        if (!oneOf(c, "escatwfh"))
            return std::nullopt;
        g.flags += c;
    }
    return g;
}

bool onOff(const std::optional<std::string> &value, bool bare)
{
    // A bare setting such as "+force" takes the default passed in. A value counts as on only if it
    // is on, 1, yes or true in any case, so "+force=off" and "+force=2" are off.
    if (!value)
        return bare;
    const std::string v = asciiLower(*value);
    return v == "on" || v == "1" || v == "yes" || v == "true";
}

bool isEncrypt(Action a)
{
    return a == Action::Encrypt || a == Action::EncryptSign;
}

// The recipients of -e: with a file the first operand is the file and the
// rest recipients; in filter mode every operand is a recipient.
std::vector<std::string> recipients(const Request &r)
{
    // In filter mode every operand is a recipient. With a file operand, the file is the first
    // operand and the rest are recipients.
    if (r.filter || r.operands.empty())
        return r.operands;
    return {r.operands.begin() + 1, r.operands.end()};
}

std::string operandOrEmpty(const std::vector<std::string> &o, size_t i)
{
    return i < o.size() ? o[i] : std::string();
}

} // namespace

ParseResult parseCommandLine(const std::vector<std::string> &args)
{
    Request r;
    std::string letters;
    char keyCommand = 0;
    bool keyTwice = false;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded) {
            r.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "+name=value" settings. The name is case-insensitive, so "+BatchMode=on" reads name
        // "batchmode", value "on". A lone "+" is an operand.
        if (arg.size() > 1 && arg[0] == '+') {
            const size_t eq = arg.find('=');
            const std::string name = asciiLower(arg.substr(1, eq == std::string::npos ? eq : eq - 1));
            const std::optional<std::string> value =
                eq == std::string::npos ? std::nullopt : std::optional(arg.substr(eq + 1));
            if (name == "batchmode" || name == "bat")
                r.batch = onOff(value, true);
            else if (name == "force" || name == "f")
                r.force = onOff(value, true);
            else if (name == "clearsig")
                r.clearsig = onOff(value, true);
            else if (name == "compress")
                r.compress = onOff(value, true);
            else if (name == "verbose" || name == "v")
                r.verbose = toInt(value.value_or(""));
            // armorlines and every other setting change nothing here.
            continue;
        }
        const std::optional<Group> g = readGroup(arg);
        if (!g) {
            r.operands.push_back(arg);
            continue;
        }
        // Letters from separate groups add up, so "-e -s" acts as "-es".
        letters += g->flags;
        if (g->keyCommand) {
            if (keyCommand)
                return {std::nullopt, "Only one key command may be given."};
            keyCommand = g->keyCommand;
            keyTwice = g->keyTwice;
        }
        // A later -u, -o or -z replaces an earlier one. A value taken from the next argument skips
        // that argument, even if it starts with '-'.
        if (g->takesValue) {
            std::string value = g->attached;
            if (value.empty()) {
                if (i + 1 >= args.size())
                    return {std::nullopt, std::string("Option -") + g->takesValue + " needs a value."};
                value = args[++i];
            }
            if (g->takesValue == 'u')
                r.user = value;
            else if (g->takesValue == 'o')
                r.output = value;
            else
                r.passphrase = value;
        }
    }

    const auto has = [&letters](char c) { return letters.find(c) != std::string::npos; };
    r.armor = has('a');
    r.text = has('t');
    r.wipe = has('w');
    r.filter = has('f');
    const bool e = has('e'), s = has('s'), c = has('c');

    // Precedence: -h wins over everything. A key command excludes e, s and c. -e with -c is
    // refused. Then e, c, s and finally a bare -a (Armor) decide the action. The t, w and f flags
    // never choose an action.
    if (has('h'))
        r.action = Action::Help;
    else if (keyCommand) {
        if (e || s || c)
            return {std::nullopt, "Key commands cannot be combined with -e, -s or -c."};
        switch (keyCommand) {
        case 'a': r.action = Action::KeyAdd; break;
        case 'v': r.action = keyTwice ? Action::KeyViewSigs : Action::KeyView; break;
        case 'x': r.action = Action::KeyExtract; break;
        case 'r': r.action = Action::KeyRemove; break;
        case 's': r.action = Action::KeySign; break;
        default: r.action = Action::KeyGenerate; break;
        }
    } else if (e && c)
        return {std::nullopt, "Cannot encrypt with both -e and -c."};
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

    // User ids that reach gpg are checked: the -u user, every recipient, and the first operand of
    // extract, remove and sign. View operands are not checked.
    std::vector<std::string> names;
    if (!r.user.empty())
        names.push_back(r.user);
    if (isEncrypt(r.action)) {
        const std::vector<std::string> to = recipients(r);
        names.insert(names.end(), to.begin(), to.end());
    } else if ((r.action == Action::KeyExtract || r.action == Action::KeyRemove || r.action == Action::KeySign)
               && !r.operands.empty())
        names.push_back(r.operands.front());
    for (const std::string &name : names)
        if (std::string problem = userIdProblem(name); !problem.empty())
            return {std::nullopt, problem};

    if (isEncrypt(r.action)) {
        // With a file, encryption needs the file plus at least one recipient; in filter mode it
        // needs one recipient.
        const size_t need = r.filter ? 1 : 2;
        if (r.operands.size() < need)
            return {std::nullopt, "You must specify at least one recipient userid."};
    } else if (r.action != Action::Help && r.action != Action::KeyView && r.action != Action::KeyViewSigs
               && r.action != Action::KeyGenerate && !r.filter && r.operands.empty()) {
        return {std::nullopt, "A file or user ID is required for this command."};
    }
    return {r, {}};
}

std::string userIdProblem(const std::string &name)
{
    if (startsWith(name, "-"))
        return "The user ID \"" + name + "\" begins with \"-\" and cannot be used.";
    const std::u32string text = decodeUtf8(name);
    if (std::any_of(text.begin(), text.end(), isControlOrLineBreak))
        return "A user ID holds a control character or line break and cannot be used.";
    return {};
}

bool hasExtension(const std::string &path)
{
    // Only the last path component is searched. A dot in its first position, as in ".profile", is
    // not an extension, and neither is a dot in a directory, as in "dir.d/file".
    const size_t slash = path.rfind('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0;
}

std::string stripExtension(const std::string &path)
{
    if (!hasExtension(path))
        return path;
    // Since hasExtension found the dot in the last component, the last dot of the whole path is
    // that one.
    return path.substr(0, path.rfind('.'));
}

std::string messageOutputName(const Request &r, const std::string &input)
{
    // For example, "-o out" with -a gives "out.asc", "-o out.bin" is kept as it stands, and
    // "letter.txt" without -o gives "letter.pgp".
    const std::string ext = (r.armor || r.clearsig) ? ".asc" : ".pgp";
    if (!r.output.empty())
        return hasExtension(r.output) ? r.output : r.output + ext;
    return stripExtension(input) + ext;
}

std::string decryptOutputName(const Request &r, const std::string &input)
{
    if (!r.output.empty())
        return r.output;
    // "letter.pgp" gives "letter". "letter" gives an empty name, which the caller refuses.
    return hasExtension(input) ? stripExtension(input) : std::string();
}

std::string extractOutputName(const Request &r, const std::string &keyFile)
{
    if (hasExtension(keyFile))
        return keyFile;
    return keyFile + (r.armor ? ".asc" : ".pgp");
}

std::optional<KeyOperands> keyOperands(const Request &r,
                                       const std::function<bool(const std::string &)> &fileExists)
{
    const std::vector<std::string> &o = r.operands;
    KeyOperands k;
    switch (r.action) {
    case Action::KeyView:
    case Action::KeyViewSigs:
        if (o.size() > 2)
            return std::nullopt;
        // With two operands the user id comes first and the ring second.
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
        k.ring = operandOrEmpty(o, 2);
        return k;
    case Action::KeyAdd:
    // Default shares the key add layout, the key file and then the ring.
    case Action::Default:
        if (o.empty() || o.size() > 2)
            return std::nullopt;
        k.keyFile = o[0];
        k.ring = operandOrEmpty(o, 1);
        return k;
    case Action::KeyRemove:
    case Action::KeySign:
        if (o.empty() || o.size() > 2)
            return std::nullopt;
        k.userId = o[0];
        k.ring = operandOrEmpty(o, 1);
        return k;
    default:
        return std::nullopt;
    }
}

std::vector<std::string> commonGpgArgs(const std::string &home, const std::string &fakedTime)
{
    // Status lines go to stderr (fd 2), where runGpg reads them. Loopback pinentry lets the
    // passphrase come from the pipe. The trust, key retrieval and symmetric cache options keep the
    // result independent of network access and of earlier runs.
    std::vector<std::string> a{"--homedir=" + home,
                               "--batch",
                               "--no-tty",
                               "--yes",
                               "--pinentry-mode=loopback",
                               "--status-fd=2",
                               "--no-auto-key-locate",
                               "--no-auto-key-retrieve",
                               "--no-symkey-cache",
                               "--always-trust"};
    if (!fakedTime.empty())
        a.push_back("--faked-system-time=" + fakedTime);
    return a;
}

std::vector<std::string> messageGpgArgs(const Request &r, const std::string &input)
{
    std::vector<std::string> a;
    const bool encrypt = isEncrypt(r.action);
    const bool conventional = r.action == Action::Conventional || r.action == Action::ConventionalSign;
    const bool sign = r.action == Action::Sign || r.action == Action::EncryptSign
                      || r.action == Action::ConventionalSign;
    // A clear signature needs sign alone with +clearsig, -a and -t together. Otherwise -sa gives
    // an armoured signed message.
    const bool clear = r.action == Action::Sign && r.clearsig && r.armor && r.text;

    if (clear)
        a.push_back("--clearsign");
    else if (r.action == Action::Armor)
        a.insert(a.end(), {"--store", "--armor"});
    else {
        if (encrypt)
            a.push_back("--encrypt");
        if (conventional)
            a.push_back("--symmetric");
        if (sign)
            a.push_back("--sign");
        if (r.armor)
            a.push_back("--armor");
    }
    if (r.text)
        a.push_back("--textmode");
    // Compression stays off unless +compress was given.
    if (!r.compress)
        a.push_back("--compress-level=0");
    if (sign && !r.user.empty())
        a.push_back("--local-user=" + r.user);
    if (encrypt)
        for (const std::string &id : recipients(r))
            a.push_back("--recipient=" + id);
    // Output always goes to stdout, so runGpg hands it to the Output sink. The "--" keeps an input
    // name that starts with '-' from being read as an option.
    a.push_back("--output=-");
    if (!input.empty())
        a.insert(a.end(), {"--", input});
    return a;
}

std::vector<std::string> decryptGpgArgs(const std::string &input)
{
    std::vector<std::string> a{"--decrypt", "--output=-"};
    if (!input.empty())
        a.insert(a.end(), {"--", input});
    return a;
}

bool validFakedTime(const std::string &value)
{
    // One line end after the value is let through; gpg ignores it.
    std::string_view v = value;
    if (endsWith(v, "\n"))
        v.remove_suffix(1);
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Accepts either 1 to 12 digits (seconds, e.g. "1000000000") or 15 characters made of 8
    // digits, a 'T' and 6 digits. Everything else, including an empty value, is refused.
    if (!v.empty() && v.size() <= 12 && digits(v))
        return true;
    return v.size() == 15 && v[8] == 'T' && digits(v.substr(0, 8)) && digits(v.substr(9));
}

} // namespace morvel::pgp
