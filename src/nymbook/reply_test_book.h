// The message book that belongs to a nym book (same folder and name, ".bk"),
// and the test book written there from one reply block: a message along the
// block's chain to its final address, for the user to run and send.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace morvel {

// Folder of the nym book + its name without the last-dot extension + ".bk".
QString nymMessageBookPath(const QString &nymBookPath);

// What the test book takes from the reply-block editor.
struct ReplyTestBlock {
    QString toHead;                    // the final header ("Anon-To:", "Post-To:")
    QString to;                        // the final address
    std::array<QString, 2> xHead;      // extra final header names
    std::array<QString, 2> xHeadValue; // and their values
    std::array<QString, 2> xxHead;     // whole extra header lines
    QStringList remailers;             // chain entries after the nym-server hop
    bool min = false, diag = false;
};

QByteArray replyTestBookBytes(const ReplyTestBlock &block, const QString &version);

// A test book has no "Created " line: its fifth line is empty. Other books
// at that path (a run's request) are asked about before they are replaced.
// A missing file counts as replaceable.
bool isReplaceableByTestBook(const QString &path);

} // namespace morvel
