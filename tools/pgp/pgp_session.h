// What one run of the stand-in shares between its operations: the request,
// the key home, the faked time, the passphrase, PGP-style messages, and the
// output file that appears only when the operation succeeded.
#pragma once

#include "console.h"
#include "gpg_runner.h"
#include "pgp_args.h"
#include "save_file.h"

#include <memory>

namespace morvel::pgp {

struct Session {
    Request req;
    std::string home;      // the GnuPG home holding the default rings
    std::string fakedTime; // PGPFAKETIME, checked
    PassphraseSource pass;

    std::vector<std::string> common() const { return commonGpgArgs(home, fakedTime); }
    // PGP's messages go to stdout, or to stderr in filter mode where stdout
    // carries the data.
    void say(const std::string &text) const;
    void fail(const std::string &text) const; // always stderr
    // gpg's own lines, shown when an error has no PGP message of its own
    // or when +verbose asks for more.
    void showGpgMessages(const GpgResult &r) const;

    // The file holding the default public ring, named in listings.
    std::string defaultRingFile() const;
    bool interactive() const { return !req.batch && haveTerminal(); }
};

// An output file written under a temporary name and renamed into place by
// commit(); without commit nothing appears. An empty path means stdout.
class Output {
public:
    explicit Output(std::string path);
    bool open(std::string &error);
    bool write(std::string_view data);
    bool commit();
    void discard();
    const std::string &path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<SaveFile> file_;
};

// Checks that an output file may be (over)written: +force, or a yes on the
// terminal; in batch mode an existing file is an error.
bool mayWriteOutput(const Session &s, const std::string &path);

// True when gpg stopped because it wanted a passphrase it was not given.
bool passphraseMissing(const GpgResult &r);
// Why gpg did not run: the passphrase was too long, or gpg could not be
// started.
std::string notStartedText(const GpgResult &r);
// No passphrase was given for the key gpg needed: its user id and key id
// when gpg named it.
std::string noPassphraseText(const Session &s, const GpgResult &r);
bool passphraseBad(const GpgResult &r);
// PGP 2.x keys and messages: GnuPG refuses them; say so.
bool mentionsPgp2(const GpgResult &r);

int messageOperation(Session &s);  // -e -s -c and their combinations
int defaultOperation(Session &s);  // decrypt, verify, or add keys from a file
int keyOperation(Session &s);      // -k...
int addKeys(Session &s, const std::string &keyFile, const std::string &ring);

} // namespace morvel::pgp
