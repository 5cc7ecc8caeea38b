#pragma once
// Texts of the off-board tuning tool: the tool's table of 1,476 texts (four
// language blocks of 94 error texts, 48 confirmation texts and 227
// captions), the axis selection dialog's 64 and the monitoring-mode
// dialog's 32, each built into the program from a reviewed text file
// (texts/*.txt).
#include <QString>

namespace tavi {

constexpr int kQntRavErrText = 94;
constexpr int kQntRavConfText = 48;
constexpr int kQntRavCaption = 227;
constexpr int kQntRavToolText = 4 * (kQntRavErrText + kQntRavConfText + kQntRavCaption);  // 1,476

// Language block of a language code: 0 Japanese, 3 Chinese, 4 German,
// any other value 1 English.
int RavLangBlock(int codeLang);

// Selects the blocks in use (the tuning window's constructor does so with
// its language code; the main window passes 0). Process-wide.
void SetRavLang(int codeLang);
int RavLang();  // the language code last selected (0 at start)

// Error text n (0..93), confirmation text n (0..47) and caption n (0..226)
// of the selected block, or of the given block. A text the selected
// Chinese or German block does not have yet is the English one; an
// unlisted text shows "[#n]".
QString RavErrText(int n);
QString RavConfText(int n);
QString RavCaption(int n);
QString RavErrTextOf(int block, int n);
QString RavCaptionOf(int block, int n);
// Index of text n of a kind (0 errors, 1 confirmations, 2 captions) of a
// block in the whole table.
int RavToolTextIndex(int block, int kind, int n);

// Axis selection dialog: caption n (0..9) and motor-category name n (0..5)
// of language block lang (the dialog uses 0).
QString SlctAxisText(int lang, int n);
QString SlctAxisCategoryName(int lang, int n);
// Monitoring-mode dialog: text n (0..7) of language block lang.
QString SlctModeMonitText(int lang, int n);

}  // namespace tavi
