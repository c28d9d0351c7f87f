// Asking the user for a passphrase on the controlling terminal, without echo.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace morvel::mrvdec {

// nullopt when the program has no terminal.
std::optional<QByteArray> askOnTerminal(const QString &prompt);

} // namespace morvel::mrvdec
