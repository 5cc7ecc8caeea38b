/*
 * Turns the state of one axis into cell texts, lamp colours and port grid rows, and marks what
 * changed. ReadMonitAxisSetup gathers the features and names of the axis, the constructor builds
 * the first look from them, and Refresh then compares the snapshots of ReadMonitAxisSnap with
 * prev_. With s.modbus set the values come from mapped items and go through UpdateModbus,
 * otherwise from the older protocol's replies through UpdateAscii. A snapshot has to be read with
 * the setup the model was built from, since the setup decides which fields are filled and shown.
 * Dirty bits add up over refreshes until ClearDirty.
 */
#include "monitor/MonitAxisModel.h"

#include <cstdlib>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

constexpr int kMsgSigReserved = 462;  // "(予約)"
constexpr int kMsgHomeCheck = 460;    // "原点確認信号"
constexpr int kMsgPortSw = 461;       // "ﾎﾟｰﾄSW"
constexpr int kMsgHomeSensor = 745;   // "原点確認ｾﾝｻ"
constexpr int kMsgManu = 747;
constexpr int kMsgAuto = 748;
constexpr int kMsgMotorVolt = 545;  // "ﾓｰﾀ電圧低下"
constexpr int kMsgStop = 546;       // "停止"
constexpr int kMsgDisabled = 1513;  // "無効化中"
constexpr int kMsgCalibDone = 1063;
constexpr int kMsgCalibNot = 1064;
constexpr int kMsgOn = 228, kMsgOff = 229;
constexpr uint32_t kBlinkMs = 500;

constexpr MapItemRef kVnow{13, 8}, kCnow{13, 9}, kSipm{13, 12}, kVnwp{13, 17}, kCnwf{13, 18}, kFbfc{13, 20},
    kOllv{13, 21}, kMcur{3, 4}, kCnwfMonit{3, 10};

inline bool Bit(uint32_t v, int n) { return (v >> n) & 1u; }

bool RowNoPanels(int row) { return row == 5 || row == 7; }

int32_t Lng(int axis, MapItemRef it) { return MapItemLong(axis, it); }
uint16_t Val(int axis, MapItemRef it) { return MapItemVal(axis, it); }
bool HasItem(int axis, MapItemRef it) { return HasMapItem(axis, it); }

QString Dec(int32_t v, int d) {
  QString t;
  IntDecToText(v, d, u'.', &t);
  return t;
}

// The signals come from the axis's own function area if it has one; otherwise the legacy set for
// the model row and pattern supplies them. The words start at zero, so positions that are not read
// stay zero.
void ReadSigs(int axis, const SMonitAxisSetup& s, int kind, int count, int32_t pattern, SPortSigs* out) {
  const int region = kind == 0 ? kAreaInptFnc : kAreaOutFnc;
  if (s.modbus && GetAreaField(axis, region, kAreaFldStart) != 0) {
    uint16_t words[kQntPortMax] = {};
    for (int i = 0; i < count && i < kQntPortMax; ++i) GetMapItemVal(axis, region, i, 0, &words[i]);
    SigsFromFncWords(kind, words, count, s.family, out);
  } else {
    SigsFromLegacySet(kind, LegacySigSet(s.modelRow, pattern), count, out);
  }
}

}  // namespace

