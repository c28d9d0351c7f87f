/*
 * Builds one nym book with its header fields, switches (one greyed at 2), reply block and settings
 * set. Every listed column of block 1 is filled, with values holding ": " or leading and trailing
 * spaces. Block 1's chain is full: a Nym-Server entry carrying an option, then one hop per
 * remaining slot. Block 2 is inactive with a short chain, and block 20 sets only its active flag
 * and comment.
 */
#include "nym_book_sample.h"

namespace morvel::test {

NymBook populatedNymBook()
{
    NymBook b;
    b.From = QStringLiteral("ann@nym.example");
    b.UserID = QStringLiteral("0x1A2B3C4D");
    b.SendKey = 1;
    b.NymComm = 1;
    b.Delete = false;
    b.Name = QStringLiteral("Ann Alias");
    b.NC = QStringLiteral("  +newkey extra  ");
    b.Switches = {1, 0, 1, 2, 0, 1, 0}; // fixedsize greyed
    b.ReplyBlock = 1;
    b.settings = {true, false, true, true, false, true, true};
    auto &f = b.BlockFields[1];
    f[ColActive] = QStringLiteral(" 1");
    f[ColProb] = QStringLiteral("0.5");
    f[ColToHead] = QStringLiteral("Anon-To:");
    f[ColTo] = QStringLiteral("ann@mail.example");
    f[ColXHead0] = QStringLiteral("Newsgroups:");
    f[ColXHead1] = QStringLiteral("Subject:");
    f[ColXHeadVal0] = QStringLiteral("alt.test");
    f[ColXHeadVal1] = QStringLiteral("Re: a subject: with colons");
    f[ColXXHead0] = QStringLiteral("X-One: first");
    f[ColXXHead1] = QStringLiteral("X-Two: second");
    f[ColComment] = QStringLiteral("note: keep: this whole");
    b.BlockChains[1][0] = QStringLiteral("Nym-Server     ;Latent-Time: +1:00");
    // The hops run from 1 to NymChainLength - 1, each with its own Encrypt-Key value, so every
    // chain slot of block 1 is used.
    for (int i = 1; i < NymChainLength; ++i)
        b.BlockChains[1][i] = QStringLiteral("hop%1     ;Encrypt-Key: pass %1").arg(i);
    b.BlockFields[2][ColActive] = QStringLiteral(" 0");
    b.BlockFields[2][ColTo] = QStringLiteral("alt.anonymous.messages");
    b.BlockChains[2][0] = QStringLiteral("Nym-Server");
    b.BlockChains[2][1] = QStringLiteral("relay     ;Remix-To");
    b.BlockFields[20][ColActive] = QStringLiteral("1");
    b.BlockFields[20][ColComment] = QStringLiteral("last");
    return b;
}

} // namespace morvel::test
