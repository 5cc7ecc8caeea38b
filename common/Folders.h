#pragma once
// The special folders and the settings and data folder of the program.
#include <QString>

namespace tavi {

// Special folders by kind: 0 the base of the program's data (the per-user
// data folder, created when missing), 1 the user's documents. The path when
// the folder exists, else empty (also for any other kind).
QString GetFolderSpecial(int kind);

// The settings and data folder: kind 0 + "/Morvek/Kestrum/", each level
// created when missing with owner-only permissions; ends with '/'. Empty
// when it cannot be had (callers then use the program folder).
QString GetFolderSetting();

// New-style file dialogs are available (always, here).
bool IsOsVistaOrLater();

}  // namespace tavi
