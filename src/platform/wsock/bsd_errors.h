// The Winsock error number for a system error (errno) or a resolver error
// (getaddrinfo's EAI_ codes).
#pragma once

namespace morvel::wsock {

int winsockErrorFromErrno(int err);
// savedErrno is errno as it stood after getaddrinfo, for EAI_SYSTEM.
int winsockErrorFromResolver(int eai, int savedErrno);

} // namespace morvel::wsock
