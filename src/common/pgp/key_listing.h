// The key ring listing that PGP prints with -kv, read into the stored key
// lines; the user-id column; the text the key picker hands back; and the
// rules that decide when the stored listing is still good.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// At most this many key lines are stored; a longer listing is cut.
constexpr int kMaxKeyLines = 1000;
// The ring name after a listing that found no keys or no ring name: the key
// window then does not list the ring again by itself.
inline const QString NoAutoRing = QStringLiteral("::NoAuto::");

struct KeyListing {
    QStringList keyLines; // one per key, as PGP printed it
    QString ringName;     // from the first line that quotes it; may be empty
};

// True for a key line: "pub", "sec" or "prv" in any case, or the German
// public-key tag (o-umlaut then "ff") in the Windows or the DOS code page.
bool isKeyLine(const QString &line);
// The ring named between single quotes on this line, when the first quote
// is not the line's first or last character; empty otherwise.
QString quotedRingName(const QString &line);
// The key lines (at most kMaxKeyLines) and the ring name of a listing.
KeyListing parseKeyListing(const QStringList &lines);
// The ring name to keep after a listing: NoAutoRing when no name was found
// or no key listed, empty when the named file does not exist.
QString settledRingName(const QString &parsedName, int keyCount);

// Index of the user-id column of PGP's fixed-column key lines: what is left
// of the first line after dropping three blank-separated words.
int userIdColumn(const QString &firstLine);
// The key id of a key line: the text after its first "/" up to the next
// blank; empty when the line has no "/".
QString keyIdOfLine(const QString &line);
// The picker's text for the selected key lines: "0x" ids separated by one
// blank, three blanks, then the quoted user ids.
QString pickTextFor(const QStringList &selectedLines, int column);
// "Keyring: " ring "  " count " keys found." ("???" for NoAutoRing).
QString keysLabel(const QString &ringName, int count);
// The ring named by a keys label, up to its first run of three blanks; empty
// when the label names none or shows "???".
QString ringFromKeysLabel(const QString &label);

// The key to look for in the list: the address inside "<...>" when the
// default key holds one, else the key as given.
QString pickDefaultKey(const QString &defaultKey);
// The text before the first run of three blanks (the key ids of a choice).
QString textBeforeThreeBlanks(const QString &text);
// The text before the first blank (one key id or user id).
QString firstWord(const QString &text);
// Whether an OK'd choice joins the history list of the combo box: fewer
// than 40 entries and none contains the choice's first word (exact case).
bool joinsHistory(const QStringList &history, const QString &text);

// What the key window does with the stored listing when it is shown.
enum class ListingUse { Stored, ReadDefaultRing };
// ringModified is the ring file's modification time, nullopt when the file
// does not exist.
ListingUse listingUseOnShow(const QString &ringName, int keyLineCount,
                            const std::optional<QDateTime> &ringModified, const QDateTime &keyListDate);

} // namespace morvel
