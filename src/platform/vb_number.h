// Number text in the Str/Val form the stored files use: Str gives a blank
// before a non-negative number; files carry a blank after it as well; Val
// reads the leading number of a text and ignores what follows.
#pragma once

#include <QString>

namespace morvel {

QString vbStr(double value);
// The form written to the program's text files: Str plus one trailing blank.
QString vbFileNumber(double value);
double vbVal(const QString &text);
// Val truncated to an integer, for indexes and counts read from files.
long long vbValInt(const QString &text);

} // namespace morvel
