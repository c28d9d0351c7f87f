// The command lines of the PGP front end: the title and option letters of
// an operation, PGP's arguments for it, and the key commands (extract,
// delete, list). Key names and file names are checked here before they
// reach a command line, so text from a key ring can never become an option.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

enum PGPOperation : int {
    OpDecrypt = 0,
    OpEncrypt = 1,
    OpSign = 2,
    OpEncryptSign = 3,
    OpAddKey = 4,
    OpCertifyKey = 5,
};
enum PGPSource : int { SourceClipboard = 0, SourceFile = 1 };
enum PGPTarget : int { TargetClipboard = 0, TargetAsciiFile = 1, TargetBinaryFile = 2 };

// A command line, or why it cannot be built.
struct CommandText {
    QString text;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// "Encrypt Clipboard To ASCII File" and the like; nullopt for an operation,
// source or target out of range.
std::optional<QString> pgpOperationTitle(int op, int source, int target);
// The letters after PGP's switch: "w" for the clipboard, "at" in front for
// clipboard or ASCII output, " +clearsig=on" when signing to text.
QString pgpOptionFlags(int op, int source, int target);

// Why a key name (a key id, an address or a user id such as "Alice Smith")
// cannot go to PGP as one argument of its own; empty when it can. Only an
// empty name, one that begins with "-" (PGP would read an option) and one
// that holds a control character or line break are refused.
QString keyNameProblem(const QString &name);
// The key names of a recipients text: words separated by blanks, a user id
// with blanks in double quotes being one name (without its quotes); nullopt
// (with the reason in *problem) when there is none, a quote is left open or
// a name is refused by keyNameProblem.
std::optional<QStringList> keyNames(const QString &text, QString *problem);
// True when the recipients ask for conventional encryption ("-c", any case).
bool isConventional(const QString &recipients);

// The choices of one operation, as RunPGPOperation gathers them.
struct PGPOperationChoice {
    int op = OpDecrypt;
    QString flags;
    QString input;      // all but op 5
    QString output;     // ops 0-3
    QString recipients; // ops 1 and 3: key ids before the three blanks, or "-c"
    QString signer;     // ops 2, 3, 5
    QString key;        // op 5
    QString certifier;  // op 4, may be empty
};
// PGP's arguments for the operation (after the PGP command and a blank).
CommandText pgpOperationArguments(const PGPOperationChoice &choice);

// A key reference: an id, optionally followed by " (" ring ")".
struct KeyReference {
    QString id;
    QString ring; // empty: PGP's default ring
};
// Cut to 90 characters, then split at the first "(".
KeyReference parseKeyReference(const QString &keyRef);
// The worker's command to delete (PGP asks to confirm) or extract a key
// into work/MRVKey.asc.
CommandText keyCommandText(const QString &pgpCommand, const KeyReference &ref, bool remove,
                           const QString &workFolder);
// The worker's command that lists a ring (empty: the default ring) into
// work/KeyRing.tmp; only the PGP program, not the configured options.
CommandText keyringListingText(const QString &pgpCommand, const QString &ringFile, const QString &workFolder);

} // namespace morvel
