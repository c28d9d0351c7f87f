// A loopback port for a test server.
#pragma once

#include <QTcpServer>

namespace morvel::test {

// A port that was free a moment ago.
inline quint16 freeLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace morvel::test
