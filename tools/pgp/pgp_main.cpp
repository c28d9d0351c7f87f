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
#include "pgp_args.h"
#include "pgp_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

using namespace morvel::pgp;

namespace {

QString keyHome()
{
    const QString ownFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString beside = ownFolder + QStringLiteral("/gnupg");
    const QString pgpPath = qEnvironmentVariable("PGPPATH");
    if (!pgpPath.isEmpty())
        return QFileInfo(pgpPath).canonicalFilePath() == ownFolder ? beside : QDir(pgpPath).absolutePath();
    const QString gnupgHome = qEnvironmentVariable("GNUPGHOME");
    if (!gnupgHome.isEmpty())
        return QDir(gnupgHome).absolutePath();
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
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    scrubPassphraseArguments(argc, argv);

    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.request) {
        std::fprintf(stderr, "%s\n%s", parsed.error.toLocal8Bit().constData(), usage);
        return exitcode::badArgument;
    }
    if (parsed.request->action == Action::Help) {
        std::fputs(usage, stdout);
        return exitcode::ok;
    }

    Session s{*parsed.request, keyHome(), qEnvironmentVariable("PGPFAKETIME"),
              PassphraseSource(parsed.request->passphrase)};
    if (!s.fakedTime.isEmpty() && !validFakedTime(s.fakedTime)) {
        s.fail(QStringLiteral("PGPFAKETIME must be seconds since 1970 or yyyymmddThhmmss.\n"));
        return exitcode::badArgument;
    }
    if (!QDir().mkpath(s.home)) {
        s.fail(QStringLiteral("Cannot create the key folder '%1'.\n").arg(s.home));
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