SMonitAxisSetup ReadMonitAxisSetup(int axis, bool pulseUnitChosen) {
  SMonitAxisSetup s;
  s.axis = axis;
  s.modelRow = GetAxisModel(axis);
  const SCntlrModel* row = CntlrModelRow(s.modelRow);
  s.modbus = EnvSetting.Prt == 1;
  s.family = row && row->Family == kFamilyQv;
  const bool panels = s.modbus && !RowNoPanels(s.modelRow);
  LockGuard g(CsDat(axis));  // one instant of the record
  int32_t pattern = 0;
  SNetVals net;
  if (s.modbus) {
    // The presence of item {3, 10} makes UpdateModbus take the shown current from {13, 18} instead
    // of {13, 9}.
    s.crntFb = HasItem(axis, kCnwfMonit);
    const uint32_t sup2 = static_cast<uint32_t>(Lng(axis, mi::SUP2));
    s.force = Bit(sup2, 0);
    if (HasItem(axis, mi::SUP2)) {
      s.overload = Bit(sup2, 3);
      s.takt = Bit(sup2, 4);
      s.mac = Bit(sup2, 5);
    }
    SPortCountSrc src;
    src.modbus = true;
    src.hasMxio = HasItem(axis, mi::MXIO);
    src.mxio = static_cast<uint32_t>(Lng(axis, mi::MXIO));
    if (GetAreaField(axis, kAreaInptFnc, kAreaFldStart) != 0)
      src.inItems = GetAreaField(axis, kAreaInptFnc, kAreaFldItemCnt);
    if (GetAreaField(axis, kAreaOutFnc, kAreaFldStart) != 0)
      src.outItems = GetAreaField(axis, kAreaOutFnc, kAreaFldItemCnt);
    s.ports = PortCounts(src);
    s.posDecimals = PosDecimals(axis);
    // The pulse display needs both bit 10 of the axis's SUPT and the caller's choice; otherwise
    // position and speed are shown with decimals.
    s.pulse = Bit(static_cast<uint32_t>(Lng(axis, mi::SUPT)), 10) && pulseUnitChosen;
    s.hasSpts = HasItem(axis, mi::SPTS);
    s.spts = Val(axis, mi::SPTS);
    s.pcbSignals = Bit(static_cast<uint32_t>(Lng(axis, mi::PCB)), 2);
    s.hasStat3 = panels;
    s.hasNetwork = panels && Bit(static_cast<uint32_t>(Lng(axis, mi::PCB)), 12);
    s.testDoOffered = panels;
    s.fbMonit = HasFbNetwork(axis) != 0;
    s.hasRegion15 = GetAreaField(axis, kAreaInptFnc, kAreaFldStart) != 0;
    pattern = Lng(axis, mi::IOPN);
    net = ReadNetVals(axis);
    net.mac = s.mac;
  } else {
    s.ports = PortCounts(SPortCountSrc{});
    s.pcbSignals = Bit(static_cast<uint32_t>(GetPcbType(axis)), 2);
    pattern = GetRawPara(axis, 22);
  }
  // ReadSigs uses the model row, family and port counts, so these have to be settled first.
  ReadSigs(axis, s, 0, s.ports.in, pattern, &s.sigIn);
  ReadSigs(axis, s, 1, s.ports.out, pattern, &s.sigOut);
  if (s.hasNetwork) s.net = NetworkTexts(net, StatusNetTable());

  // The home-check and port-switch lamps: the first case that applies.
  int home = kMsgSigReserved, port = kMsgSigReserved;
  // Model rows 0 to 2 end here with both lamps reserved, whatever the later tests would say. In
  // the SPTS case a word of 0x0108 has bits 3 and 8 set and names both lamps, while 0x0008 names
  // the home lamp only.
  if (s.modelRow >= 0 && s.modelRow <= 2) {
  } else if (s.modbus && s.hasSpts) {
    if (Bit(s.spts, 3)) home = kMsgHomeSensor;
    if (Bit(s.spts, 8)) {
      port = kMsgManu;
      s.portSwBg = CellBg::Face;
    }
  } else if (s.pcbSignals) {
    home = kMsgHomeCheck;
    port = kMsgPortSw;
  }
  s.homeSignText = MsgText(home);
  s.portSwText = MsgText(port);
  return s;
}

