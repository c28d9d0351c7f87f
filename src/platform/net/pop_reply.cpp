// POP3 status lines, multi-line answers and the capability list.
#include "pop_reply.h"

namespace morvel {

namespace {

// Chops every trailing CR and LF in any mix and count, so "OK\r\n\r" becomes "OK"; only the view
// is narrowed.
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

// The kind is chosen by prefix alone, so "+OKAY" also counts as Ok. An "-ERR" line leaves text
// empty, and any other line stays NotPop.
PopStatusLine parsePopStatus(QByteArrayView line)
{
    line = withoutLineEnd(line);
    PopStatusLine status;
    if (line.startsWith("+OK")) {
        status.kind = PopStatusKind::Ok;
        // "+OK 3 200\r\n" gives text "3 200": sliced(3) drops the three prefix bytes and trimmed
        // drops the space.
        status.text = line.sliced(3).trimmed().toByteArray();
    } else if (line.startsWith("-ERR")) {
        status.kind = PopStatusKind::Err;
    }
    return status;
}

qsizetype unstuffMultiLine(QByteArrayView in, qsizetype pos, QByteArray &out, MultiLineState &state,
                           qsizetype lineLimit)
{
    state = MultiLineState::More;
    while (pos < in.size()) {
        const qsizetype end = in.indexOf('\n', pos);
        // The length includes the line end. For an incomplete line it is everything left in `in`,
        // so with lineLimit 10 an unterminated 12-byte tail already gives TooLong, and pos stays
        // at that line's start.
        if ((end < 0 ? in.size() : end + 1) - pos > lineLimit) {
            state = MultiLineState::TooLong;
            break;
        }
        if (end < 0)
            break;
        QByteArrayView line = in.sliced(pos, end + 1 - pos);
        pos = end + 1;
        // A line with a single dot ends the answer; a line that begins with
        // a dot had one more put in front (RFC 1939 section 3).
        if (line == ".\r\n" || line == ".\n") {
            state = MultiLineState::Ended;
            break;
        }
        // "..foo\r\n" is appended as ".foo\r\n"; the line end is kept in out.
        if (line.startsWith('.'))
            line = line.sliced(1);
        out.append(line);
    }
    return pos;
}

qsizetype unstuffMultiLine(QByteArrayView in, qsizetype pos, QByteArray &out, bool &ended)
{
    MultiLineState state;
    // A limit of in.size() can never be exceeded, so this form never reports TooLong.
    pos = unstuffMultiLine(in, pos, out, state, in.size());
    ended = state == MultiLineState::Ended;
    return pos;
}

bool capabilitiesOfferStls(QByteArrayView capabilities)
{
    qsizetype start = 0;
    while (start < capabilities.size()) {
        qsizetype end = capabilities.indexOf('\n', start);
        if (end < 0)
            end = capabilities.size();
        // Each line is compared whole after trimming and without regard to case, so "stls" matches
        // but "STLS extra" does not.
        const QByteArray name = withoutLineEnd(capabilities.sliced(start, end - start)).trimmed().toByteArray();
        if (name.compare("STLS", Qt::CaseInsensitive) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace morvel
