// The file work of start-up and shut-down, without widgets: which profile the
// command line names, the caption, restoring the launcher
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

// Renames <name>.000 to <name>.pif for each missing launcher, but only when
// MRVMin.pif itself is missing.
void restoreLauncherFiles(const QString &programDir);

// Deletes every *.TAG and then every *.RUN file in the folder.
void deleteRunFiles(const QString &programDir);

// Removes the hand-over folders (".mrvbook-*") that an earlier DOS worker
// left in the folder when it was stopped: each held a run's argument string
// with the signer's passphrase, so its files are overwritten first.
void removeStrayHandOvers(const QString &programDir);

// Held for the whole run; a second instance cannot take it. A lock left by
// a killed instance is taken over.
std::unique_ptr<QLockFile> takeInstanceLock(const QString &programDir);

} // namespace morvel