SMonitAxisSnap ReadMonitAxisSnap(const SMonitAxisSetup& s) {
  SMonitAxisSnap v;
  const int axis = s.axis;
  // The search covers the other axes too and ends at the first active one, because motion anywhere
  // disables the test outputs of this axis.
  for (int a = 0; a < kQntAxis && !v.pcMotionAny; ++a) v.pcMotionAny = IsPcMotionActive(a) != 0;
  LockGuard g(CsDat(axis));
  if (s.modbus) {
    v.stat = static_cast<uint32_t>(Lng(axis, mi::STAT));
    v.dsse = Val(axis, mi::DSSE);
    v.dss1 = Val(axis, mi::DSS1);
    v.almc = Val(axis, mi::ALMC);
    v.dipm = Val(axis, mi::DIPM);
    v.dopm = Val(axis, mi::DOPM);
    v.sipm = Val(axis, kSipm);
    v.pnow = Lng(axis, mi::PNOW);
    v.vnow = Lng(axis, kVnow);
    v.pnwp = Lng(axis, mi::PNWP);
    v.vnwp = Lng(axis, kVnwp);
    v.cnow = Lng(axis, kCnow);
    v.cnwf = Lng(axis, kCnwf);
    v.fbfc = Lng(axis, kFbfc);
    v.ollv = Lng(axis, kOllv);
    v.takt = Lng(axis, mi::TAKT);
    v.mcur = Lng(axis, kMcur);
  } else {
    v.leadKnown = GetAxisDatFlg(axis, kDatFlgLeadKnown) != 0;
    v.curPos = GetCurPosVal(axis);
    v.rawSpd = GetRawSpd(axis);
    v.lead = GetAxisLead(axis);
    // A received error reply takes precedence over the alarm code, and both share the one alarm
    // cell.
    v.alarm = (IsErrRplyRcvd(axis) || IsMemErrRplyRcvd(axis)) ? GetErrRplyCode(axis) : GetAlmCode(axis);
    GetRplyStat(axis, &v.rplyStat);
    GetSensInpt(axis, &v.sensInpt);
    v.pioIn = GetPioInptBits(axis);
    v.pioOut = GetPioOutBits(axis);
    v.pioExt = GetPioExtBits(axis);
  }
  return v;
}

CMonitAxisModel::CMonitAxisModel(SMonitAxisSetup setup) : s_(std::move(setup)) {
  cells_[size_t(StCell::HomeSign)].text = s_.homeSignText;
  cells_[size_t(StCell::PortSW)].text = s_.portSwText;
  cells_[size_t(StCell::PortSW)].bg = s_.portSwBg;
  // The captions are consecutive messages from 270 on, in the order of StCell; moving one of these
  // enumerators would give its lamp another caption.
  for (StCell c : {StCell::Vss, StCell::Servo, StCell::Home, StCell::Run})
    cells_[size_t(c)].text = MsgText(270 + int(c) - int(StCell::Vss));
  cells_[size_t(StCell::Emg)].visible = false;
  cells_[size_t(StCell::Calib)].text = MsgText(kMsgCalibNot);
  // Until a status arrives the network rows look as if STAT bit 5 were clear; the first Modbus
  // refresh sets their look from the real bit.
  for (int r = 0; r < kQntNetRow; ++r) {
    SCellView& c = cells_[size_t(int(StCell::Net0) + r)];
    c.text = s_.net[size_t(r)];
    const SNetRowLook l = NetRowLook(c.text, false);
    c.enabled = l.labelEnabled;
    c.bg = l.bg;
    c.fg = l.fg;
  }
  // One bit per cell, all set for the first painting. The shift is defined only while kQntStCell
  // stays below 32.
  dirty_ = (1u << kQntStCell) - 1;

  SPortCaptionSrc cap;
  cap.modelRow = s_.modelRow;
  cap.modbus = s_.modbus;
  {
    const SNetVals net = s_.modbus ? ReadNetVals(s_.axis) : SNetVals{};
    cap.ntyp = net.ntyp;
    cap.fmod = net.fmod;
  }
  cap.pattern = s_.modbus ? Lng(s_.axis, mi::IOPN) : GetRawPara(s_.axis, 22);
  const int counts[2] = {s_.ports.in, s_.ports.out};
  for (int g = kGridIn; g <= kGridOut; ++g) {
    SGridRows& rows = grids_[size_t(g)];
    rows.rows = counts[g];
    rows.caption = PortGroupCaption(g, cap);
    const SPortSigs& sigs = g == kGridIn ? s_.sigIn : s_.sigOut;
    for (int r = 0; r < rows.rows; ++r) {
      rows.name[size_t(r)] = sigs.Text(s_.family ? 1 : 0, r, 0);
      rows.state[size_t(r)] = MsgText(kMsgOff);
    }
    rows.dirtyName = rows.dirtyState = (1u << rows.rows) - 1;
  }
  SGridRows& sipm = grids_[kGridSipm];
  if (s_.modbus && !RowNoPanels(s_.modelRow) && s_.spts != 0 && !s_.family) {
    sipm.rows = kQntPortMax;
    sipm.caption = MsgText(738);
    for (int r = 0; r < sipm.rows; ++r) sipm.name[size_t(r)] = SipmRowName(r, s_.spts);
    sipm.dirtyName = 0xFFFFu;
  }
}

