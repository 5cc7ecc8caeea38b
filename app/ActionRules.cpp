/*
 * Decides which menu and toolbar actions are visible and enabled. GatherActionInputs() takes a
 * snapshot of axes, windows and settings, ComputeActionStates() turns it into states by name
 * without reading any globals, and ApplyActionStates() puts those on the real actions. Keeping the
 * rules on the snapshot lets them run without windows or a connected controller. The functions at
 * the end choose the point editor and the button in a child window that serves a forwarded
 * command.
 */
#include "app/ActionRules.h"

#include <QAction>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "app/AxisWindows.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"

namespace tavi {

namespace {

constexpr uint32_t kSup2PairingId = 1u << 19;
constexpr uint32_t kSup2LoadCell = 1u << 21;

// The result is -1 when no axis is configured, so loops running up to it do nothing.
int AxisMaxNow() { return std::clamp(int(EnvSetting.Axis), -1, kQntAxis - 1); }

int FamilyOfAxis(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row ? row->Family : -1;
}

// Writes the states in rule order; a later call for a name overwrites.
class StateSink {
 public:
  explicit StateSink(ActionStates* out) : out_(out) {}
  // Touches one property and leaves the other unset; ApplyActionStates() skips unset ones, so an
  // action given just En() keeps its visibility.
  void Vis(const char* name, bool on) { (*out_)[QString::fromLatin1(name)].visible = on; }
  void En(const char* name, bool on) { (*out_)[QString::fromLatin1(name)].enabled = on; }
  void Both(const char* name, bool vis, bool en) {
    Vis(name, vis);
    En(name, en);
  }

