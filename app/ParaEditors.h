#pragma once
// The parameter editors' place in the main window: the definition tables
// handed to the data layer, the editor's needs of the main window, and its
// factory in the window registry.
namespace tavi {

class TMainForm;

void InstallParaEditors(TMainForm* main);

}  // namespace tavi
