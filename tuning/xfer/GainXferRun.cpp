/*
 * Asks the user, builds the parameter list from the register image and the tuning library, and
 * sends it to the controller. WrtGainToCntlr puts its questions first, then calls BuildList and
 * Write, then handles the monitoring mode, and ends by recording which set was written. CloseQuery
 * later compares the controller with ValSMotionInit, which a transfer updates, and writes the
 * saved values back if the user agrees. FlgRestartPend links the two: a write is handed it, and
 * CloseQuery acts on it before anything else is compared.
 */
#include "tuning/xfer/GainXferRun.h"

#include <cmath>

#include "common/MsgBoxFlags.h"
#include "data/AxisData.h"
#include "tuning/window/RavTexts.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi::xfer {

namespace {

constexpr int kConfAskSet = 15, kConfAskSet0 = 44, kConfAskAct = 33, kConfActChanged = 40, kConfPntOpen = 41;
constexpr unsigned kAsk3 = kMbYesNoCancel | kMbIconQuestion;
constexpr int kRegionMonit = 7, kItemFmnt = 53;

int32_t Item(const tune::ITuneAxis& ax, int axis, int region, int item) { return ax.ItemLong(axis, region, item); }

}  // namespace

int CGainXferRun::Write(int axis, const SParaList& l) {
  win_.EnblCtrlWrtPara(false);
  // The controls are unlocked again whether or not this write succeeds, so callers need to handle
  // only the status.
  const int r = WrtParaListRavEriZevi(int(l.Addr.size()), axis, l.Addr.data(), l.Val.data(), &FlgRestartPend);
  win_.EnblCtrlWrtPara(true);
  return r;
}

int CGainXferRun::BuildList(const SGainXferIn& in, EXferKind kind, int set, SParaList* out) {
  const int axis = in.Axis;
  SCntlrActXfer c;
  c.Stn1 = uint32_t(Item(ax_, axis, 6, 14));
  c.Stn2 = uint32_t(Item(ax_, axis, 6, 15));
  for (int i = 0; i < 4; ++i) c.Load[size_t(i)] = Item(ax_, axis, 6, 16 + i);
  SGainXfer g = in.Gains;
  SLimitsXfer lim;
  if (kind != EXferKind::kActOnly) {
    int32_t noGain = 0, accMax = 0, ecnt = 0;
    double velMax = 0;
    const SActXfer& a = in.Act;
    // The library's number replaces whatever in.Gains held. A missing entry in the function table
    // is treated like a failed call.
    if (!rav_.CalcNoGainSrvRavEriZevi || rav_.CalcNoGainSrvRavEriZevi(in.GainPosTuned, &noGain) != 0) return kErrXfer;
    g.NoGainSrv = noGain;
    if (!rav_.GetMaxVelRavEriZevi || !rav_.GetMaxAccRavEriZevi || !rav_.CalcCntErrFromStatnryErr_RavEriZevi ||
        rav_.GetMaxVelRavEriZevi(a.NoModel, in.Lead, a.Stroke, &velMax) != 0 ||
        rav_.GetMaxAccRavEriZevi(a.NoModel, in.Lead, a.Vertical ? 1 : 0, &accMax) != 0)
      return kErrXfer;
    // The error-count limit follows the loosest position gain in use.
    std::array<int32_t, 4> noSets{};
    // Entry s * 6 is the first of a set's six gains, the servo gain number, so entries 0, 6, 12
    // and 18 are read. MinGainPosXfer then uses only as many as qnt allows.
    for (int s = 0; s < 4; ++s) {
      const auto [region, item] = tune::ParaInitItem(in.VariantDrv, s * 6);
      noSets[size_t(s)] = Item(ax_, axis, region, item);
    }
    const int qnt = GetQntGainSetAxis(ax_, axis, GetCntlrModelCode(axis));
    const int32_t gainMin = MinGainPosXfer(in.GainPosTuned, set, qnt, noSets);
    if (rav_.CalcCntErrFromStatnryErr_RavEriZevi(a.NoModel, in.Lead, a.Stroke, gainMin, Item(ax_, axis, 8, 11),
                                                 &ecnt) != 0)
      return kErrXfer;
    // The velocity goes out in hundredths, rounded to the nearest: 83.333 becomes 8333. The
    // acceleration is not scaled, and one maximum serves both directions.
    lim.MaxV = int32_t(std::lround(velMax * 100));
    lim.MaxA = lim.MaxD = accMax;
    lim.Ecnt = ecnt;
  }
  return BuildListXfer(kind, set, in.VariantDrv, g, in.Act, c, lim,
                       [&](int region, int item) { return ax_.ItemAddr(axis, region, item); }, out);
}

