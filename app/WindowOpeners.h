#pragma once
// One place where every window and choice dialog that the main window's
// actions open is created: a factory per window kind, registered by the
// layer that owns the window. A kind without a factory shows one message
// that the window is not available in this version and reports failure.
//
// Windows of one axis stay one per kind and axis: opening a kind for an
// axis whose window is open (AxisWins()) brings that window to the front
// instead of calling the factory. The factories' windows enter themselves
// into AxisWins() (RegisterAxisWindow) as every axis window does.
//
// Below the registry: the window-opening operations of the main window
// (position and parameter editors, status monitor, alarm list,
// velocity/current monitor...) with their axis choice and password rule.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/AxisWindows.h"

namespace tavi {

enum class WinKind {
  EditPnt,          // position editor (online per axis, or offline)
  EditPntDova,      // small-controller position editor
  EditPntQV,        // simple position screen
  EditPara,         // parameter editor, ASCII protocol (online, or offline from a file)
  EditParaModbus,   // parameter editor, Modbus (online, or offline: path given)
  MonitAxis,        // status monitor
  Error,            // alarm list
  MonitVelCur,      // velocity and current monitor
  MonitAD,          // analog monitor (one in all)
  InfoReg,          // register monitor (modal)
  Direct,           // raw-command window (modal)
  Init,             // initialisation dialog, ASCII protocol (modal)
  InitPara,         // initialisation dialog, Modbus (modal)
  MonitSrvBuf,      // servo monitor (offline: a recording file)
  DspMonitSrvPrs,   // press monitor data window (offline: a recording file)
  PrgrmTblSrvPrss,  // press program table
  ProgramSrvPrss,   // press program editor
  EditPrgTreeView,  // comment, copy or delete of one press program (modal; value: operation 0..2)
  // Choice dialogs (modal): rc 0 OK, 2 Cancel; value in and out.
  SlctPosFrmt,      // format of a new position table (value: FrmtPos)
  PIOSlct,          // PIO pattern of a new small-controller table (model: row; value: pattern)
  SlctNoPrgrm,      // program of a press program file (count; value: program, -1 all)
  SelectPara,       // parameter kind (value: 0 user, 1 system)
};
constexpr int kQntWinKind = int(WinKind::SelectPara) + 1;

// What a factory is asked to create. Fields a kind does not use are left
// at their defaults.
struct WinOpenArgs {
  WinKind kind = WinKind::EditPnt;
  QWidget* owner = nullptr;  // owner of the window or dialog
  int axis = -1;             // axis 0..15; -1 none (offline); -100 - n: new small-controller table of PIO pattern n
  int online = 0;            // 1: works on the connected axis
  int32_t model = 0;         // model argument: row << 16 | column flag (position editors), row (PIOSlct)
  int modePara = 0;          // parameter kind 0 user, 1 system
  int program = -1;          // press program, -1 all
  int count = 0;             // programs in the file (SlctNoPrgrm)
  int value = 0;             // in-value of a choice dialog
  QString path;              // file to read; empty: none
  int colSet = 0;            // column argument of the position file reader
  QString caption;           // window caption; empty: the window's own
};

// rc: windows 0 shown (and the file read); a positive reader error code
// that has not been shown yet; below 0 a failure already reported (or
// nothing to report). A window whose file could not be read is closed
// before the factory returns. Dialogs: 0 OK, 2 Cancel, -1 not shown.
struct WinOpenResult {
  int rc = -1;
  int value = 0;                       // out-value of a choice dialog
  bool noFactory = false;              // the kind has no factory (the message has been shown)
  QPointer<QWidget> window;            // the window, null when none is open
  std::function<void()> pressSaveCtl;  // clicks the window's transfer-to-controller button
};

using WinFactory = std::function<WinOpenResult(const WinOpenArgs&)>;

// The text of the one message for a window without a factory.
QString WinNotAvailableText();
// Shows it (information box).
void ShowWinNotAvailable();

// The per-axis registry kind of a window kind opened online for an axis.
std::optional<AxisWinKind> AxisKindOf(WinKind kind);

class WindowOpeners {
 public:
  // Sets (or with an empty factory removes) the factory of a kind.
  void Register(WinKind kind, WinFactory factory);
  bool Has(WinKind kind) const;
  void Clear();

