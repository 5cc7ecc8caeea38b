/*
 * Sends requests for windows through one registry and holds the operations behind the main
 * window's actions. An axis operation turns its argument into a bit mask and walks it in ascending
 * order. The editors and the status monitor first try to raise an open window, then apply their
 * checks, and Open runs the registered factory last. A failed check either skips one axis or ends
 * the walk, and a missing factory ends it, so each callback's return value decides whether later
 * axes are reached.
 */
#include "app/WindowOpeners.h"

#include <algorithm>

#include "app/ActionRules.h"
#include "common/EnvSetting.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "common/PasswordDlg.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"

namespace tavi {

namespace {

// Small-controller rows whose windows open without the I/O-setting check.
constexpr int kRowsNoIoCheck[] = {38, 39};

bool IsSingleKind(WinKind kind) { return kind == WinKind::MonitAD; }

// The clamp keeps loops from 0 to this value inside the axis range; at -1 they do not run at all.
int AxisMaxNow() { return std::clamp(int(EnvSetting.Axis), -1, kQntAxis - 1); }

bool Modbus() { return EnvSetting.Prt == 1; }

// The axes an operation works on: the given axis, or the user's choice.
int32_t ChooseAxes(IWindowHost& host, int type, int axis) {
  // Axis 3 gives mask 8, and an axis past the last gives 0, so nothing opens; a negative axis
  // leaves the choice to the host.
  if (axis >= 0) return axis < kQntAxis ? int32_t(1) << axis : 0;
  return host.SelectAxes(type);
}

// Calls fn for the axes of the mask in ascending order while it returns true.
template <class Fn>
void ForEachAxis(int32_t mask, Fn&& fn) {
  // Mask 0x0A calls fn for axis 1 and then axis 3; if the first call returns false, axis 3 is left
  // alone.
  for (int axis = 0; axis < kQntAxis; ++axis)
    if ((uint32_t(mask) >> axis & 1u) && !fn(axis)) return;
}

WinOpenArgs OnlineArgs(IWindowHost& host, WinKind kind, int axis) {
  WinOpenArgs a;
  a.kind = kind;
  a.owner = host.DlgOwner();
  a.axis = axis;
  a.online = 1;
  return a;
}

// The password before the first editor of a kind: asked only while no
// editor of that kind is open on axes 0..highest axis and the password is
// not the default (and never in maker mode); at most once per operation.
class PasswordGate {
 public:
  PasswordGate(IWindowHost& host, int passKind, AxisWinKind editorKind)
      : host_(host), passKind_(passKind), editorKind_(editorKind) {}

  // False when the entry was wrong or cancelled: the operation ends.
  bool Pass() {
    // Only a correct entry is remembered here. The other ways through, an open editor or no
    // password to ask, are tested again for each axis.
    if (passed_) return true;
    for (int axis = 0; axis <= AxisMaxNow(); ++axis)
      if (AxisWins().IsOpen(editorKind_, axis)) return true;
    if (!PasswordToAsk(passKind_).Ask) return true;
    if (!host_.AskPassword(passKind_)) return false;
    passed_ = true;
    return true;
  }

