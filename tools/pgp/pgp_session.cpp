// Messages, output files and gpg status checks shared by the operations.
#include "pgp_session.h"
#include "gpg_runner.h"
#include "key_listing.h"
#include "pgp_text.h"
#include "tool_support.h"

#include <cstdio>

namespace morvel::pgp {

void Session::say(const std::string &text) const
{
    // In filter mode stdout carries the data, so messages go to stderr instead.
    std::FILE *to = req.filter ? stderr : stdout;
    std::fputs(text.c_str(), to);
    std::fflush(to);
}

void Session::fail(const std::string &text) const
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void Session::showGpgMessages(const GpgResult &r) const
{
    for (const std::string &m : r.messages)
        fail(m + '\n');
}

std::string Session::defaultRingFile() const
{
    const std::string gpgRing = home + "/pubring.gpg";
    const std::string kbx = home + "/pubring.kbx";
    // pubring.kbx is preferred; pubring.gpg is used only when it exists and the kbx does not. With
    // neither file present, the kbx name is returned.
    if (!toolsupport::pathExists(kbx) && toolsupport::pathExists(gpgRing))
        return gpgRing;
    return kbx;
}

Output::Output(std::string path) : path_(std::move(path)) {}

bool Output::open(std::string &error)
{
    // An empty path means stdout, so no file is made.
    if (path_.empty())
        return true;
    file_ = std::make_unique<SaveFile>(path_);
    return file_->open(error);
}

bool Output::write(std::string_view data)
{
    // Writing succeeds only when every byte is taken.
    if (!file_)
        return std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
    return file_->write(data);
}

bool Output::commit()
{
    if (!file_)
        return std::fflush(stdout) == 0;
    return file_->commit();
}

void Output::discard()
{
    // The SaveFile is dropped without commit; for stdout there is nothing to drop.
    file_.reset();
}

bool mayWriteOutput(const Session &s, const std::string &path)
{
    // Writing to stdout, to a new file, or with +force is always allowed. Only an interactive
    // session may ask; otherwise the write is refused.
    if (path.empty() || !toolsupport::pathExists(path) || s.req.force)
        return true;
    if (s.interactive() && askYesNo("Output file '" + path + "' already exists.  Overwrite (y/N)? "))
        return true;
    s.fail("Output file '" + path + "' already exists.\n");
    return false;
}

bool passphraseMissing(const GpgResult &r)
{
    // gpg asked for one (none was handed over), or an empty one was handed
    // over: "ERROR <where> <code>" with GPG_ERR_NO_PASSPHRASE (177).
    if (r.hasStatus("INQUIRE_MAXLEN") || r.hasStatus("MISSING_PASSPHRASE"))
        return true;
    // The third word of an ERROR line is the code; masking with 0xFFFF drops the error source held
    // in the upper bits. A non-numeric code reads as 0 and never matches.
    for (const std::string &st : r.status)
        if (startsWith(st, "ERROR ") && (toInteger(section(st, ' ', 2, 2)).value_or(0) & 0xFFFF) == 177)
            return true;
    return false;
}

std::string notStartedText(const GpgResult &r)
{
    if (r.passphraseTooLong)
        return "Error:  Pass phrase too long (64 KiB or more).\n";
    return "Error: gpg could not be started.\n";
}

std::string noPassphraseText(const Session &s, const GpgResult &r)
{
    // The key gpg asked for, else the first key the message is for.
    std::string keyId = section(r.statusArgs("USERID_HINT"), ' ', 0, 0);
    // Fallback order: the USERID_HINT key, then the NEED_PASSPHRASE key, then the ENC_TO
    // recipient, each taking only its first word.
    if (keyId.empty())
        keyId = section(r.statusArgs("NEED_PASSPHRASE"), ' ', 0, 0);
    if (keyId.empty())
        keyId = section(r.statusArgs("ENC_TO"), ' ', 0, 0);
    if (keyId.empty())
        return "Error:  No pass phrase given.\n";
    GpgRun listing;
    listing.args = s.common();
    // The "--" keeps a key id from being read as an option.
    listing.args.insert(listing.args.end(),
                        {"--with-colons", "--fixed-list-mode", "--list-keys", "--", keyId});
    const std::vector<ListedKey> keys = parseColonListing(runGpg(listing).output);
    // When the key is unknown or has no user id, only the last eight characters of the id are
    // shown.
    if (keys.empty() || keys.front().userIds.empty())
        return "Error:  No pass phrase given for key ID " + lastEight(keyId) + ".\n";
    const ListedKey &key = keys.front();
    return "Error:  No pass phrase given for \"" + key.userIds.front().text + "\" (key ID " + key.keyId + ").\n";
}

bool passphraseBad(const GpgResult &r)
{
    if (r.hasStatus("BAD_PASSPHRASE"))
        return true;
    for (const std::string &st : r.status)
        if (startsWith(st, "ERROR ")) {
            // "ERROR <where> <code>": the low 16 bits 11 are GPG_ERR_BAD_PASSPHRASE.
            const std::string code = section(st, ' ', 2, 2);
            // gpg may give the code as a name containing BAD_PASSPHRASE or as a number.
            if (code.find("BAD_PASSPHRASE") != std::string::npos || (toInteger(code).value_or(0) & 0xFFFF) == 11)
                return true;
        }
    return false;
}

bool mentionsPgp2(const GpgResult &r)
{
    // Any message containing any one of the marks counts.
    for (const std::string &m : r.messages)
        for (const char *mark : {"PGP 2", "v3 key", "version 3", "IDEA"})
            if (m.find(mark) != std::string::npos)
                return true;
    return false;
}

} // namespace morvel::pgp
