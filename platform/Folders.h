#pragma once
// The folders the program keeps its files in.
#include <QString>

namespace tavi {

// Base of the per-user data folders ($XDG_DATA_HOME, else ~/.local/share);
// empty when neither can be found. Stands where the shared documents
// folder stands on other systems: settings, history and tool data go below.
QString DataHomeFolder();

// The user's documents folder (xdg "Documents" when it exists, else home).
QString UserDocumentsFolder();

// The folder the running program lies in.
QString ProgramFolder();

// Creates the folder and any missing parents; folders it creates get
// owner-only permissions. True when the folder exists afterwards.
bool MakePrivateFolder(const QString& path);

// Takes the group's and others' rights away from an existing folder or
// regular file of the user's (not through a symbolic link): the old mode
// in *oldMode and true when it was wider and has been narrowed.
bool NarrowToOwner(const QString& path, unsigned* oldMode = nullptr);

}  // namespace tavi
