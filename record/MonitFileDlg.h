#pragma once
// The main window's save dialog and data folder as the monitors and the
// tools use them; the main window sets them at start. An empty entry: no dialog (the save
// counts as cancelled) and no folder remembered.
#include <QString>

#include <functional>

namespace tavi {

struct SMonitFileDlg {
  // The main window's save dialog in the remembered data folder, with the
  // default extension, the filter ("display|mask|...") and the proposed
  // file name: 0 with the chosen path, -1 when cancelled.
  std::function<int(const QString& defaultExt, const QString& filter, const QString& fileName, QString* path)>
      saveDialog;
  // Remembers the folder of a file written as the data folder.
  std::function<void(const QString& folder)> setFolderDat;
  // The remembered data folder, where the tools' own file dialogs start.
  std::function<QString()> folderDat;
};

SMonitFileDlg& MonitFileDlg();

}  // namespace tavi
