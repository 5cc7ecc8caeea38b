#pragma once
// The single press program editor in the main window: online (one per
// axis and program, shown again when it is open) or on one program of a
// ".prg" file; the backup read before an axis's programs go into a new file.
namespace tavi {

class TMainForm;

void InstallPrgEditWindows(TMainForm& main);

}  // namespace tavi