  // Raises an open window of the same kind and axis (online axis windows)
  // or the one window of a single kind; true when one was open.
  bool RaiseOpen(const WinOpenArgs& args) const;
  // Raises the open window, or calls the factory. Without a factory: the
  // not-available message and rc -1. A factory that throws gives rc -1.
  WinOpenResult Open(const WinOpenArgs& args);

 private:
  WinFactory factories_[kQntWinKind];
  QPointer<QWidget> single_[kQntWinKind];
};

// The program's one registry.
WindowOpeners& Openers();

// Runs a choice dialog through the registry with its in-value (and the
// model row or program count it needs): rc 0 OK with the choice in value.
WinOpenResult RunChoice(QWidget* owner, WinKind kind, int value, int32_t model = 0, int count = 0);

// ---- Window-opening operations ----------------------------------------------

// What the operations need of the main window. The defaults do what the
// program does without that part (noted per method).
class IWindowHost {
 public:
  virtual ~IWindowHost() = default;
  // Owner of dialogs and windows.
  virtual QWidget* DlgOwner() = 0;
  // At least one child window is open.
  virtual bool AnyChildOpen() const = 0;
  // The parameter kind handed to new parameter editors (0 user, 1 system).
  virtual uint8_t GetModePara() const = 0;
  virtual void SetModePara(uint8_t kind) = 0;

  // The axis choice of a selection type: SelectAxes (information 1211 when
  // no axis is offered, a single offered axis without asking, else the
  // dialog). Mask of the chosen axes, 0 for none.
  virtual int32_t SelectAxes(int type);
  // The password dialog for a user password (PassKind); true on the right
  // entry. Default: AskUserPassword.
  virtual bool AskPassword(int kind);
  // The I/O-setting check of a small-controller axis before its Modbus
  // parameter editor or status monitor opens: false when the window must
  // not open now (refused, or deferred until the controller's data are
  // reloaded). Default: true.
  enum class Deferred { ParaModbus, MonitAxis };
  virtual bool OpenNowAfterIoCheck(int axis, Deferred which);
  // Under Modbus, before a position editor opens: true when the tuning tool
  // is offered and the axis's settings block it (message 1981 follows).
  // Default: false.
  virtual bool IsTuneBlockedNotice(int axis);
  // The small-controller position editor action. Default: the
  // not-available message.
  virtual void ShowEditPntDova(int axis);
};

// The parameter kind before a parameter editor opens: in maker mode the
// choice dialog (0 on OK, -1 otherwise); outside it user parameters and 0.
int ChkModePara(IWindowHost& host);

// Axis 0..15, or -1 to let the user choose.
void ShowEditPnt(IWindowHost& host, int axis);
// The small-controller position editor of the chosen axes: one that is
// open comes to the front; otherwise the axis's information regions are
// read again and `defer` hands the axis to the main window's poll, which
// opens the editor once they have arrived (after the controller's write
// password, when it has one). An axis of another model gets the standard
// editor.
void ShowEditPntDova(IWindowHost& host, int axis, const std::function<void(int axis)>& defer);
void ShowEditPara(IWindowHost& host, int axis);
void ShowMonitAxis(IWindowHost& host, int axis);
void ShowErrorList(IWindowHost& host, int axis);
void ShowMonitVelCur(IWindowHost& host, int axis);

// Action handlers.
void PntEditExecute(IWindowHost& host);  // small-controller editor or ShowEditPnt(-1)
void ParaEditExecute(IWindowHost& host);
void MoniStatExecute(IWindowHost& host);
void MoniErrExecute(IWindowHost& host);
void MoniVelCurExecute(IWindowHost& host);
void MoniAnalogExecute(IWindowHost& host);
void MoniDatExecute(IWindowHost& host);
void InitCtlExecute(IWindowHost& host);

}  // namespace tavi
