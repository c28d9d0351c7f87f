// Dates as gpg gives them (seconds since 1970 or yyyymmddThhmmss) and as
// PGP 2.6 printed them: "yyyy/MM/dd" in key listings, "yyyy/MM/dd HH:mm GMT"
// for a signature.
#pragma once

#include <string>

namespace morvel::pgp {

// A day of the Gregorian calendar; year 0 (there is none) means no date.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    bool valid() const { return year != 0; }
};

// The day of a gpg time field in UTC; no date when the field is none.
Day dayOfTimeField(const std::string &field);
// "yyyy/MM/dd", or empty for no date.
std::string dayText(const Day &d);

// When a signature was made, from the time field of gpg's VALIDSIG line:
// seconds since 1970 shown in UTC, or yyyymmddThhmmss as written.
std::string signatureTimeText(const std::string &stamp);

} // namespace morvel::pgp
