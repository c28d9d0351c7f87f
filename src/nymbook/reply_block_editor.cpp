#include "reply_block_editor.h"

#include "shared_state.h"
#include "vb_number.h"

#include <cmath>

namespace morvel {

QString chainEntryName(const QString &remailerText)
{
    const QString t = remailerText.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

QString replyBlockEntry(const QString &name, const ChainFields &fields)
{
    QString entry = name;
    if (!fields.latent.trimmed().isEmpty())
        entry += OptionSeparator + QStringLiteral("Latent-Time: ") + fields.latent.trimmed();
    if (!fields.hd.trimmed().isEmpty())
        entry += OptionSeparator + fields.hd;
    if (!fields.pass.trimmed().isEmpty())
        entry += OptionSeparator + QStringLiteral("Encrypt-Key: ") + fields.pass;
    return entry;
}

ChainFields chainLineFields(const QString &line)
{
    ChainFields f;
    qsizetype p = line.indexOf(OptionSeparator);
    f.remailer = p < 0 ? line : line.left(p);
    while (p >= 0) {
        const qsizetype start = p + OptionSeparator.size();
        const qsizetype next = line.indexOf(OptionSeparator, start);
        const QString piece = next < 0 ? line.mid(start) : line.mid(start, next - start);
        // Each piece between separators is sorted by prefix, and both prefixes are 13 characters,
        // so mid(13) keeps only the value. Any other piece becomes the extra header, and a later
        // one replaces an earlier one.
        if (piece.startsWith(QStringLiteral("Latent-Time: ")))
            f.latent = piece.mid(13);
        else if (piece.startsWith(QStringLiteral("Encrypt-Key: ")))
            f.pass = piece.mid(13);
        else
            f.hd = piece;
        p = next;
    }
    return f;
}

void ChainList::select(int line, ChainFields &fields)
{
    selected = line;
    if (line >= 0 && line < lines.size())
        fields = chainLineFields(lines.at(line));
}

void ChainList::add(ChainFields &fields)
{
    if (fields.remailer.trimmed().isEmpty() || lines.size() >= ChainListMaxLines)
        return;
    const QString name = chainEntryName(fields.remailer);
    if (name == NymServerName) {
        set(fields);
        return;
    }
    if (selected <= 0)
        selected = lastLine();
    // The selection stays with the line it was on, which moves down.
    lines.insert(selected, replyBlockEntry(name, fields));
    select(selected + 1, fields);
}

void ChainList::set(ChainFields &fields)
{
    QString name = chainEntryName(fields.remailer);
    // Set on the empty insertion line works as Add. add calls set only for Nym-Server and set
    // calls add only for other names, so the two never loop.
    if (selected == lastLine() && name != NymServerName) {
        add(fields);
        return;
    }
    if (selected < 0 || fields.remailer.trimmed().isEmpty())
        return;
    if (selected == 0)
        name = NymServerName;
    if (name == NymServerName)
        selected = 0;
    lines[selected] = replyBlockEntry(name, fields);
}

void ChainList::remove(ChainFields &fields)
{
    if (selected < 0 || selected == lastLine())
        return;
    if (selected == 0) {
        fields.latent.clear();
        fields.pass.clear();
        fields.hd.clear();
        set(fields);
        return;
    }
    lines.removeAt(selected);
    // The line below moves up into the same index, and its fields are shown.
    select(selected, fields);
}

void ChainList::clear(ChainFields &fields)
{
    lines = {NymServerName, QString()};
    select(0, fields);
    fields = ChainFields{};
}

BlockView showReplyBlock(NymBook &book, int b)
{
    BlockView view;
    view.active = static_cast<int>(std::nearbyint(vbVal(book.BlockFields[b][ColActive])));
    for (int c = ColProb; c < NymBlockColumns; ++c)
        view.columns[c] = book.BlockFields[b][c];
    // This writes into the book itself, and clears the second entry so that the chain is just the
    // Nym-Server hop.
    if (book.BlockChains[b][0].isEmpty()) {
        book.BlockChains[b][0] = NymServerName;
        book.BlockChains[b][1].clear();
    }
    view.chain = blockChain(book, b);
    return view;
}

void storeReplyBlock(NymBook &book, int b, int active, const std::array<QString, NymBlockColumns> &columns,
                     const QStringList &listLines)
{
    book.BlockFields[b][ColActive] = vbStr(active);
    for (int c = ColProb; c < NymBlockColumns; ++c)
        book.BlockFields[b][c] = columns[c];
    // The empty insertion line is not stored: 4 list lines store 3 entries and clear entry 3 to
    // end the chain. A full chain gets no empty entry.
    const int stored = std::min<int>(static_cast<int>(listLines.size()) - 1, NymChainLength);
    for (int i = 0; i < stored; ++i)
        book.BlockChains[b][i] = listLines.at(i);
    if (stored >= 0 && stored < NymChainLength)
        book.BlockChains[b][stored].clear();
}

QString blockLabel(int block, bool active)
{
    return QString::number(block) + (active ? QStringLiteral("*") : QString());
}

void clearAllBlocks(NymBook &book)
{
    for (int b = 1; b <= NymBlockCount; ++b) {
        for (QString &field : book.BlockFields[b])
            field.clear();
        book.BlockChains[b][0].clear();
    }
    book.BlockFields[1][ColActive] = QStringLiteral("1");
}

void clearBlock(NymBook &book, int b)
{
    for (int c = ColProb; c < NymBlockColumns; ++c)
        book.BlockFields[b][c].clear();
    book.BlockChains[b][0].clear();
}

void clearBook(NymBook &book)
{
    resetAccountFields(book);
    book.BlockFields[1][ColActive] = QStringLiteral("1");
    book.Delete = false;
    book.Switches[0] = 1;
    book.Switches[2] = 1;
}

void copyBlockRow(NymBook &book, int from, int to)
{
    book.BlockFields[to] = book.BlockFields[from];
    // The empty entry is copied before the loop stops, so it ends the chain in the target row.
    for (int e = 0; e < NymChainLength; ++e) {
        book.BlockChains[to][e] = book.BlockChains[from][e];
        if (book.BlockChains[from][e].isEmpty())
            break;
    }
}

} // namespace morvel
