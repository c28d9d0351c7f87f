// Fuzzes the pgp stand-in's reading of gpg's colon key listing (keys come
// from rings of unknown origin) and the PGP 2.6 listing made from it.
#include "key_listing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel::pgp;
    const std::vector<ListedKey> keys = parseColonListing(std::string(reinterpret_cast<const char *>(data), size));
    (void)formatKeyListing("pubring.pgp", keys, false);
    (void)formatKeyListing("pubring.pgp", keys, true);
    return 0;
}
