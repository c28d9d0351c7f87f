// Reading POP3 replies without a socket: the status line (RFC 1939 section
// 3), the dot-stuffed lines of a multi-line answer up to its "." line, and
// the capability list of CAPA (RFC 2449). The POP3 client control reads
// every answer through these; they take bytes as they arrive.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace morvel {

enum class PopStatusKind { Ok, Err, NotPop };

struct PopStatusLine {
    PopStatusKind kind = PopStatusKind::NotPop;
    QByteArray text; // after "+OK", trimmed (Ok only)
};

// One status line, with or without its line end.
PopStatusLine parsePopStatus(QByteArrayView line);

enum class MultiLineState { More, Ended, TooLong };

// Moves the complete lines of a multi-line answer from in, starting at pos,
// to out with the dot stuffing undone, up to and without the terminating
// "." line (then state is Ended) or up to the first incomplete line (More).
// A line longer than lineLimit bytes, its line end counted, whether it is
// complete or not, stops the reading at its start (TooLong). Returns the
// position after what was taken.
qsizetype unstuffMultiLine(QByteArrayView in, qsizetype pos, QByteArray &out, MultiLineState &state,
                           qsizetype lineLimit);
// The same without a line limit; ended is true at the "." line.
qsizetype unstuffMultiLine(QByteArrayView in, qsizetype pos, QByteArray &out, bool &ended);

// True when the capability lines (CR LF or LF) name STLS.
bool capabilitiesOfferStls(QByteArrayView capabilities);

} // namespace morvel
