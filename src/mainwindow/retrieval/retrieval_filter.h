// The retrieval modes applied to the scanned start of a message: split it
// into header and body, and decide whether it is skipped.
#pragma once

#include <QByteArray>
#include <QString>

namespace morvel {

enum RetrievalMode : int { RetrieveAll = 0, RetrieveOnlyPgp = 1, RetrieveOnlyContaining = 2 };

inline const QByteArray PgpMessageMark = QByteArrayLiteral("-----BEGIN PGP MESSAGE");

struct MessageParts {
    QByteArray header; // up to and with the line end of the last header line
    QByteArray body;   // after the empty line
};

// Splits at the first CR LF CR LF; all of it is header when there is none.
MessageParts splitHeaderBody(const QByteArray &text);

// True when the message is to be skipped. searchTexts is the list of texts,
// each line ended by CR LF; text after the last CR LF is not used.
bool skipMessage(int mode, const QString &searchTexts, const MessageParts &parts);

} // namespace morvel