int CGainXferRun::WrtGainToCntlr(const SGainXferIn& in) {
  const int axis = in.Axis;
  if (axis < 0 || axis >= tune::kQntAxisTune) {
    NoGainSetTransfer = -1;
    return 0;
  }
  const bool hasAct = ax_.ItemAddr(axis, 6, 14) != 0;
  const uint32_t stn1 = uint32_t(Item(ax_, axis, 6, 14)), stn2 = uint32_t(Item(ax_, axis, 6, 15));
  EXferKind kind = EXferKind::kActOnly;
  int set = -1;
  // Starting from No lets an axis with neither the tuning capability nor a setting address skip
  // the questions and take the declined path.
  int ans = kIdNo;
  if (in.CapTuningMethod) {
    set = in.SetChosen;
    NoGainSetTransfer = int16_t(set);
    const QString text = set == 0 ? RavConfText(kConfAskSet0) : QString(RavConfText(kConfAskSet)).replace(
                                                                     QStringLiteral("%hd"), QString::number(set));
    ans = win_.Ask(text, kAsk3);
    kind = hasAct ? EXferKind::kGainsAndAct : EXferKind::kGainsOnly;
  } else if (hasAct) {
    ans = win_.Ask(RavConfText(kConfAskAct), kAsk3);
  }
  // A No here replaces the earlier Yes, so the transfer counts as declined and not as cancelled:
  // the code still goes on to the monitoring mode.
  if (ans == kIdYes && hasAct && IsActuatorSetChanged(stn1, stn2, in.Act))
    ans = win_.Ask(RavConfText(kConfActChanged), kMbYesNo | kMbIconQuestion);
  if (ans == kIdYes) {
    // This also compares the stroke, which IsActuatorSetChanged does not, so a new stroke alone
    // stops the transfer while the position editor is open for this axis.
    const bool sameAct = uint16_t(stn1) == in.Act.NoModel && uint16_t(stn1 >> 16) == in.Act.NoLead &&
                         uint16_t(stn2) == in.Act.Stroke && bool(stn2 & (1u << 20)) == in.Act.Vertical;
    if (hasAct && win_.PntEditorOpen(axis) && !sameAct) {
      win_.Ask(RavConfText(kConfPntOpen), kMbOk | kMbIconInformation);
      return -1;
    }
    SParaList l;
    if (const int e = BuildList(in, kind, set, &l); e != 0) {
      win_.ShowErr(e);
      return -1;
    }
    if (Write(axis, l) != 0) {
      win_.EnblNextBack(true);
      win_.ShowErr(kErrXfer);
      return -1;
    }
    // The feed-forward gain just written becomes the value to restore; otherwise CloseQuery would
    // see a difference and offer to undo the transfer. The index is in range because BuildList has
    // already refused a set outside 0..3.
    if (kind != EXferKind::kActOnly) ValSMotionInit[size_t(set)] = in.Gains.GainFf;
    if (hasAct && kind != EXferKind::kGainsOnly) {
      std::array<int32_t, 4> loads{};
      for (int i = 0; i < 4; ++i) loads[size_t(i)] = l.Val[kind == EXferKind::kActOnly ? 2 + i : 6 + i];
      const size_t w2 = kind == EXferKind::kActOnly ? 0 : 10;
      win_.ActuatorSetWritten(axis, uint32_t(l.Val[w2 + 1]), uint32_t(l.Val[w2]), loads);
    }
    win_.EnblNextBack(true);
    if (set >= 0) win_.SetNoGainTestRun(set);
  } else if (ans == kIdNo) {
    win_.SetNoGainTestRun(0);
    NoGainSetTransfer = -1;
  } else {
    return -1;
  }
  int rc = 0;
  if (in.MakerMode) {
    const int32_t fmnt = Item(ax_, axis, kRegionMonit, kItemFmnt);
    ModeMonit = ModeMonitOf(fmnt);
    const int r = win_.SlctModeMonit(&ModeMonit);
    if (r == kIdYes && ModeMonit != ModeMonitOf(fmnt)) {
      SParaList l;
      l.Addr = {ax_.ItemAddr(axis, kRegionMonit, kItemFmnt)};
      // Only the low nibble changes: 0x31 with mode 2 is written as 0x32.
      l.Val = {FmntWithMode(fmnt, ModeMonit)};
      if (l.Addr[0] == 0 || Write(axis, l) != 0) win_.ShowErr(kErrXferMonit);
      win_.ReadBufferGeometry();
    }
    // The gains may already be written when the mode dialog is cancelled, so the set number and
    // its label are still updated below before -1 is returned.
    if (r != kIdYes && r != kIdNo) rc = -1;
  }
  NoGainSetWrt = NoGainSetTransfer;
  win_.SetNoGainAdjsted(NoGainSetText(NoGainSetWrt));
  win_.EnblNextBack(true);
  return rc;
}

bool CGainXferRun::CloseQuery(int axis, int32_t modeMonitInit, bool writing) {
  if (axis < 0 || axis >= tune::kQntAxisTune) return true;
  if (writing) return false;
  if (FlgRestartPend) {
    // If the restart is not done, the flag stays set and the next attempt to close offers it
    // again.
    if (!OfferRestartCntlr(axis)) return false;
    FlgRestartPend = 0;
  }
  SRestoreIn r;
  r.AddrFmnt = ax_.ItemAddr(axis, kRegionMonit, kItemFmnt);
  r.HasFmnt = r.AddrFmnt != 0;
  r.FmntNow = Item(ax_, axis, kRegionMonit, kItemFmnt);
  r.FmntInit = modeMonitInit;
  r.QntGainSet = GetQntGainSetAxis(ax_, axis, GetCntlrModelCode(axis));
  r.SMotionInit = ValSMotionInit;
  GetValSMotionAll(ax_, axis, r.SMotionNow.data());
  for (int s = 0; s < 4; ++s) r.AddrSMotion[size_t(s)] = ax_.ItemAddr(axis, 8, ItemGainFeedfrwrd(s));
  r.AddrSMotion[4] = ax_.ItemAddr(axis, 8, kItemRatioSMotion);
  const SParaList l = BuildRestoreList(
      r, [this](int conf) { return win_.Ask(RavConfText(conf), kMbYesNo | kMbIconQuestion) == kIdYes; });
  // A failed restore is shown but does not keep the window open.
  if (!l.Addr.empty() && Write(axis, l) != 0) win_.ShowErr(kErrXferRestore);
  return true;
}

}  // namespace tavi::xfer
