// The file work of start-up and shut-down, without widgets: which profile the
// command line names, the secure-mode settings file, restoring the launcher
// files, removing leftover run files, and the one-instance lock.
#pragma once

#include <QLockFile>
#include <QString>
#include <array>
#include <memory>

namespace morvel {

struct ProfileChoice {
    QString path;
    bool notFound = false; // "The specified User Data file was not found."
};

// The profile that a command line names, from the default programDir/User.MRV.
ProfileChoice chooseProfile(const QString &commandLine, const QString &programDir);

// The main window's caption for a profile: "Morvel [" + path + "]", the
// path in its own letter case.
QString profileCaption(const QString &profilePath);

// Reads Secure.dat into settings (work path, wipe command, PGP command,
// session file). False, with settings untouched, when the file is missing or
// its first line is not the tag. A short file fills what it has.
bool readSecureData(const QString &path, std::array<QString, 4> &settings);

// Renames <name>.000 to <name>.pif for each missing launcher, but only when
// MRVMin.pif itself is missing.
void restoreLauncherFiles(const QString &programDir);

// Deletes every *.TAG and then every *.RUN file in the folder.
void deleteRunFiles(const QString &programDir);

// Held for the whole run; a second instance cannot take it. A lock left by
// a killed instance is taken over.
std::unique_ptr<QLockFile> takeInstanceLock(const QString &programDir);

} // namespace morvel
