// The rules of the reply-block editor: the chain line of a reply block
// (remailer name and its options), the chain list with its empty insertion
// line and the Add, Set, Remove and Clear buttons, copying one block between
// the book and the editor's fields, and the three Clear menus.
#pragma once

#include "nym_book.h"

#include <QString>
#include <QStringList>
#include <array>

namespace morvel {

inline const QString NymServerName = QStringLiteral("Nym-Server");
// The list holds at most this many lines, the empty insertion line included.
constexpr int ChainListMaxLines = 49;

// The entry fields of a chain line: remailer, Latent-Time, extra header and
// Encrypt-Key, as the controls hold them.
struct ChainFields {
    QString remailer, latent, hd, pass;
    bool operator==(const ChainFields &) const = default;
};

// The remailer name of a chain line: the trimmed text up to its first blank.
QString chainEntryName(const QString &remailerText);
// One chain line, with the given name and the fields' options.
QString replyBlockEntry(const QString &name, const ChainFields &fields);
// The entry fields that a chain line shows when it is selected.
ChainFields chainLineFields(const QString &line);

// The chain list as shown: the chain's lines, then one empty line; selected
// is a line index or -1. Each operation changes the fields the way the
// window's entry controls change.
struct ChainList {
    QStringList lines{QString()};
    int selected = -1;
    bool operator==(const ChainList &) const = default;

    int lastLine() const { return static_cast<int>(lines.size()) - 1; }
    // The list's click reaction: the selected line into the fields.
    void select(int line, ChainFields &fields);
    void add(ChainFields &fields);
    void set(ChainFields &fields);
    void remove(ChainFields &fields);
    void clear(ChainFields &fields);
};

// A block as its controls show it: the Active box, columns 1 to 10 (index
// 0 unused) and the chain list.
struct BlockView {
    int active = 0;
    std::array<QString, NymBlockColumns> columns;
    QStringList chain; // without the empty insertion line
};

// The block for the editor; a block without a chain gets its Nym-Server line.
BlockView showReplyBlock(NymBook &book, int block);
// The editor's controls back into the block; listLines includes the empty
// last line.
void storeReplyBlock(NymBook &book, int block, int active, const std::array<QString, NymBlockColumns> &columns,
                     const QStringList &listLines);

// The block selector's entry: the number, with "*" for an active block.
QString blockLabel(int block, bool active);

// The reply-block clipboard is row 0 of the block arrays. A block's eleven
// fields and its chain lines up to and including the first empty one go
// from one row to another (Copy: the shown block to row 0; Paste: back).
void copyBlockRow(NymBook &book, int from, int to);

// The Clear menus.
void clearAllBlocks(NymBook &book);
void clearBlock(NymBook &book, int block);
void clearBook(NymBook &book);

} // namespace morvel
