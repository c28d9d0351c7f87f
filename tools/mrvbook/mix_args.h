// Mix mode: the arguments of the mixmaster program for a book, and the
// packets it leaves. The recipient and the message go on its standard
// input ("To:" and "Subject:" lines, an empty line, the text), so nothing a
// book holds but the chain's checked names reaches the argument vector.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

struct MixRequest {
    QStringList hops;   // first words of the chain entries; RANDOM for a random hop
    int copies = 1;     // from "---Chains"
    QString packetFile; // absolute path in the work path
};

// "-l" the chain joined by "," (RANDOM as "*"), "-c" the copies, "-o" the
// packet file. Null with a message for a name that is empty, begins with
// "-" or holds anything but letters, digits, ".", "_", "-" and "@".
std::optional<QStringList> mixmasterArgs(const MixRequest &request, QString *error);

// The copies as "---Chains" holds them: 1 to 99, else 1.
int mixCopies(const QString &chains);

struct MixPacket {
    QString to;      // the first hop's address
    QByteArray body; // the packet
};
// The packet file holds one mail per packet: a "To: " line, any further
// header lines, an empty line and the packet, up to the next "To: " line
// that starts a mail.
QList<MixPacket> splitPackets(const QByteArray &file);

} // namespace mrvbook
