#pragma once
// The windows opened for one axis (editors, monitors, lists), kept so that
// at most one window of a kind is open per axis and so that every window of
// an axis can be closed before the axis is connected again or restarted.
// A window adds itself when it opens and is removed when it is destroyed.
#include <cstdint>
#include <functional>
#include <vector>

namespace tavi {

// Kinds in the order in which an axis's windows are closed.
enum class AxisWinKind {
  EditPnt,            // position editor
  EditPntDova,        // small-controller position editor
  EditPntQV,          // simple position screen
  CalcCycleTimeWave,  // cycle-time charts (index 0 and 1)
  SrvPrssCtrl,        // press run window
  PrgrmTblSrvPrss,    // press program table
  ProgramSrvPrss,     // single press program editor (index = program)
  EditPara,           // parameter editor, ASCII protocol
  EditParaModbus,     // parameter editor, Modbus
  MonitAxis,          // status monitor
  MonitVelCur,        // velocity and current monitor
  Error,              // alarm list
  SetIO,              // I/O settings dialog (one in all; axis -1)
  MonitSrvBuf,        // servo monitor (one in all; axis -1)
  MainteInfo,         // maintenance information
  MonitFb,            // field-bus monitor
};

struct AxisWinOps {
  // Closes the window unless it holds unsent data or runs a transfer;
  // true when it closed.
  std::function<bool()> closeUnlessBusy;
  // Closes it without asking.
  std::function<void()> close;
  // Brings it to the front.
  std::function<void()> show;
};

class AxisWindows {
 public:
  // Adds a window; returns its id. axis -1 for the single windows; index
  // tells windows of one kind and axis apart (program number, chart).
  int Add(AxisWinKind kind, int axis, int index, AxisWinOps ops);
  void Remove(int id);
  bool IsOpen(AxisWinKind kind, int axis, int index = -1) const;
  bool AnyOpen(AxisWinKind kind) const;
  // Ids of the windows of a kind and axis (any index), by index.
  std::vector<int> Find(AxisWinKind kind, int axis) const;
  const AxisWinOps* Ops(int id) const;
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    int id;
    AxisWinKind kind;
    int axis;
    int index;
    AxisWinOps ops;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

// The program's one registry.
AxisWindows& AxisWins();

// What closing an axis's windows needs from the other layers.
struct CloseFormAxisEnv {
  std::function<bool(int axis)> isPcMotionActive;  // a PC-side motion of the axis runs
  std::function<uint32_t()> srvBufAxisMask;        // axes the servo monitor samples
  // The message box of two messages with an axis and a position.
  std::function<int(int n, int m, int axis, int pnt, unsigned flags)> msgBoxAxisPnt;
};

// Closes the position windows of the axis (the editors of the three kinds).
// Refuses (-1) while one is open and a PC motion of the axis runs, or when
// one will not close (it is brought to the front with its message).
int CloseFormAxisPnt(int axis, AxisWindows& wins, const CloseFormAxisEnv& env);

// Closes every window of the axis. Refuses (-1) while a position editor of
// the axis is open and a PC motion of the axis runs, or when an editor or
// the press run window will not close; the refusing window is brought to
// the front with its message. Windows closed before a refusal stay closed.
int CloseFormAxis(int axis, AxisWindows& wins, const CloseFormAxisEnv& env);

}  // namespace tavi
