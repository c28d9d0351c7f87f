#include "line_pieces.h"

namespace morvel {

namespace {
constexpr qint64 ReadSize = 65536;
}

bool LinePieceReader::fill()
{
    if (eof_ || !error_.isEmpty())
        return false;
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype old = buffer_.size();
    buffer_.resize(old + ReadSize);
    const qint64 got = in_.read(buffer_.data() + old, ReadSize);
    if (got < 0) {
        buffer_.resize(old);
        error_ = in_.errorString();
        return false;
    }
    buffer_.resize(old + got);
    if (got == 0)
        eof_ = true;
    return got > 0;
}

bool LinePieceReader::atEnd()
{
    while (pos_ >= buffer_.size())
        if (!fill())
            return true;
    return false;
}

bool LinePieceReader::next(LinePiece &piece)
{
    if (atEnd())
        return false;
    piece.startsLine = !midLine_;
    qsizetype scan = pos_;
    for (;;) {
        const qsizetype limit = std::min(buffer_.size(), pos_ + pieceSize_);
        while (scan < limit && buffer_[scan] != '\n' && buffer_[scan] != '\r')
            ++scan;
        if (scan < limit) { // a line end
            piece.bytes = buffer_.mid(pos_, scan - pos_);
            piece.endsLine = true;
            midLine_ = false;
            const bool cr = buffer_[scan] == '\r';
            pos_ = scan + 1;
            // A CR may be the first half of a CR LF that the next read brings.
            if (cr && pos_ >= buffer_.size())
                fill();
            if (cr && pos_ < buffer_.size() && buffer_[pos_] == '\n')
                ++pos_;
            return true;
        }
        if (scan - pos_ >= pieceSize_) { // a long line: this much of it
            piece.bytes = buffer_.mid(pos_, pieceSize_);
            pos_ += pieceSize_;
            // The line goes on unless the input ends right here.
            piece.endsLine = atEnd();
            midLine_ = !piece.endsLine;
            return true;
        }
        const qsizetype done = scan - pos_;
        if (!fill()) { // the last line, without a line end
            piece.bytes = buffer_.mid(pos_);
            pos_ = buffer_.size();
            piece.endsLine = true;
            midLine_ = false;
            return true;
        }
        scan = pos_ + done; // fill() moved the unread bytes to the front
    }
}

} // namespace morvel
