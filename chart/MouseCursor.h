#pragma once
// The mouse cursor over the program's windows, hidden while a chart's
// cross-hair follows the mouse.

namespace tavi {

// Hides / shows the cursor; repeated calls do not stack.
void HideMouseCursor();
void ShowMouseCursor();
bool IsMouseCursorHidden();

}  // namespace tavi
