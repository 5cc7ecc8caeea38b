/*
 * Ties the names of actions, menus and tool buttons to message numbers, help contexts and font
 * sizes, and adds small helpers that make widgets and read the settings. The names link the
 * tables: the action of a tool button entry is also a key in the caption table, so renaming an
 * action means changing each table that lists it. Tables and functions are inline, so the files
 * that include the header share one definition. The settings helpers read EnvSetting at each call,
 * so a changed setting counts from the next call on.
 */
#pragma once
// What the main window's files share: the captions, tool buttons, help
// contexts and font actions by name, and the small widget makers.
#include <QColor>
#include <QFrame>
#include <QString>
#include <QStyle>
#include <QToolButton>

#include <cstdint>

#include "common/EnvSetting.h"

namespace tavi::mainform {


// The window's monospace font with the Japanese half-width forms.
inline const char kFontFamily[] = "Noto Sans Mono CJK JP";

// Captions of the actions and menus by name (message numbers).
struct NameMsg {
  const char* name;
  // What the number means depends on the table: a message in kCaptions, a help context in
  // kHelpContexts, a font size in kFontActs.
  int msg;
};
// Names are unique here but messages are not: PntLoad and ParaLoad both use 9. Search by name, not
// by number.
inline const NameMsg kCaptions[] = {
    {"MenuFile", 1}, {"MenuPnt", 2}, {"MenuPara", 3}, {"MenuMoni", 4}, {"MenuSetting", 5},
    {"MenuWindow", 6}, {"MenuHelp", 7}, {"MenuPrg", 10}, {"FileNew1", 11}, {"FileOpen1", 12},
    {"FileClose1", 13}, {"FileSave1", 14}, {"FileSaveAs1", 15}, {"FileHis", 16}, {"MenuFileLoad", 9},
    {"FileLoadPnt", 2}, {"FileLoadPara", 8}, {"MenuFileBackup", 18}, {"FileBackupD", 20},
    {"FileBackupU", 21}, {"FileBackupPrint", 73}, {"FileExit1", 19}, {"PntEdit", 23}, {"PntLoad", 9},
    {"PntPrint", 22}, {"ParaEdit", 24}, {"ParaLoad", 9}, {"ParaPrint", 22}, {"MoniStat", 25},
    {"MoniComm", 26}, {"MoniDat", 27}, {"MoniErr", 28}, {"MoniVelCur", 29}, {"MoniAnalog", 30},
    {"SettingAppl", 31}, {"MenuSettingCtl", 32}, {"ReConnect", 33}, {"Discnct", 74}, {"SetNumber", 34},
    {"InitCtl", 35}, {"InitPos", 625}, {"SoftReset", 36}, {"WindowCascade1", 37},
    {"WindowTileHorizontal1", 38}, {"WindowTileVertical1", 39}, {"WindowMinimizeAll1", 41},
    {"WindowArrangeAll1", 40}, {"WindowNormalizeAll", 42}, {"WindowCloseAll", 1204},
    {"MenuWindowFont", 43}, {"SetFontLargest", 44}, {"SetFontLarger", 45}, {"SetFontMedium", 46},
    {"SetFontSmaller", 47}, {"SetFontSmallest", 48}, {"DispTreeView", 49}, {"HelpHelp", 7},
    {"HelpAbout1", 51}, {"MenuParaTool", 1051}, {"ParaRavEriZevi", 1052}, {"ParaFrana", 1058},
    {"MoniSrvBuf", 1000}, {"SetRtc", 1001}, {"ClbLoadCell", 1055}, {"FileBackupOpenPara", 55},
    {"FileBackupOpenPnt", 54}, {"FileBackupAllD", 967}, {"FileBackupAllU", 970}, {"MoniMainte", 1142},
    {"ChangeAct", 1143}, {"ParaSaveShipArea", 834}, {"ReplaceFAN", 1141}, {"ClrPairingID", 1240},
    {"InitPrgrm", 1543}, {"InvldLC", 1512}, {"PrgEdit", 24}, {"PrgMonit", 1537},
    {"FileBackupOpenPrg", 1536}, {"FileLoadPrg", 10}, {"MoniGw", 1550}, {"ParaIoCstm", 1560},
    {"MonitFb", 1570}, {"MenuEdtNameAxis", 1254}, {"MenuEdtPrgrmTbl", 1538}, {"MenuEdtPrgrm", 1536},
    {"MenuEdtCmnt", 1539}, {"MenuCopyPrgrm", 1540}, {"MenuDelPrgrm", 1541}, {"MenuInspct", 550},
    {"InspctCtl", 551}, {"SrchDatInspctCtl", 552}, {"BackupInspct", 768}, {"WrtParaInspct", 717},
    {"CreateFolder", 772}, {"MakeShipPara", 782}, {"EditInfoProduct", 881}, {"SetIO", 974},
    {"DovaIoDsp", 942}, {"ParaCf01CnvParaTool", 1229},
};

// Tool buttons: name, action, hint message (0: the action's caption).
struct ToolDef {
  // Null in the entries that stand between groups of buttons, so a loop over the table must test
  // it before using name or action.
  const char* name;
  const char* action;
  // Independent of the caption: tbConnect has hint 59, while its action ReConnect has caption 33.
  int hint;
};
inline const ToolDef kTools[] = {
    {"tbNew", "FileNew1", 52},       {"tbOpen", "FileOpen1", 53},    {nullptr, nullptr, 0},
    {"ToolButton2", "InspctCtl", 617}, {"tbPnt", "PntEdit", 54},     {"tbPrg", "PrgEdit", 1515},
    {"tbPara", "ParaEdit", 55},      {"tbMoni", "MoniStat", 56},     {"tbPrgMoni", "PrgMonit", 1516},
    {"tbErr", "MoniErr", 57},        {"tbVelCur", "MoniVelCur", 58}, {nullptr, nullptr, 0},
    {"tbConnect", "ReConnect", 59},  {"tbDiscnct", "Discnct", 74},   {nullptr, nullptr, 0},
    {"tbBackupD", "FileBackupD", 61}, {"tbBackupU", "FileBackupU", 62}, {nullptr, nullptr, 0},
    {"tbCascade", "WindowCascade1", 63}, {"tbTileH", "WindowTileHorizontal1", 64},
    {"tbTileV", "WindowTileVertical1", 65},
};

// Help context numbers of the menus and the window.
inline const NameMsg kHelpContexts[] = {
    {"MenuFile", 105}, {"MenuPnt", 106}, {"MenuPara", 107}, {"MenuMoni", 108},
    {"MenuSetting", 109}, {"MenuWindow", 110}, {"MenuHelp", 111},
};
// Lies outside the range 105 to 111 that the menus use.
inline constexpr int kHelpContextWindow = 1;

// Font actions and their sizes.
inline const NameMsg kFontActs[] = {
    {"SetFontLargest", 16}, {"SetFontLarger", 14}, {"SetFontMedium", 12},
    {"SetFontSmaller", 10}, {"SetFontSmallest", 8},
};

// The parent owns the button and must not be null, because its style supplies the icon. The name
// is read as Latin-1.
inline QToolButton* NewSpeedButton(const char* name, QWidget* parent, QStyle::StandardPixmap pix) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setIcon(parent->style()->standardIcon(pix));
  // An icon of 12 in a button of 16 leaves 2 pixels on each side.
  b->setIconSize(QSize(12, 12));
  b->setFixedSize(16, 16);
  return b;
}

// The parent owns the panel; with a null parent the caller has to free it.
inline QFrame* NewPanel(const char* name, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  return f;
}

// Limits the setting to -1 to 15: 20 gives 15 and -3 gives -1. The result is a last index, not a
// count, so a loop from 0 up to and including it runs sixteen times for 15 and not at all for -1.
inline int AxisMax() {
  const int a = EnvSetting.Axis;
  return a < 0 ? -1 : (a > 15 ? 15 : a);
}

// True when at least one bit of the mask is set, so a mask of several bits does not test that all
// are set. A mask of 0 gives false.
inline bool Flg0Bit(uint32_t mask) { return (uint32_t(EnvSetting.Flg0) & mask) != 0; }


}  // namespace tavi::mainform
