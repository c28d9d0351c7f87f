// Turning a host name into a dotted address before a connection is made,
// through the program's host lookup control, waiting up to 10 seconds while
// the windows keep running.
#pragma once

#include "host_lookup.h"

#include <QString>

namespace morvel {

// The numeric address of host, or host unchanged when it is one already
// (only digits and dots, or empty) or when the lookup fails or times out.
QString ResolveHost(const QString &host);

// The program's one host lookup control; its completion goes to
// Hostlook1_RequestComplete.
HostLookup &Hostlook1();
void Hostlook1_RequestComplete(qint32 requestId);

// Tests shorten the 10-second wait.
void setResolveWaitMs(int ms);

} // namespace morvel
