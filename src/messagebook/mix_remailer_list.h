// The remailer lists of the chain editor: the Mixmaster remailers of
// type2.lis with their statistics from the Mixmaster section of
// remailer.txt, and the choice shown for a type-1 line of remailer.txt.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace morvel {

// One remailer of type2.lis.
struct Type2Remailer {
    QString name;         // the first word
    QString address;      // the second
    QString capabilities; // the field after the fourth blank ("M" middleman, "N" posts to news)
};

// The remailers of type2.lis in file order, at most 99; lines of fewer
// than two words are skipped.
QList<Type2Remailer> parseType2List(const QStringList &lines);

struct MixRemailerList {
    QStringList names;   // "RANDOM", then "address (Name)" with statistics when known
    QStringList choices; // what the remailer field offers in Mix mode
    QString statsUpdated;
    QString error; // not empty when the statistics could not all be taken in
};

// The Mixmaster name list of the remailers; with the lines of remailer.txt
// (statsFile not null) also the statistics and the choices: those listed
// in the statistics first, in their order, then RANDOM, then the rest.
MixRemailerList mixRemailerList(const QList<Type2Remailer> &remailers, const QStringList *statsFile);

// The choice of a type-1 line of remailer.txt: the name between "(" and
// ")" with its first letter in capitals, a blank and the text after the
// ")"; a line without "(" as it is.
QString typeOneChoice(const QString &line);

} // namespace morvel
