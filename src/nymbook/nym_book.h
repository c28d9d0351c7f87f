// The nym book: one nym account's configuration request to a nym server
// (account, Nym-Commands, run settings, up to 20 reply blocks with their
// remailer chains), and its file, first line "MRV_NYMBOOK". The window, and
// the book worker that turns a run into mail, read the file with this reader.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

namespace morvel {

inline const QString NymBookTag = QStringLiteral("MRV_NYMBOOK");

constexpr int NymBlockCount = 20;  // reply blocks 1 to 20; row 0 is the clipboard
constexpr int NymBlockColumns = 11;
constexpr int NymChainLength = 50;
constexpr int NymSwitchCount = 7;

// The columns of a reply block and their file keys.
enum BlockColumn : int {
    ColActive = 0,
    ColProb,
    ColToHead,
    ColTo,
    ColXHead0,
    ColXHead1,
    ColXHeadVal0,
    ColXHeadVal1,
    ColXXHead0,
    ColXXHead1,
    ColComment,
};
extern const std::array<QString, NymBlockColumns> BlockColumnKeys;
// The seven nym-command switches, in their order.
extern const std::array<QString, NymSwitchCount> NymSwitchWords;

using BlockFieldTable = std::array<std::array<QString, NymBlockColumns>, NymBlockCount + 1>;
using BlockChainTable = std::array<std::array<QString, NymChainLength>, NymBlockCount + 1>;

struct NymBookSettings {
    bool Replay = false, Min = false, Diag = false; // the check boxes
    bool Mix = false, Queue = false, Remix = false, Enum = false; // the Book menu checks
    bool operator==(const NymBookSettings &) const = default;
};

struct NymBook {
    // Account part.
    QString From;
    QString UserID;
    int SendKey = 0;   // check values: 0, 1 or 2 (greyed)
    int NymComm = 0;
    bool Delete = false;
    QString Name;
    QString NC;        // further Nym-Commands
    std::array<int, NymSwitchCount> Switches{};
    int ReplyBlock = 0;
    NymBookSettings settings;
    // Reply blocks: rows 1 to 20; row 0 belongs to the block clipboard.
    BlockFieldTable BlockFields;
    BlockChainTable BlockChains;

    bool operator==(const NymBook &) const = default;
};

// Whether a block's Active text means active: its numeric value is 1.
bool blockIsActive(const QString &activeText);
// The chain of a block: the entries before the first empty one.
QStringList blockChain(const NymBook &book, int block);

// The text after "Nym-Commands: ".
QString nymCommandsText(const NymBook &book);

// The whole file, CR LF line ends; wipeTemp is the book option "Wipe
// Temporary Files". Every value is kept to one line.
QByteArray nymBookBytes(const NymBook &book, bool wipeTemp, const QString &version, const QDate &created);
// Writes the file atomically, readable by its owner only (it holds
// reply-block passphrases).
Result writeNymBookFile(const QString &path, const QByteArray &bytes);

enum class NymBookReadStatus {
    Read,
    Missing,      // no such file
    NotANymBook,  // the first line is not "MRV_NYMBOOK"
    Failed,       // read error after the first line; error holds why
};

struct NymBookReadResult {
    NymBookReadStatus status = NymBookReadStatus::Read;
    QString error;      // the system's description of a read error
    NymBook book;       // the book as read, valid when status is Read
};

// Parses lines into a copy of current: the account part and every block are
// reset first unless keepFields (the window's first activation); sections
// the file does not hold keep current's values.
NymBookReadResult parseNymBook(const QStringList &lines, const NymBook &current, bool keepFields);
NymBookReadResult readNymBookFile(const QString &path, const NymBook &current, bool keepFields);

// The account part emptied and every block 1 to 20 emptied (its chain too);
// settings and the two frame boxes stay.
void resetAccountFields(NymBook &book);

// The messages of the reader's refusals and failures.
QString nymBookNotFoundText(const QString &path);
QString nymBookNotCompatibleText(const QString &path);
QString nymBookReadErrorText(const QString &path, const QString &error);
QString nymBookWriteErrorText(const QString &path, const QString &error);

} // namespace morvel
