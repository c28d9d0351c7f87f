// The server field of a mail profile: "host", "host:port", "[v6]:port" or a
// bare IPv6 address.
#pragma once

#include <QString>

namespace morvel {

struct ServerAddress {
    QString host;
    quint16 port = 0;
    bool valid = false;
};

// defaultPort stands where the field names none.
ServerAddress parseServerField(const QString &field, quint16 defaultPort);

} // namespace morvel
