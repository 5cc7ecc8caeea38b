#pragma once
// The main window's backup actions: the complete data of one controller
// saved into a backup file and a backup file written back into one
// controller, and the same for every chosen axis at once through one folder
// that holds a file "AxisNN<backup extension>" per axis.
//
// The transfers run inside the modal backup window (TBackupForm) and the
// restarts inside the restart dialog (TSoftRstForm); what belongs to the
// main window (its dialogs, its window registry, its restart of one
// controller, the folder it remembers) comes through IBackupHost. Which
// file fits which controller, the substitute files of the batch restore and
// the restart and servo-off plan after it are plain functions below.
//
//   struct Host : IBackupHost { ... forwards to TMainForm ... } host;
//   connect(Act("FileBackupD"), &QAction::triggered, [&] { FileBackupDExecute(host); });
#include <QString>

#include <cstdint>
#include <functional>

#include "data/AxisData.h"
#include "parameter/SoftRstSeq.h"

class QWidget;

namespace tavi {

class TBackupForm;

// ---- What the actions need of the main window --------------------------------------------

class IBackupHost {
 public:
  virtual ~IBackupHost() = default;

  // Owner of the dialogs the actions open.
  virtual QWidget* Owner() = 0;
  // Closes every window of the axis before its restart; -1 when one of them
  // refuses.
  virtual int CloseFormAxis(int axis) = 0;
  // Restarts one controller with the main window's checks and its restart
  // dialog: 0 the dialog ran, -1 refused. The single-axis restore does not
  // look at the result.
  virtual int SoftRstCntlr(int axis) = 0;
  // The folder the file dialogs start in; the actions store the folder of a
  // file saved or restored, with its trailing separator.
  virtual QString GetFolderDat() = 0;
  virtual void SetFolderDat(const QString& folder) = 0;
  // The shared file dialogs (save 0 the open dialog, 1 the save dialog): a
  // text "0" leaves a setting (the default extension is cleared), an index
  // below 0 leaves the filter index. ExecFileDlg: 0 and the chosen path, or
  // -1 when cancelled.
  virtual void PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter,
                           int filterIndex, const QString& fileName) = 0;
  virtual int ExecFileDlg(int save, QString* path) = 0;

  // The folder browser: the chosen folder, or empty when cancelled.
  // Default: SlctFolderDlg of common/Layout.h with Owner().
  virtual QString SlctFolderDlg(const QString& startFolder, bool save);
  // First axis 0..highest with a PC-side motion, -1 none. Default: the data
  // store's FindAxisPcMotion.
  virtual int FindAxisPcMotion();
  // A position or press-program editor, resp. a parameter editor, is open
  // for the axis. Default: the data store's window flags.
  virtual bool IsPntEditOpen(int axis);
  virtual bool IsParaEditOpen(int axis);
  // What the restart dialog needs of the main window (its gauge).
  // Default: nothing.
  virtual SSoftRstEnv SoftRstEnv();
  // Called with every backup window before it is shown. Default: nothing.
  virtual void PrepBackupForm(TBackupForm* form);
};

// ---- The six actions --------------------------------------------------------------------------

// Reads one chosen axis and saves it into a backup file.
void FileBackupDExecute(IBackupHost& host);
// Writes a chosen backup file into one chosen axis and offers its restart.
void FileBackupUExecute(IBackupHost& host);
// Writes a backup of a small multi-axis position controller (model rows 19,
// 20, 25, 26) into a multi-axis register controller (rows 29, 30, 31),
// resetting the controller first; ask 1 asks before writing. 0 written,
// -1 not (refusals are reported, a decline is not).
int WrtBkupFromDova(IBackupHost& host, const QString& path, int axis, int ask);
// Writes a backup of model row 43 into row 52 or the reverse. As above.
int WrtBkupPartnerModel(IBackupHost& host, const QString& path, int axis, int ask);
// Reads every chosen axis and saves one file per axis into a chosen folder.
void FileBackupAllDExecute(IBackupHost& host);
// Writes the files of a chosen folder into the chosen axes, then restarts
// them on request.
void FileBackupAllUExecute(IBackupHost& host);

