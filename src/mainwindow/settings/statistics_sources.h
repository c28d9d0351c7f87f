// The sources that the global settings' source boxes offer: finger
// addresses ("Finger: " and the address) and web addresses of remailer-list
// services, web finger gateways, and files on the maker's site.
#pragma once

#include <QStringList>

namespace morvel {

// The entries of source box k (0-2 Cypherpunk statistics, 3-5 Mixmaster
// statistics, 6 the type2 list, 7 the Mixmaster keys, 8 the Cypherpunk keys).
QStringList statisticsSources(int box);

} // namespace morvel
