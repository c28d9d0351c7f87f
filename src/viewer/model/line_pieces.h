// Reads a file line by line without holding it: a line ends at CR LF, LF
// or CR (or at the end of the file), and a line longer than the piece size
// comes in several pieces, so memory stays the same whatever the file holds.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace morvel {

struct LinePiece {
    QByteArray bytes;
    bool startsLine = true;
    bool endsLine = true;
    // The whole line in this one piece.
    bool wholeLine() const { return startsLine && endsLine; }
};

class LinePieceReader {
public:
    explicit LinePieceReader(QIODevice &in, qsizetype pieceSize = 65536) : in_(in), pieceSize_(pieceSize) {}

    // The next piece; false at the end of the input or on a read error.
    bool next(LinePiece &piece);
    // No byte is left after what was read.
    bool atEnd();
    // The text of a read error; empty when none happened.
    QString error() const { return error_; }

private:
    bool fill(); // reads more; false when nothing more came
    QIODevice &in_;
    qsizetype pieceSize_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool midLine_ = false;
    bool eof_ = false;
    QString error_;
};

} // namespace morvel
