#pragma once
// The special folders and the settings and data folder of the program.
#include <QString>
#include <QStringList>

namespace tavi {

// Special folders by kind: 0 the base of the program's data (the per-user
// data folder, created when missing), 1 the user's documents. The path when
// the folder exists, else empty (also for any other kind).
QString GetFolderSpecial(int kind);

// The settings and data folder: kind 0 + "/Morvek/Kestrum/", each level
// created when missing with owner-only permissions; ends with '/'. Empty
// when it cannot be had (callers then use the program folder).
QString GetFolderSetting();

// Takes the group's and others' rights away from the settings folder (and
// its maker level) and from the named files in it where they have any: one
// line "path: old mode -> new mode" for each narrowed.
QStringList NarrowSettingFolder(const QStringList& fileNames);

// New-style file dialogs are available (always, here).
bool IsOsVistaOrLater();

}  // namespace tavi
