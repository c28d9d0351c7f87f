// pgp: the PGP 2.6 command line over GnuPG.
//
// Usage: pgp [options] file [userid...] [-u signer] [-o output]
//   -e encrypt, -s sign, -c conventional, -es/-sc both; letters a (armour),
//   t (text), w (wipe the plain input after success), f (filter:
//   stdin to stdout); -a alone: the file armoured, neither encrypted nor
//   signed; no letter: decrypt or verify the file, or add the keys it holds. Key commands: -ka file [ring], -kv[v] [userid] [ring],
//   -kx[a] userid keyfile [ring], -kr userid [ring], -ks userid [-u signer]
//   [ring], -kg. Settings: +batchmode, +force, +clearsig=on, +verbose=N,
//   +compress=off; other +name=value settings are ignored.
//
// Passphrases: -zPASS, else the first line read from the descriptor named
// by PGPPASSFD, else PGPPASS, else the terminal. They reach gpg over a pipe,
// never on its command line or in its environment.
//
// Key rings: the GnuPG home named by PGPPATH, else by GNUPGHOME, else the
// folder "gnupg" beside this program (created on first use). A PGPPATH that
// names this program's own folder (as the install wizard sets it: PGP's
// folder is the program folder) means that default folder too, so the keys
// are not hidden among the programs.
//
// PGPFAKETIME: seconds since 1970 or yyyymmddThhmmss; gpg then runs with
// that as its clock (--faked-system-time), for shifted time stamps.
//
// Exit status 0 on success; PGP 2.6's error numbers otherwise.
//
// pgp uses the C++ library alone, so each start loads no Qt: the book
// worker starts it once for every encryption layer.
#include "pgp_args.h"
#include "pgp_files.h"
#include "pgp_session.h"
#include "tool_support.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using namespace morvel::pgp;

namespace {

std::string environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string keyHome()
{
    const std::string ownFolder = toolsupport::folderOf(toolsupport::selfExecutable());
    const std::string beside = ownFolder + "/gnupg";
    const std::string pgpPath = environmentValue("PGPPATH");
    if (!pgpPath.empty())
        return canonicalPath(pgpPath) == ownFolder ? beside : absolutePath(pgpPath);
    const std::string gnupgHome = environmentValue("GNUPGHOME");
    if (!gnupgHome.empty())
        return absolutePath(gnupgHome);
    return beside;
}

const char usage[] =
    "Usage: pgp [options] file [userid...] [-u signer] [-o output]\n"
    "  -e encrypt   -s sign   -c conventional   -es, -sc both\n"
    "  letters: a armour, t text, w wipe input after success, f filter\n"
    "  -a alone: armour the file without encrypting or signing it\n"
    "  no command: decrypt or verify file, or add the keys it holds\n"
    "  -ka file [ring]   -kv[v] [userid] [ring]   -kx[a] userid keyfile [ring]\n"
    "  -kr userid [ring]   -ks userid [-u signer] [ring]   -kg\n"
    "  +batchmode +force +clearsig=on +verbose=N +compress=off\n"
    "Passphrase: -zPASS, PGPPASSFD (descriptor), PGPPASS, or the terminal.\n"
    "Key rings: the GnuPG home PGPPATH, else GNUPGHOME, else gnupg/ beside pgp;\n"
    "  a PGPPATH that names pgp's own folder means gnupg/ beside pgp too.\n"
    "PGPFAKETIME=seconds since 1970 or yyyymmddThhmmss: the time gpg uses.\n";

} // namespace

int main(int argc, char **argv)
{
    umask(077);
    const std::vector<std::string> args(argv + 1, argv + argc);
    scrubPassphraseArguments(argc, argv);

    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.request) {
        std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), usage);
        return exitcode::badArgument;
    }
    if (parsed.request->action == Action::Help) {
        std::fputs(usage, stdout);
        return exitcode::ok;
    }

    Session s{*parsed.request, keyHome(), environmentValue("PGPFAKETIME"), PassphraseSource(parsed.request->passphrase)};
    if (!s.fakedTime.empty() && !validFakedTime(s.fakedTime)) {
        s.fail("PGPFAKETIME must be seconds since 1970 or yyyymmddThhmmss.\n");
        return exitcode::badArgument;
    }
    if (!makePath(s.home)) {
        s.fail("Cannot create the key folder '" + s.home + "'.\n");
        return exitcode::invalidFile;
    }

    switch (s.req.action) {
    case Action::Default:
        return defaultOperation(s);
    case Action::Encrypt:
    case Action::Sign:
    case Action::EncryptSign:
    case Action::Conventional:
    case Action::ConventionalSign:
    case Action::Armor:
        return messageOperation(s);
    default:
        return keyOperation(s);
    }
}
