// The worker's argument string and its quoting: plain text rules with no
// session behind them, so console tools can use them too.
#pragma once

#include <QChar>
#include <QString>

namespace morvel {

// Mode letter, tag and command joined with nothing between them.
QString dosArgumentString(QChar mode, const QString &tag, const QString &command);
// A word as the worker's splitter reads it back whole: in double quotes
// (an inner quote doubled) when it holds a blank, a quote or a redirection
// sign, or is empty; otherwise as it is.
QString quoteDosArgument(const QString &word);

} // namespace morvel
