// Fuzzes the pgp stand-in's reading of gpg's colon key listing (keys come
// from rings of unknown origin) and the PGP 2.6 listing made from it.
#include "fuzz_support.h"
#include "key_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel::pgp;
    const QList<ListedKey> keys = parseColonListing(morvel::fuzz::bytesOf(data, size));
    (void)formatKeyListing(QStringLiteral("pubring.pgp"), keys, false);
    (void)formatKeyListing(QStringLiteral("pubring.pgp"), keys, true);
    return 0;
}
