// Reads a plain user profile file into the shared state and the main
// window's part. Missing, unknown and truncated sections are tolerated;
// blank values get their defaults afterwards.
#pragma once

#include "profile_sections.h"
#include "shared_state.h"

#include <QString>
#include <QStringList>

namespace morvel {

struct ProfileReadResult {
    enum class Status {
        Missing,    // no such file: nothing read, no defaults
        NotProfile, // empty, or the first line is not the tag: nothing read
        Failed,     // an error part-way: what was read stays; no defaults
        Read,       // read to the end; defaults and version conversion applied
    };
    Status status = Status::Missing;
    QString error;   // Failed: the error's own text
    QString version; // the profile's version, from its fourth line
};

ProfileReadResult readUserProfile(const QString &path, SharedState &s, MainWindowPart &window);
// The same over lines already read (tests, and a decrypted copy held in memory).
ProfileReadResult readUserProfileLines(const QStringList &lines, SharedState &s, MainWindowPart &window);

// The defaults that blank values get after a whole file was read.
void applyProfileDefaults(SharedState &s);

} // namespace morvel