void CMonitAxisModel::ClearDirty() {
  dirty_ = 0;
  for (SGridRows& g : grids_) g.dirtyName = g.dirtyState = 0;
}

void CMonitAxisModel::Set(StCell c, const SCellView& v) {
  SCellView& cur = cells_[size_t(c)];
  // A field added to SCellView has to be compared here as well, or a change in it alone would be
  // dropped.
  if (cur.text == v.text && cur.bg == v.bg && cur.fg == v.fg && cur.visible == v.visible &&
      cur.enabled == v.enabled && cur.centre == v.centre)
    return;
  cur = v;
  dirty_ |= 1u << int(c);
}

void CMonitAxisModel::SetText(StCell c, const QString& t) {
  SCellView v = cells_[size_t(c)];
  v.text = t;
  Set(c, v);
}

void CMonitAxisModel::SetLamp(StCell c, bool on) {
  SCellView v = cells_[size_t(c)];
  v.bg = on ? CellBg::Aqua : CellBg::White;
  Set(c, v);
}

void CMonitAxisModel::SetAlarm(int32_t code) {
  const SAlarmCell a = AlarmCell(code, s_.family);
  SCellView c = cells_[size_t(StCell::Alarm)];
  c.text = a.text;
  c.bg = a.bg;
  c.fg = a.fg;
  Set(StCell::Alarm, c);
}

void CMonitAxisModel::SetGridNames(int g, const SPortSigs& sigs, int variant) {
  SGridRows& rows = grids_[size_t(g)];
  for (int r = 0; r < rows.rows; ++r) {
    const QString t = sigs.Text(s_.family ? 1 : 0, r, variant);
    if (rows.name[size_t(r)] == t) continue;
    rows.name[size_t(r)] = t;
    rows.dirtyName |= 1u << r;
  }
}

// bits gives the bit number belonging to each row; null means that row r stands for bit r. With
// bits[2] = 5, row 2 shows bit 5 of the word.
void CMonitAxisModel::SetGridStates(int g, uint32_t word, const int* bits) {
  SGridRows& rows = grids_[size_t(g)];
  for (int r = 0; r < rows.rows; ++r) {
    const QString t = MsgText(PortRowOn(word, bits ? bits[r] : r) ? kMsgOn : kMsgOff);
    if (rows.state[size_t(r)] == t) continue;
    rows.state[size_t(r)] = t;
    rows.dirtyState |= 1u << r;
  }
}

void CMonitAxisModel::Refresh(const SMonitAxisSnap& v, uint32_t nowMs) {
  const bool full = full_ || first_;
  if (s_.modbus)
    UpdateModbus(v, nowMs, full);
  else if (v.leadKnown)
    UpdateAscii(v, full);
  else
    return;  // the old protocol's speed needs the lead: no refresh before it is known
  // The early return above leaves prev_ and both flags alone, so the full redraw is still due when
  // the lead becomes known.
  prev_ = v;
  full_ = false;
  first_ = false;
}

// While asof is set the caption is red and the background alternates every 500 ms: set at 1000 it
// starts white, turns aqua at 1500 and white again at 2000. The time is taken from the last
// change, so a late call delays the next one instead of causing several at once.
void CMonitAxisModel::RunBlink(bool asof, bool asofBefore, uint32_t nowMs, bool full) {
  SCellView run = cells_[size_t(StCell::Run)];
  if (asof) {
    if (!asofBefore || full) {
      run.bg = CellBg::White;
      run.fg = CellFg::Red;
      runAqua_ = false;
      blinkMs_ = nowMs;
    } else if (nowMs - blinkMs_ >= kBlinkMs) {
      runAqua_ = !runAqua_;
      run.bg = runAqua_ ? CellBg::Aqua : CellBg::White;
      blinkMs_ = nowMs;
    }
  } else if (asofBefore || full) {
    // Only the text colour needs undoing: the bit going away is itself a change of STAT, so the
    // caller has just set the background through SetLamp.
    run.fg = CellFg::Black;
  }
  Set(StCell::Run, run);
}