 private:
  ActionStates* out_;
};

}  // namespace

ActionStates ComputeActionStates(const ActionInputs& in) {
  const bool A = in.connected;
  const bool C = in.anyChild;

  // The scan for E, N and P stops at the first axis with a parameter editor.
  bool E = false, N = false, P = false;
  // Axes before the stop still count. With a press axis 0, an open editor on axis 1 and a plain
  // axis 2, E is true, N stays false, and P is true unless the gauge is visible.
  for (const ActionAxisFacts& ax : in.axes) {
    if (ax.paraEditOpen) {
      E = true;
      break;
    }
    if (ax.srvPrss)
      P = !in.gaugeVisible;
    else
      N = true;
  }
  const auto any = [&](auto pred) { return std::any_of(in.axes.begin(), in.axes.end(), pred); };
  const bool toolWindow = in.franaOpen || in.tuningOpen || in.monitSrvBufOpen;

  ActionStates out;
  StateSink s(&out);

  s.En("SetRtc", A && !C);
  s.En("ClbLoadCell", A && !C);
  s.Both("InitCtl", in.enbInitFnc, A && in.enbInitFnc && !C);
  // For other protocols InitPos and InitPrgrm get no entry, so applying the states leaves them as
  // they are.
  if (in.modbus) {
    s.Both("InitPos", in.enbInitFnc, N && in.enbInitFnc && !C);
    s.Both("InitPrgrm", in.enbInitFnc, P && in.enbInitFnc && !C);
  }
  const bool moniDatVis = in.modeMaker;
  const bool moniDatEn = moniDatVis && A && !C;
  s.Both("MoniDat", moniDatVis, moniDatEn);
  s.Both("MoniComm", moniDatVis, moniDatVis);
  s.Both("MoniAnalog", moniDatVis, moniDatEn);
  s.Both("EditInfoProduct", moniDatVis, moniDatEn && in.modbus);
  s.Both("ParaSaveShipArea", in.enbSaveShipArea, in.enbSaveShipArea && in.modbus && A && !C);

  bool pntLoad = false, pntPrint = false;
  if (C) {
    switch (in.activeKind) {
      case ChildKind::EditPnt:
      case ChildKind::EditPntDova:
        // The point windows use one flag for both loading and printing, while the QV window
        // reports printing separately. Any other active window leaves both actions off.
        pntLoad = pntPrint = in.activeCanSaveCtl;
        break;
      case ChildKind::EditPntQV:
        pntLoad = in.activeCanSaveCtl;
        pntPrint = in.activeCanPrint;
        break;
      default:
        break;
    }
  }
  s.En("PntLoad", pntLoad);
  s.En("PntPrint", pntPrint);
  const bool paraChild = C && (in.activeKind == ChildKind::EditPara || in.activeKind == ChildKind::EditParaModbus);
  s.En("ParaLoad", paraChild);
  s.En("ParaPrint", paraChild);

  s.En("SettingAppl", !C);
  // Offered while no child window is open, and once the line is lost (no
  // axis connected, and one went off line with a communication error): it
  // is brought back with the windows that outlived it open, the action's
  // own close rules then apply.
  s.En("ReConnect", !C || (!A && in.lineLost));
  s.En("WindowNormalizeAll", C);
  s.En("WindowCloseAll", C);
  s.En("MoniSrvBuf", A && !E && !in.infoRegOpen && !in.monitSrvBufOpen && !in.tuningOpen && !in.franaOpen);
  s.En("FileLoadPnt", N);
  s.En("FileLoadPrg", P);
  for (const char* n : {"FileLoadPara", "FileBackupD", "FileBackupU", "MoniStat", "MoniVelCur", "SetNumber",
                        "SoftReset", "MoniErr", "FileBackupAllD", "FileBackupAllU"})
    s.En(n, A);
  for (const char* n : {"PrgEdit", "PrgMonit", "MenuPrg"}) s.Vis(n, P);

  // One axis of another family, or with a model not in the table (family -1), is enough to disable
  // the two actions. With no axes listed this is true, but their visibility still follows A.
  const bool allSmall = !any([](const ActionAxisFacts& a) { return a.family != kFamilySmall; });
  s.Both("SetIO", A, allSmall);
  s.Both("DovaIoDsp", A, allSmall);
  s.Both("MoniMainte", A, true);
  s.Both("ChangeAct", A, A && !C);
  s.Both("Discnct", true, A);
  s.Both("ParaCf01CnvParaTool", in.cnvToolPresent, in.cnvToolPresent);
  s.Both("ReplaceFAN", A, A && !C && any([](const ActionAxisFacts& a) { return a.fanItem; }));
  s.Both("ClrPairingID", A,
         A && !C && any([](const ActionAxisFacts& a) { return a.sup2Item && (a.sup2 & kSup2PairingId); }));
  const bool lc = A && !C && any([](const ActionAxisFacts& a) { return (a.sup2 & kSup2LoadCell) != 0; });
  s.Both("InvldLC", A || lc, lc);
  const bool gw = A && in.gwWord != 0;
  s.Both("MoniGw", gw, gw);
  const bool paraEdit = A && !toolWindow;
  s.En("ParaEdit", paraEdit);
  s.En("PntEdit", A);
  // Unlike ParaEdit, these two do not ask for a connected axis; an open tool window or Modbus
  // parameter editor blocks them.
  s.En("ParaRavEriZevi", !toolWindow && !in.anyParaModbusOpen);
  s.En("ParaFrana", !toolWindow && !in.anyParaModbusOpen);
  s.Both("ParaIoCstm", true, paraEdit);
  s.En("MonitFb", A);
  return out;
}

ActionInputs GatherActionInputs(const ActionWinFacts& w) {
  ActionInputs in;
  const AxisWindows& wins = AxisWins();
  in.connected = QntAxisCnct.load() >= 1;
  in.anyChild = w.anyChild;
  for (int axis = 0; axis < kQntAxis; ++axis) {
    // These two checks come before the connection test on purpose: a lost axis is no longer
    // connected, yet its error must set lineLost for ReConnect, and its open editor still counts.
    if (wins.IsOpen(AxisWinKind::EditParaModbus, axis)) in.anyParaModbusOpen = true;
    if (IsAxisCommErr(axis)) in.lineLost = true;
    if (!IsAxisCnct(axis)) continue;
    ActionAxisFacts f;
    f.axis = axis;
    f.paraEditOpen = IsParaEditOpen(axis) != 0 || wins.IsOpen(AxisWinKind::EditPara, axis) ||
                     wins.IsOpen(AxisWinKind::EditParaModbus, axis);
    f.srvPrss = IsSrvPrssAxis(axis) != 0;
    f.family = FamilyOfAxis(axis);
    uint16_t start = 0, len16 = 0, addr = 0;
    int32_t len = 0;
    GetAreaSpan(axis, kAreaMainte, &start, &len);
    GetMapItemSpan(axis, mi::TFAN.Area, mi::TFAN.Item, 0, &addr, &len16);
    f.fanItem = start != 0 && len != 0 && addr != 0;
    // Cleared because addr still holds the TFAN address from above; left in place, it could make
    // SUP2 look present.
    addr = 0;
    GetMapItemAddr(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &addr);
    f.sup2Item = addr != 0;
    int32_t sup2 = 0;
    GetMapItemLong(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &sup2);
    f.sup2 = uint32_t(sup2);
    in.axes.push_back(f);
  }
  in.gaugeVisible = w.gaugeVisible;
  SGwDat gw{};
  GetGwDat(&gw);
  in.gwWord = gw.GwId;
  in.infoRegOpen = w.infoRegOpen;
  in.monitSrvBufOpen = wins.AnyOpen(AxisWinKind::MonitSrvBuf);
  in.tuningOpen = w.tuningOpen;
  in.franaOpen = w.franaOpen;
  in.modeMaker = EnvSetting.ModeMaker != 0;
  in.enbInitFnc = EnvSetting.EnbInitFnc != 0;
  in.enbSaveShipArea = EnvSetting.EnbSaveShipArea != 0;
  in.modbus = EnvSetting.Prt == 1;
  in.activeKind = w.activeKind;
  in.activeCanSaveCtl = w.activeCanSaveCtl;
  in.activeCanPrint = w.activeCanPrint;
  in.cnvToolPresent = w.cnvToolPresent;
  return in;
}

void ApplyActionStates(const ActionStates& states, const std::function<QAction*(const QString&)>& find) {
  for (const auto& [name, st] : states) {
    QAction* a = find ? find(name) : nullptr;
    if (!a) continue;
    // Unset properties keep the action's present state, and names that find does not know are
    // passed over.
    if (st.visible) a->setVisible(*st.visible);
    if (st.enabled) a->setEnabled(*st.enabled);
  }
}

// ---- Small choices ------------------------------------------------------------------

PntEditChoice ChoosePntEdit(const int (&families)[16], int axisMax) {
  // A single small-family axis within the configured range selects Dova. The bound also keeps the
  // index inside the array, and axisMax = -1 goes straight to Standard.
  for (int axis = 0; axis <= std::min(axisMax, kQntAxis - 1); ++axis)
    if (families[axis] == kFamilySmall) return PntEditChoice::Dova;
  return PntEditChoice::Standard;
}

PntEditChoice ChoosePntEditNow() {
  int families[16];
  // Axes that are not connected get -1, which matches no family, so a stale model cannot influence
  // the choice. The array has 16 places, so kQntAxis must not exceed 16.
  for (int axis = 0; axis < kQntAxis; ++axis) families[axis] = IsAxisCnct(axis) ? FamilyOfAxis(axis) : -1;
  return ChoosePntEdit(families, AxisMaxNow());
}

QString ForwardButtonName(ChildKind active, ChildCommand cmd) {
  const bool load = cmd == ChildCommand::PntLoad || cmd == ChildCommand::ParaLoad;
  const bool pnt = cmd == ChildCommand::PntLoad || cmd == ChildCommand::PntPrint;
  // Loading maps to the child's save-to-controller button, and the QV window names its buttons
  // differently: PntLoad gives tbtnSaveCtl there and tbSaveCtl in EditPnt. A command of the wrong
  // kind, such as ParaPrint with EditPnt active, falls through to the empty name, which callers
  // must expect.
  switch (active) {
    case ChildKind::EditPnt:
    case ChildKind::EditPntDova:
      if (pnt) return load ? QStringLiteral("tbSaveCtl") : QStringLiteral("tbPrint");
      break;
    case ChildKind::EditPntQV:
      if (pnt) return load ? QStringLiteral("tbtnSaveCtl") : QStringLiteral("tbtnPrint");
      break;
    case ChildKind::EditPara:
    case ChildKind::EditParaModbus:
      if (!pnt) return load ? QStringLiteral("tbSaveCtl") : QStringLiteral("tbPrint");
      break;
    default:
      break;
  }
  return QString();
}

}  // namespace tavi
