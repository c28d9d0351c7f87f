// The Encrypt and Sign buttons beside the key boxes: the key a first press
// puts into a box, taken from the addressee or from the sender's nym
// account; an empty result means the press opens the key list instead.
#pragma once

#include <QString>
#include <array>

namespace morvel {

using NymRows = std::array<std::array<QString, 7>, 201>;

// The To text as a key name: the address between "<" and ">" when there is
// one; a name with blanks in double quotes, else commas turned to blanks.
QString addresseeKey(const QString &to);

// The key an Encrypt press puts into its box; "" when the press opens the
// key list. index 0 the message, 1 the attachment, 2 the archive.
// boxes: the message's and the attachment's encrypt boxes.
QString encryptPressValue(int index, const QString &addressee, const std::array<QString, 2> &boxes);

// The sign candidate for the From text: the registered nym's key id, else
// the From text itself; "" with an empty From.
QString signCandidate(const QString &from, const NymRows &nyms);

// The key a Sign press puts into its box; "" when the press opens the key
// list. boxes: the message's and the attachment's sign boxes.
QString signPressValue(int index, const QString &candidate, const std::array<QString, 2> &boxes);

} // namespace morvel