// The working record of one run of a batch action (bit n = axis n).
struct TMltBackUp {
  uint32_t SlctMask = 0;   // axes to work on (the user's choice)
  uint32_t CnctMask = 0;   // connected axes 0..highest
  uint32_t EnbMask = 0;    // axes that may be chosen
  uint32_t FileMask = 0;   // restore: connected axes with a backup file
  uint32_t DoneMask = 0;   // axes whose transfer and file step succeeded
  uint32_t NoRstMask = 0;  // restore: axes restored but not restarted
  QString FilePath;        // file of the axis in work
  QString FolderPath;      // the chosen folder
  uint8_t YesToAll = 0;    // Yes to all (overwrite or servo-off question)
  uint8_t NoToAll = 0;     // No to all
};

// ---- Which backup file fits which controller ----------------------------------------------

enum BkupRestoreKind : int {
  kBkupRstRefuse = 0,    // refused with the file-format error
  kBkupRstOwn = 1,       // a backup of the axis's own model
  kBkupRstOldVer = 2,    // an old-protocol backup converted for a register controller
  kBkupRstFromDova = 3,  // WrtBkupFromDova
  kBkupRstPartner = 4,   // WrtBkupPartnerModel
};

// How a backup file with extension ext (".bkx02"; letter case does not
// matter) is written into an axis of model row `model` under protocol prt
// (0 ASCII, otherwise Modbus); *srcRow (when given) receives the model row
// whose backup the file is, -1 when refused. Under the ASCII protocol only
// the model's own extension is taken.
int ClassifyBkupRestore(int prt, int model, const QString& ext, int* srcRow = nullptr);


// The model row whose backup the batch restore takes for an axis that has
// no file of its own model: by model row, for model row 29 by the model
// code (high half of the controller ID). -1 when the model has none.
int BkupSubstituteRow(int model, uint16_t modelCode);

// File of an axis in a batch folder: <folder>/AxisNN<ext>.
QString BkupAxisFilePath(const QString& folder, int axis, const QString& ext);

struct SBkupAxisFile {
  bool Found = false;
  bool Substitute = false;  // the file is the substitute model's
  QString Path;
};
// The backup file of an axis in a batch folder: its own model's, else the
// substitute model's. Only files count, not directories of that name.
SBkupAxisFile FindBkupAxisFile(const QString& folder, int axis, int model, uint16_t modelCode);

// ---- Restart after the batch restore ----------------------------------------------------

struct SBkupRstSets {
  uint32_t Rst = 0;   // axes to restart
  uint32_t Pair = 0;  // of them, axes of two-axis controllers
  uint32_t Sngl = 0;  // of them, single-axis controllers
};

// The restored axes that are restarted by command (model rows 3 and above),
// split by the multi-axis column of the model table.
SBkupRstSets MakeBkupRstSets(uint32_t doneMask, const int32_t (&model)[kQntAxis]);

// What the servo-off step asks of the controllers and the user.
struct SBkupServoOffOps {
  std::function<bool(int axis)> cnct;
  std::function<bool(int axis)> busy;           // a transfer runs on the axis
  std::function<int(int axis)> closeFormAxis;   // -1 refused
  std::function<bool(int axis)> servoOn;
  std::function<void()> showBusy;               // box 215
  // The servo-off question: one axis (b < 0) or the two axes a < b of one
  // controller; answers kIdYes, kIdNo, kIdNoToAll, kIdYesToAll.
  std::function<int(int a, int b)> ask;
  std::function<int(int axis)> sendServoOff;      // 0 queued
  std::function<int(int axis)> sendPairServoOff;  // 0 queued (both servos of the board)
};

// Switches the servos of the restart sets off before the restart: drops
// the axes that are off line, busy (box 215) or whose windows will not
// close, asks before switching a servo off that is on (once per axis, or
// per board when two-axis controllers are restarted), and drops what the
// user declines. A dropped axis leaves the restart set and its pair or
// single set. An axis whose servo-off cannot be queued is dropped too.
void PlanBkupServoOff(SBkupRstSets* sets, const SBkupServoOffOps& ops, uint8_t* yesToAll, uint8_t* noToAll);

// "軸No.:" followed by "[n] " for every axis of the mask, in ascending order.
QString BkupAxisListText(uint32_t mask);

// The question before a backup that lacks `missing` of the controller's
// registers (or values) is written: Yes writes what the file holds.
QString BkupMissingRegsText(int32_t missing);

}  // namespace tavi