void CMonitAxisModel::UpdateModbus(const SMonitAxisSnap& v, uint32_t nowMs, bool full) {
  const SMonitAxisSnap& p = prev_;
  testDoBlocked_ = !Bit(v.dsse, 8);

  // The unit selects both the value compared and the value shown, so a change in the other one
  // causes no redraw. With two decimals, 12345 reads 123.45.
  if (full || (s_.pulse ? v.pnwp != p.pnwp : v.pnow != p.pnow))
    SetText(StCell::Pnow, s_.pulse ? QString::number(v.pnwp) : Dec(v.pnow, s_.posDecimals));
  if (full || (s_.pulse ? v.vnwp != p.vnwp : v.vnow != p.vnow))
    SetText(StCell::Vnow, s_.pulse ? QString::number(std::abs(int64_t(v.vnwp))) : Dec(std::abs(v.vnow), 2));
  if (full || v.almc != p.almc) SetAlarm(v.almc);
  if (s_.overload && (full || v.ollv != p.ollv)) SetText(StCell::Ollv, QString::number(v.ollv));
  if (s_.takt && (full || v.takt != p.takt)) SetText(StCell::Takt, Dec(v.takt, 3));

  if (full || v.stat != p.stat) {
    SetLamp(StCell::Vss, Bit(v.stat, 0));
    SetLamp(StCell::Servo, Bit(v.stat, 1));
    SetLamp(StCell::Home, Bit(v.stat, 3));
    SetLamp(StCell::Run, Bit(v.stat, 2));
    for (int r = 0; r < kQntNetRow; ++r) {
      const StCell c = StCell(int(StCell::Net0) + r);
      SCellView cv = cells_[size_t(c)];
      const SNetRowLook l = NetRowLook(cv.text, Bit(v.stat, 5));
      cv.enabled = l.labelEnabled;
      cv.bg = l.bg;
      cv.fg = l.fg;
      Set(c, cv);
    }
  }
  // This has to follow the STAT block, whose SetLamp writes the Run background that the blinking
  // then replaces. On the first refresh prev_ holds no status yet, so the earlier bit counts as
  // clear.
  RunBlink(Bit(v.stat, 17), !first_ && Bit(p.stat, 17), nowMs, full);

  if (full || v.sipm != p.sipm) {
    // With SPTS the port switch gets no lamp colour here; its text follows DSSE bit 13 further
    // down.
    if (s_.hasSpts) {
      SetLamp(StCell::HomeSign, Bit(v.sipm, 3));
      SetGridStates(kGridSipm, v.sipm, nullptr);
    } else if (s_.pcbSignals) {
      SetLamp(StCell::HomeSign, Bit(v.sipm, 3));
      SetLamp(StCell::PortSW, Bit(v.sipm, 9));
    }
  }

  // STAT bit 18 picks the second set of port names. variant_ is compared on its own, so other STAT
  // changes leave the names alone.
  const int variant = Bit(v.stat, 18) ? 1 : 0;
  if (full || variant != variant_) {
    SetGridNames(kGridIn, s_.sigIn, variant);
    SetGridNames(kGridOut, s_.sigOut, variant);
    variant_ = variant;
  }
  if (full || v.dipm != p.dipm) SetGridStates(kGridIn, v.dipm, s_.sigIn.bit);
  if (full || v.dopm != p.dopm) SetGridStates(kGridOut, v.dopm, s_.sigOut.bit);

  const int32_t cur = s_.crntFb ? v.cnwf : v.cnow;
  const int32_t curPrev = s_.crntFb ? p.cnwf : p.cnow;
  if (full || cur != curPrev || v.mcur != p.mcur) {
    // Widening to 64 bits before abs keeps the lowest 32-bit value in range.
    SetText(StCell::Crnt, QString::number(std::abs(int64_t(cur))));
    // A current of 250 against an MCUR of 1000 gives 25.0; an MCUR of zero empties the cell
    // instead of dividing by it.
    SetText(StCell::CrntRate,
            v.mcur != 0 ? QString::asprintf("%5.1f", std::abs(double(cur) * 100.0 / double(v.mcur))) : QString());
  }

  if (full || v.dsse != p.dsse) {
    SCellView e = cells_[size_t(StCell::Emg)];
    // Either bit shows the cell, and bit 15 decides the text when both are set. When both are
    // clear the cell is only hidden and keeps its last text and colours.
    e.visible = Bit(v.dsse, 15) || Bit(v.dsse, 14);
    if (e.visible) {
      e.text = MsgText(Bit(v.dsse, 15) ? kMsgStop : kMsgMotorVolt);
      e.bg = CellBg::Red;
      e.fg = CellFg::White;
    }
    Set(StCell::Emg, e);
    if (s_.hasSpts) SetText(StCell::PortSW, MsgText(Bit(v.dsse, 13) ? kMsgManu : kMsgAuto));
  }

  // Worked out on each refresh without a change test, because motion on some axis can begin or end
  // while this axis's words stay the same.
  testDoEnabled_ = s_.testDoOffered && !testDoBlocked_ && !v.pcMotionAny;

  if (s_.force) {
    const QString off = MsgText(kMsgDisabled);
    if (Bit(v.stat, 26)) {
      SCellView f = cells_[size_t(StCell::ForceFb)];
      f.text = off;
      f.centre = true;
      Set(StCell::ForceFb, f);
      SetText(StCell::Calib, off);
    } else {
      // FBFC and the calibration bit may be unchanged when STAT bit 26 clears, so the old text
      // left in a cell is the sign that both must be rewritten. It is taken before either cell
      // changes, since both tests below need it.
      const bool again = cells_[size_t(StCell::ForceFb)].text == off || cells_[size_t(StCell::Calib)].text == off;
      if (full || again || v.fbfc != p.fbfc) {
        SCellView f = cells_[size_t(StCell::ForceFb)];
        f.text = QString::asprintf("%.2lf", double(v.fbfc) * 0.01);
        f.centre = false;
        Set(StCell::ForceFb, f);
      }
      if (full || again || Bit(v.dss1, 1) != Bit(p.dss1, 1))
        SetText(StCell::Calib, MsgText(Bit(v.dss1, 1) ? kMsgCalibDone : kMsgCalibNot));
    }
  }
}

