// What the viewer shows of one message file, read from the file's bytes
// before the window is touched: the "From " lines in front of the entry,
// the header block, the body, and how the file was written (line ends,
// character set). The saving of a shown message writes back from it.
#pragma once

#include <QByteArray>
#include <QString>

namespace morvel {

enum class LineEnds { CrLf, Lf, Cr };

struct MessageDisplay {
    // The "From " lines and empty lines before the header block, as read.
    QString envelope;
    // The mail decryptor's "From " line, empty when the message has none.
    QString decryptorLine;
    // Layers the decryptor opened with a conventional passphrase; -1 none.
    double ConvDecryptNumber = -1;
    // After ".RBE." on the decryptor's line, up to the first blank.
    QString ReplyBlockName;
    // A CR LF, then every header line and CR LF, with the empty line that
    // ends the block; at most about 10,000 characters.
    QString HeaderText;
    // The Subject, To, Date and From lines (each with CR LF), or a CR LF.
    QString ShortHeader;
    // The rest of the file after the header lines, its line ends as read.
    QString Body;
    LineEnds lineEnds = LineEnds::CrLf;
    bool utf8 = true; // else read as Windows-1252
    // The header block and the body exactly as the file holds them (the
    // body still quoted), so that saving an unedited message writes them
    // back unchanged.
    QByteArray headerBytes;
    QByteArray bodyBytes;
    // A text file: Body is its whole text, bodyBytes its whole content.
    bool textFile = false;

    // " #" and the reply block's number, or empty.
    QString replyBlockSuffix() const;
    // "  [n Cv #b]" for a decrypted message, else empty.
    QString statusSuffix() const;
};

// A mail message file (a mailbox entry): the body's mboxrd quoting is taken
// off on the way.
MessageDisplay readMessageDisplay(const QByteArray &bytes);

// A text file shown as it is.
MessageDisplay readTextDisplay(const QByteArray &bytes);

// The first line end of the bytes (CR LF when they have none).
LineEnds firstLineEnd(const QByteArray &bytes);

// A text the pane shows: every line end as "\n".
QString paneText(const QString &text);

// The text shown for a message: all header lines or the short header, an
// empty line, then the body; "\n" line ends.
QString shownMessageText(const MessageDisplay &m, bool allHeaders);

// The pane's text split at its first empty line: what comes before it is
// the header part, what comes after it the body. Any line ends (CR LF, LF,
// CR, U+2029) are understood. found is false when there is no empty line.
struct ShownTextParts {
    bool found = false;
    QString header;
    QString body;
};
ShownTextParts splitShownText(const QString &text);

} // namespace morvel