 private:
  IWindowHost& host_;
  int passKind_;
  AxisWinKind editorKind_;
  bool passed_ = false;
};

// A small-controller axis whose window needs the I/O-setting check first.
bool NeedsIoCheck(int axis) {
  const int row = GetAxisModel(axis);
  // A row without a model entry yields null and needs no check, so m is tested before its family
  // is read.
  const SCntlrModel* m = CntlrModelRow(row);
  return m && m->Family == kFamilySmall && std::find(std::begin(kRowsNoIoCheck), std::end(kRowsNoIoCheck), row) ==
                                               std::end(kRowsNoIoCheck);
}

// Opens a simple per-axis window for each chosen axis; false ends early.
void ShowAxisWindows(IWindowHost& host, int type, WinKind kind, int axis) {
  ForEachAxis(ChooseAxes(host, type, axis), [&](int a) {
    // Only a missing factory ends the walk, which keeps the not-available message from repeating
    // for each remaining axis; any other failure moves on to the next one.
    return !Openers().Open(OnlineArgs(host, kind, a)).noFactory;
  });
}

}  // namespace

// ---- Registry ------------------------------------------------------------------------

QString WinNotAvailableText() { return QStringLiteral("この画面は、このﾊﾞｰｼﾞｮﾝではまだ使用できません。"); }

void ShowWinNotAvailable() { ShowMsgBox(WinNotAvailableText(), kMbIconInformation); }

// A kind that is missing here and is not a single kind is never raised by RaiseOpen, so every Open
// of it calls the factory. A new per-axis kind needs a case here to stay one window per axis.
std::optional<AxisWinKind> AxisKindOf(WinKind kind) {
  switch (kind) {
    case WinKind::EditPnt: return AxisWinKind::EditPnt;
    case WinKind::EditPntDova: return AxisWinKind::EditPntDova;
    case WinKind::EditPntQV: return AxisWinKind::EditPntQV;
    case WinKind::EditPara: return AxisWinKind::EditPara;
    case WinKind::EditParaModbus: return AxisWinKind::EditParaModbus;
    case WinKind::MonitAxis: return AxisWinKind::MonitAxis;
    case WinKind::Error: return AxisWinKind::Error;
    case WinKind::MonitVelCur: return AxisWinKind::MonitVelCur;
    case WinKind::PrgrmTblSrvPrss: return AxisWinKind::PrgrmTblSrvPrss;
    default: return std::nullopt;
  }
}

// The enum value is the array index, so SelectPara must remain the last enumerator for kQntWinKind
// to cover every kind.
void WindowOpeners::Register(WinKind kind, WinFactory factory) { factories_[int(kind)] = std::move(factory); }

bool WindowOpeners::Has(WinKind kind) const { return bool(factories_[int(kind)]); }

void WindowOpeners::Clear() {
  for (WinFactory& f : factories_) f = nullptr;
  for (QPointer<QWidget>& w : single_) w.clear();
}

bool WindowOpeners::RaiseOpen(const WinOpenArgs& args) const {
  if (IsSingleKind(args.kind)) {
    // The QPointer turns null when its window is destroyed, so a closed and deleted window counts
    // as not open.
    QWidget* w = single_[int(args.kind)];
    if (!w) return false;
    RaiseFrameOf(w);
    return true;
  }
  const std::optional<AxisWinKind> k = AxisKindOf(args.kind);
  // Offline requests stop here even for a mapped kind, so a window for a file is created anew and
  // never mistaken for the online one.
  if (!k || !args.online || args.axis < 0 || args.axis >= kQntAxis) return false;
  const std::vector<int> ids = AxisWins().Find(*k, args.axis);
  if (ids.empty()) return false;
  // True is returned even when the window has no show operation, because a false would make Open
  // create a second window for the axis.
  if (const AxisWinOps* ops = AxisWins().Ops(ids.front()); ops && ops->show) ops->show();
  return true;
}

WinOpenResult WindowOpeners::Open(const WinOpenArgs& args) {
  WinOpenResult res;
  // A raised window gives rc 0 but leaves window and pressSaveCtl empty, so a caller that uses
  // them must allow for null.
  if (RaiseOpen(args)) {
    res.rc = 0;
    return res;
  }
  // A copy: a factory may register factories while it runs.
  const WinFactory factory = factories_[int(args.kind)];
  if (!factory) {
    ShowWinNotAvailable();
    res.noFactory = true;
    return res;
  }
  // An exception becomes the default result with rc -1. noFactory stays false there, so a walk
  // over several axes goes on after it.
  try {
    res = factory(args);
  } catch (...) {
    return WinOpenResult{};
  }
  if (IsSingleKind(args.kind) && res.window) single_[int(args.kind)] = res.window;
  return res;
}

WindowOpeners& Openers() {
  static WindowOpeners openers;
  return openers;
}

WinOpenResult RunChoice(QWidget* owner, WinKind kind, int value, int32_t model, int count) {
  WinOpenArgs a;
  a.kind = kind;
  a.owner = owner;
  a.value = value;
  a.model = model;
  a.count = count;
  return Openers().Open(a);
}

// ---- Host defaults ---------------------------------------------------------------------

int32_t IWindowHost::SelectAxes(int type) { return tavi::SelectAxes(DlgOwner(), type); }

bool IWindowHost::AskPassword(int kind) { return AskPasswordFor(DlgOwner(), kind); }

bool IWindowHost::OpenNowAfterIoCheck(int, Deferred) { return true; }

bool IWindowHost::IsTuneBlockedNotice(int) { return false; }

void IWindowHost::ShowEditPntDova(int) { ShowWinNotAvailable(); }

// ---- Operations --------------------------------------------------------------------------

int ChkModePara(IWindowHost& host) {
  // Outside maker mode the kind is reset to user, so a system choice made earlier does not carry
  // over to the next editor.
  if (!EnvSetting.ModeMaker) {
    host.SetModePara(0);
    return 0;
  }
  const WinOpenResult r = RunChoice(host.DlgOwner(), WinKind::SelectPara, host.GetModePara());
  // The dialog hands its choice back on every close.
  if (r.rc >= 0) host.SetModePara(r.value != 0 ? 1 : 0);
  // Cancel gives rc 2: the value has been stored above, yet -1 is returned and the caller opens
  // nothing.
  return r.rc == 0 ? 0 : -1;
}

void ShowEditPnt(IWindowHost& host, int axis) {
  // Two gates, because each looks for open editors of its own kind. A choice that mixes both kinds
  // can therefore ask for the password twice.
  PasswordGate qvGate(host, kPassPos, AxisWinKind::EditPntQV);
  PasswordGate pntGate(host, kPassPos, AxisWinKind::EditPnt);
  ForEachAxis(ChooseAxes(host, kSlctEditPnt, axis), [&](int a) {
    const int row = GetAxisModel(a);
    const SCntlrModel* m = CntlrModelRow(row);
    if (!m) return true;
    const bool qv = m->Family == kFamilyQv;
    WinOpenArgs args = OnlineArgs(host, qv ? WinKind::EditPntQV : WinKind::EditPnt, a);
    if (!Openers().RaiseOpen(args)) {
      // A wrong or cancelled password ends the whole walk, while an axis that is not connected is
      // only skipped.
      if (!(qv ? qvGate : pntGate).Pass()) return false;
      if (!IsAxisCnct(a)) return true;
      int colSet = 1;
      if (!qv) {
        SRegMapArea def{};
        // Outside the QV family the flag is 1 only under Modbus, with a readable area definition
        // whose Format exceeds 0xFF: 0x100 gives 1, 0xFF gives 0. A QV axis keeps the 1 set above.
        colSet = Modbus() && GetAreaDef(a, kAreaPnt, &def) == 0 && def.Format > 0xFF ? 1 : 0;
        if (Modbus() && host.IsTuneBlockedNotice(a)) ShowMsgBox(MsgText(1981), 0);
      }
      // Row 38 with column flag 1 packs to 0x00260001.
      args.model = int32_t(uint32_t(row) << 16 | uint32_t(colSet));
      if (Openers().Open(args).noFactory) return false;
    }
    return true;
  });
}

void ShowEditPntDova(IWindowHost& host, int axis, const std::function<void(int)>& defer) {
  ForEachAxis(ChooseAxes(host, kSlctEditPnt, axis), [&](int a) {
    const SCntlrModel* m = CntlrModelRow(GetAxisModel(a));
    if (!m || m->Family != kFamilySmall) {
      // The explicit axis bypasses a second axis choice. Each call builds new gates, so a password
      // passed for one such axis is not remembered for the next.
      ShowEditPnt(host, a);
      return true;
    }
    WinOpenArgs args = OnlineArgs(host, WinKind::EditPntDova, a);
    if (Openers().RaiseOpen(args) || !IsAxisCnct(a)) return true;
    // Tested before the axis is handed on, because defer returns nothing and could not report a
    // missing factory to this walk.
    if (!Openers().Has(WinKind::EditPntDova)) {
      ShowWinNotAvailable();
      return false;
    }
    defer(a);
    return true;
  });
}

void ShowEditPara(IWindowHost& host, int axis) {
  // The parameter kind is settled once, before the axis choice, and applies to every axis of this
  // walk.
  if (ChkModePara(host) != 0) return;
  const bool modbus = Modbus();
  const WinKind kind = modbus ? WinKind::EditParaModbus : WinKind::EditPara;
  // The dereference relies on AxisKindOf mapping both parameter editor kinds.
  PasswordGate gate(host, kPassSys, *AxisKindOf(kind));
  ForEachAxis(ChooseAxes(host, kSlctEditPara, axis), [&](int a) {
    WinOpenArgs args = OnlineArgs(host, kind, a);
    args.modePara = host.GetModePara();
    if (Openers().RaiseOpen(args)) return true;
    // When the host holds the window back, the walk continues with the next axis and no password
    // is asked for this one.
    if (modbus && NeedsIoCheck(a) && !host.OpenNowAfterIoCheck(a, IWindowHost::Deferred::ParaModbus)) return true;
    if (!gate.Pass()) return false;
    if (!IsAxisCnct(a)) return true;
    return !Openers().Open(args).noFactory;
  });
}

void ShowMonitAxis(IWindowHost& host, int axis) {
  ForEachAxis(ChooseAxes(host, kSlctMonitAxis, axis), [&](int a) {
    const WinOpenArgs args = OnlineArgs(host, WinKind::MonitAxis, a);
    if (Openers().RaiseOpen(args)) return true;
    // Unlike the parameter editor, this check does not depend on the protocol.
    if (NeedsIoCheck(a) && !host.OpenNowAfterIoCheck(a, IWindowHost::Deferred::MonitAxis)) return true;
    return !Openers().Open(args).noFactory;
  });
}

void ShowErrorList(IWindowHost& host, int axis) { ShowAxisWindows(host, kSlctErrorList, WinKind::Error, axis); }

void ShowMonitVelCur(IWindowHost& host, int axis) {
  ShowAxisWindows(host, kSlctMonitVelCur, WinKind::MonitVelCur, axis);
}

void PntEditExecute(IWindowHost& host) {
  if (ChoosePntEditNow() == PntEditChoice::Dova)
    host.ShowEditPntDova(-1);
  else
    ShowEditPnt(host, -1);
}

void ParaEditExecute(IWindowHost& host) { ShowEditPara(host, -1); }
void MoniStatExecute(IWindowHost& host) { ShowMonitAxis(host, -1); }
void MoniErrExecute(IWindowHost& host) { ShowErrorList(host, -1); }
void MoniVelCurExecute(IWindowHost& host) { ShowMonitVelCur(host, -1); }

void MoniAnalogExecute(IWindowHost& host) {
  WinOpenArgs a;
  a.kind = WinKind::MonitAD;
  a.owner = host.DlgOwner();
  Openers().Open(a);
}

void MoniDatExecute(IWindowHost& host) {
  // With a child window open or no axis connected, the action ends without a message.
  if (host.AnyChildOpen() || QntAxisCnct.load() < 1) return;
  WinOpenArgs a;
  a.kind = Modbus() ? WinKind::InfoReg : WinKind::Direct;
  a.owner = host.DlgOwner();
  Openers().Open(a);
}

void InitCtlExecute(IWindowHost& host) {
  WinOpenArgs a;
  a.owner = host.DlgOwner();
  if (Modbus()) {
    a.kind = WinKind::InitPara;
  } else {
    // Done before Open, since a modal dialog holds up whatever follows it until it closes.
    for (int axis = 0; axis <= AxisMaxNow(); ++axis) SetAxisDatFlg(axis, kDatFlgRawParaAll, 0);
    a.kind = WinKind::Init;
  }
  Openers().Open(a);
}

}  // namespace tavi
