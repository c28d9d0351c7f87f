// One line of a remailer chain: the remailer field padded to the width of
// the chain mode, then at most two per-hop options, each introduced by the
// option separator; and the split of such a line back into edit fields.
#pragma once

#include <QString>
#include <array>

namespace morvel {

// The remailer field: 41 characters in type-1 mode; in Mix mode the text
// and 35 blanks cut to 38 (so a text of 0 to 2 characters stays shorter).
QString chainRemailerField(const QString &remailer, bool mix);

// One option slot. The routing markers Remix-To, Encrypt-To and Remail-To
// carry no value (routingMarker is set); other options need a name and a
// value, else the slot writes nothing.
QString chainOption(const QString &name, const QString &value, bool *routingMarker = nullptr);

// The edit fields of one chain line.
struct HopFields {
    QString remailer;
    std::array<QString, 2> optionName;
    std::array<QString, 2> optionValue;
};

// The chain line of the edit fields; routing-marker slots lose their value
// in fields.
QString buildChainEntry(HopFields &fields, bool mix);

// Splits a chain line into the edit fields. An empty option slot keeps the
// option name it had unless that name holds "-to".
void splitChainEntry(const QString &entry, HopFields &fields);

} // namespace morvel
