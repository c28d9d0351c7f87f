// The Winsock error numbers (10004 to 11004) and their texts, kept once for
// every control that reports socket errors in Winsock's terms (the TCP port
// control, the HTTP control and its socket library). No Qt here, so the
// socket library links it too.
#pragma once

#include <string>

namespace morvel {

// The text of a Winsock error, "[10061] Connection refused."; null when the
// table has no row for the code.
const char *winsockErrorText(int code);
// The text, or "[code] (no description available)" when there is none.
std::string winsockErrorDescription(int code);

} // namespace morvel
