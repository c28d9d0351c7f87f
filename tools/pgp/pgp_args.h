// The PGP 2.6 command line as the pgp stand-in understands it, and the pure
// mapping from it to what is done: the action, the file names PGP would use
// and the gpg argument vectors. Nothing here touches a file or a process, so
// every rule is tested directly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvel::pgp {

enum class Action {
    Default,          // a file argument: decrypt/verify it, or add the keys it holds
    Encrypt,          // -e
    Sign,             // -s
    EncryptSign,      // -es / -se
    Conventional,     // -c
    ConventionalSign, // -sc
    Armor,            // -a alone: the file armoured, neither encrypted nor signed
    KeyAdd,           // -ka
    KeyView,          // -kv
    KeyViewSigs,      // -kvv
    KeyExtract,       // -kx
    KeyRemove,        // -kr
    KeySign,          // -ks
    KeyGenerate,      // -kg
    Help,             // -h
};

struct Request {
    Action action = Action::Default;
    bool armor = false;    // a
    bool text = false;     // t
    bool wipe = false;     // w
    bool filter = false;   // f
    bool clearsig = false; // +clearsig=on
    bool batch = false;    // +batchmode
    bool force = false;    // +force
    bool compress = true;  // +compress
    int verbose = 1;       // +verbose=N
    std::string user;      // -u
    std::string output;    // -o
    std::optional<std::string> passphrase; // -z
    std::vector<std::string> operands;     // files, user ids and rings, in order
};

struct ParseResult {
    std::optional<Request> request;
    std::string error; // PGP-style message when the line cannot be used
};

// Reads argv[1..]. An argument is an option only when all its letters are
// option letters; anything else beginning with "-" is data, and "--" ends
// the options, so a user id or file name can never become an option.
ParseResult parseCommandLine(const std::vector<std::string> &args);

// Why a user id given to a key or message command cannot be used; empty
// when it can. Only a name that begins with "-" or holds a control
// character or line break is refused: every other name (a key id, an
// address, "Alice Smith") goes to gpg as one argument of its own.
std::string userIdProblem(const std::string &name);

// True when the file name (not its folder) has an extension.
bool hasExtension(const std::string &path);
// The path without the extension of its file name.
std::string stripExtension(const std::string &path);

// Where an output goes for a message operation (encrypt, sign, conventional):
// "-o" names it, with ".asc" (armour) or ".pgp" appended when it has no
// extension; without "-o" the input's extension is replaced.
std::string messageOutputName(const Request &r, const std::string &input);
// Where decrypting writes: "-o" as given, else the input without its
// extension; empty when the input has no extension to drop.
std::string decryptOutputName(const Request &r, const std::string &input);
// The key file of "-kx": ".asc" (armour) or ".pgp" appended without extension.
std::string extractOutputName(const Request &r, const std::string &keyFile);

// The operands of a key command split into a user id and a ring file.
struct KeyOperands {
    std::string userId;
    std::string keyFile; // -kx: the file to write; -ka: the file to read
    std::string ring;    // empty: the default ring
};
// -kv takes [userid] [ring]: a lone operand naming an existing file is the
// ring. -kx takes userid keyfile [ring], -ka keyfile [ring], -kr and -ks
// userid [ring].
std::optional<KeyOperands> keyOperands(const Request &r,
                                       const std::function<bool(const std::string &)> &fileExists);

// The arguments every gpg run gets: the key home, batch mode, loopback
// passphrases (the runner adds the pipe's descriptor), status lines on
// stderr, no key lookups on the network, and the faked time when one is set.
std::vector<std::string> commonGpgArgs(const std::string &home, const std::string &fakedTime);
// Encrypt, sign, conventional, their combinations and armour only; output
// to stdout, input from the file (after "--") or from stdin when input is empty.
std::vector<std::string> messageGpgArgs(const Request &r, const std::string &input);
// Decrypting or verifying a file (stdin when input is empty) to stdout.
std::vector<std::string> decryptGpgArgs(const std::string &input);

// A faked time as gpg takes it: seconds since 1970 or yyyymmddThhmmss.
bool validFakedTime(const std::string &value);

// The PGP 2.6 exit codes the stand-in uses.
namespace exitcode {
constexpr int ok = 0;
constexpr int invalidFile = 1;
constexpr int fileNotFound = 2;
constexpr int noBatch = 4;
constexpr int badArgument = 5;
constexpr int keyGeneration = 10;
constexpr int noSuchKey = 11;
constexpr int keyAdd = 12;
constexpr int keyExtract = 13;
constexpr int keyView = 15;
constexpr int keyRemove = 16;
constexpr int keySign = 18;
constexpr int signature = 20;
constexpr int encrypt = 21;
constexpr int conventional = 22;
constexpr int signatureCheck = 30;
constexpr int decrypt = 31;
} // namespace exitcode

} // namespace morvel::pgp