void CMonitAxisModel::UpdateAscii(const SMonitAxisSnap& v, bool full) {
  const SMonitAxisSnap& p = prev_;
  if (full || v.curPos != p.curPos) SetText(StCell::Pnow, Dec(v.curPos, 2));
  // A raw speed of 3000 with a lead of 10 gives 3000 * 0.2 * 10 / 60 = 100. The rounded results
  // are compared, so a changed lead is noticed too, while differences that round away cause no
  // redraw.
  const int32_t spd = std::abs(RoundToInt(double(v.rawSpd) * 0.2 * v.lead / 60.0));
  const int32_t spdPrev = std::abs(RoundToInt(double(p.rawSpd) * 0.2 * p.lead / 60.0));
  if (full || spd != spdPrev) SetText(StCell::Vnow, QString::number(spd));
  if (full || v.alarm != p.alarm) SetAlarm(v.alarm);
  if (full || v.rplyStat != p.rplyStat) {
    SetLamp(StCell::Vss, Bit(v.rplyStat, 0));
    SetLamp(StCell::Servo, Bit(v.rplyStat, 1));
    SetLamp(StCell::Run, Bit(v.rplyStat, 2));
    SetLamp(StCell::Home, Bit(v.rplyStat, 3));
  }
  if (s_.pcbSignals && (full || v.sensInpt != p.sensInpt)) {
    SetLamp(StCell::HomeSign, Bit(static_cast<uint32_t>(v.sensInpt), 7));
    SetLamp(StCell::PortSW, Bit(static_cast<uint32_t>(v.sensInpt), 6));
  }
  // The extension bits go into both words; comparing the combined words redraws only the grid
  // whose own word changed. Here row r is simply bit r, hence the null bit tables.
  const uint32_t in = AsciiInWord(v.pioIn, v.pioExt), out = AsciiOutWord(v.pioOut, v.pioExt);
  if (full || in != AsciiInWord(p.pioIn, p.pioExt)) SetGridStates(kGridIn, in, nullptr);
  if (full || out != AsciiOutWord(p.pioOut, p.pioExt)) SetGridStates(kGridOut, out, nullptr);
}

}  // namespace tavi
