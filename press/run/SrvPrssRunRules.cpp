/*
 * Converts raw status words of a press axis into the texts, colours and flags its run window
 * shows, and checks what is typed into its edit boxes. ReadPrssStat takes a snapshot under the
 * axis lock, and CPrssStatDsp::Pass turns it into a view with the help of the small decoding
 * functions, returning a bit mask of what differs from the previous pass. The blinking glyphs
 * depend on the view and toggle times kept between passes, so one object has to see the passes in
 * order. The edit box functions keep no state and work on integers scaled by the number of
 * decimals.
 */
#include "press/run/SrvPrssRunRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "common/FrmtVal.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/RegImage.h"

namespace tavi {

namespace {

// The message numbers are not consecutive, hence the tables. Entry 0 is the text for no stage or
// mode and also serves out-of-range values.
constexpr int kMsgStageText[8] = {1395, 1396, 1397, 1398, 1399, 1400, 1401, 1421};
constexpr int kMsgModeText[10] = {1395, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1409, 1568};
// Element lit by stage 1..7 (PPST bits 8..14).
constexpr int kStageElem[8] = {-1, kStgApproach, kStgExplore, kStgPress, kStgPressStop, kStgDepress, kStgReturn,
                               kStgStandby};
// Element greyed by each enable bit 0..5 of PPMN byte 1 when clear.
constexpr int kEnableElem[6] = {kStgApproach, kStgExplore, kStgPressStop, kStgDepress, kStgReturn, kStgStandby};

constexpr int kMsgInvalidated = 1513, kMsgDone = 1063, kMsgNotDone = 1064, kMsgNone = 1395;

bool Bit(uint32_t v, int b) { return (v >> b) & 1u; }

QString Fixed(double v, int dec) { return QString::asprintf("%.*f", dec, v); }

}  // namespace

SPrssStat ReadPrssStat(int axis) {
  SPrssStat s;
  // Held until the return, so that all items come from the same instant and related bits cannot
  // disagree.
  LockGuard g(CsDat(axis));
  s.PNOW = MapItemLong(axis, mi::PNOW);
  s.VNOW = MapItemLong(axis, mi::VNOW);
  s.CNOW = MapItemLong(axis, mi::CNOW);
  s.CNWF = MapItemLong(axis, mi::CNWF);
  s.FBFC = MapItemLong(axis, prun::FBFC);
  s.OLLV = MapItemLong(axis, prun::OLLV);
  s.ALMP = MapItemLong(axis, mi::ALMP);
  s.PPMN = MapItemLong(axis, prun::PPMN);
  s.MCUR = MapItemLong(axis, mi::MCUR);
  s.STAT = uint32_t(MapItemLong(axis, mi::STAT));
  s.ALMC = MapItemVal(axis, mi::ALMC);
  s.DIPM = MapItemVal(axis, mi::DIPM);
  s.DOPM = MapItemVal(axis, mi::DOPM);
  s.DSS1 = MapItemVal(axis, mi::DSS1);
  s.DSSE = MapItemVal(axis, mi::DSSE);
  s.SIPM = MapItemVal(axis, prun::SIPM);
  s.PPST = MapItemVal(axis, mi::PPST);
  s.PPJD = MapItemVal(axis, prun::PPJD);
  s.PPCT = MapItemVal(axis, prun::PPCT);
  // The cast makes 0xFFFF into -1, and Pass shows a negative number as no program.
  s.POSS = int16_t(MapItemVal(axis, prun::POSS));
  s.HasSpts = HasMapItem(axis, mi::SPTS);
  return s;
}

int PrssModeOf(int32_t ppmn) {
  // Only the low byte is the mode; the next byte holds the stage enables. 0x3B01 gives mode 1, and
  // a low byte of 10 or more gives 0.
  const int m = ppmn & 0xFF;
  return m >= 1 && m <= 9 ? m : 0;
}

int PrssStageOf(uint16_t ppst) {
  // For 0x0A00, bits 9 and 11 are set; bit 9 is found first and gives stage 2.
  for (int b = 8; b <= 14; ++b)
    if (Bit(ppst, b)) return b - 7;
  return 0;
}

int PrssStageElem(int stage) { return stage >= 1 && stage <= 7 ? kStageElem[stage] : -1; }

int PrgHomeStateOf(uint16_t ppst) { return Bit(ppst, 0) ? 2 : Bit(ppst, 4) ? 1 : 0; }

void PrssStageColors(int32_t ppmn, uint16_t ppst, uint32_t out[kQntStgElem]) {
  for (int i = 0; i < kQntStgElem; ++i) out[i] = kPrunBlack;
  // With PPMN 0x3B01 the enables are 0x3B, where only bit 2 of the six is clear, so the press-stop
  // element turns silver. A mode byte of 0 greys nothing.
  if ((ppmn & 0xFF) != 0) {
    const uint32_t enables = (uint32_t(ppmn) >> 8) & 0xFF;
    for (int b = 0; b < 6; ++b)
      if (!Bit(enables, b)) out[kEnableElem[b]] = kPrunSilver;
  }
  // Painted last, so a running stage is red even when its enable bit is clear.
  if (const int e = PrssStageElem(PrssStageOf(ppst)); e >= 0) out[e] = kPrunRed;
}

QString PrssModeText(int mode) { return MsgText(kMsgModeText[mode >= 0 && mode <= 9 ? mode : 0]); }

QString PrssStageText(int stage) { return MsgText(kMsgStageText[stage >= 0 && stage <= 7 ? stage : 0]); }

std::vector<QPoint> JudgeArrowOutline(int w, int yTotal, int yPos, int yForce) {
  constexpr int kHeadLen = 10, kHeadHalf = 4, kHalf = 1;  // 2-pixel lines
  // The bar lies between in and r. For w 20 that is x 17 to 19; for w 5 the minimum applies and
  // gives 11 to 13, which keeps the bar clear of the 10-pixel head.
  const int r = std::max(w - 1, kHeadLen + 2 * kHalf + 1), in = r - 2 * kHalf;
  // The points run from the arrow tip along the outer edge down to the load prong, then back up
  // the inner edge around the position prong. This gives a simple outline only when yTotal, yPos
  // and yForce increase in that order.
  return {{0, yTotal},
          {kHeadLen, yTotal - kHeadHalf},
          {kHeadLen, yTotal - kHalf},
          {r, yTotal - kHalf},
          {r, yForce + kHalf},
          {0, yForce + kHalf},
          {0, yForce - kHalf},
          {in, yForce - kHalf},
          {in, yPos + kHalf},
          {0, yPos + kHalf},
          {0, yPos - kHalf},
          {in, yPos - kHalf},
          {in, yTotal + kHalf},
          {kHeadLen, yTotal + kHalf},
          {kHeadLen, yTotal + kHeadHalf}};
}

SPrssJudge PrssJudgePanel(uint16_t ppjd, int panel) {
  const int p = panel < 0 || panel > 2 ? 0 : panel;
  // Each panel owns three messages and two bits. Panel 2 uses 1270 to 1272 with bit 4 for OK and
  // bit 5 for NG; OK wins if both are set.
  const int base = 1264 + 3 * p;  // neither, OK, NG
  SPrssJudge j;
  if (Bit(ppjd, 2 * p)) {
    j.Text = MsgText(base + 1);
    j.Bg = kPrunAqua;
    j.Fg = kPrunBlack;
  } else if (Bit(ppjd, 2 * p + 1)) {
    j.Text = MsgText(base + 2);
    j.Bg = kPrunRed;
    j.Fg = kPrunWhite;
  } else {
    j.Text = MsgText(base);
  }
  return j;
}

QString AlmcText(uint16_t almc) { return QString::asprintf("%03X", unsigned(almc)); }

// The boundary lies between 0x7F, still yellow, and 0x80, the first red code.
void AlmcColors(uint16_t almc, uint32_t* bg, uint32_t* fg) {
  if (almc == 0) {
    *bg = kPrunWhite;
    *fg = kPrunBlack;
  } else if (almc <= 0x7F) {
    *bg = kPrunYellow;
    *fg = kPrunBlack;
  } else {
    *bg = kPrunRed;
    *fg = kPrunWhite;
  }
}

QString CurRatioText(int32_t cur, int32_t mcur) {
  if (mcur == 0) return MsgText(kMsgNone);
  // Computed in double, since cur times 100 could overflow 32 bits. -50 of 200 gives 25.0, padded
  // to five characters.
  return QString::asprintf("%5.1f", std::fabs(double(cur) * 100.0 / double(mcur)));
}

uint32_t CPrssStatDsp::Pass(const SPrssStat& s, uint32_t nowMs, bool force) {
  // The copy is needed because view_ is overwritten in place below, while both the blinking and
  // the final comparison need the previous values.
  const SPrssView old = view_;
  const bool all = force || first_;
  SPrssView& v = view_;

  v.NoPrgrm = s.POSS < 0 ? MsgText(kMsgNone) : QString::number(s.POSS);
  v.Running = Bit(s.PPST, 1);
  v.Mode = PrssModeOf(s.PPMN);
  v.Stage = PrssStageOf(s.PPST);
  PrssStageColors(s.PPMN, s.PPST, v.StgColor);

  v.PrgHome = PrgHomeStateOf(s.PPST);
  // A change of state shows the glyph at once and restarts the blink period. If moving begins at
  // 1000 ms, the glyph stays on at 1490 and goes off at 1500. The unsigned difference also holds
  // when the clock wraps.
  if (v.PrgHome != old.PrgHome || all) {
    v.PrgHomeGlyph = v.PrgHome != 0;
    homeToggleMs_ = nowMs;
  } else if (v.PrgHome == 1 && nowMs - homeToggleMs_ >= kBlinkMs) {
    v.PrgHomeGlyph = !old.PrgHomeGlyph;
    homeToggleMs_ = nowMs;
  }

  // Shifted as unsigned so that a set top bit does not fill the result with ones.
  v.AlrmPrg = int32_t(uint32_t(s.ALMP) >> 16);
  v.Ppjd = s.PPJD;

  QString pos;
  IntDecToText(s.PNOW, decPos_, u'.', &pos);
  v.Rows[0] = pos;
  // Shows the magnitude only: -1234 becomes 12.34. Converting to double first also keeps the most
  // negative integer valid for abs.
  v.Rows[1] = Fixed(std::abs(double(s.VNOW)) / 100.0, 2);
  // This bit replaces both the load row and the done row, whatever FBFC and DSS1 hold.
  if (Bit(s.STAT, 26)) {
    v.Rows[2] = v.Rows[3] = MsgText(kMsgInvalidated);
  } else {
    v.Rows[2] = QString::asprintf("%.2f", double(s.FBFC) * 0.01);
    v.Rows[3] = MsgText(Bit(s.DSS1, 1) ? kMsgDone : kMsgNotDone);
  }
  v.Rows[4] = olLv_ ? QString::number(s.OLLV) : MsgText(kMsgNone);
  v.Rows[5] = CurRatioText(s.CNOW, s.MCUR);
  v.Rows[6] = CurRatioText(s.CNWF, s.MCUR);

  v.Home = Bit(s.DSS1, 4);
  v.Almc = s.ALMC;
  v.NwLink = Bit(s.STAT, 5);

  const bool servoOn = Bit(s.DSS1, 12);
  // Blinking starts from the true servo state and then alternates regardless of it. Once the bit
  // clears, the glyph follows the servo again.
  if (Bit(s.STAT, 17)) {
    v.ServoRed = true;
    if (!old.ServoRed || all) {
      v.ServoGlyph = servoOn;
      servoToggleMs_ = nowMs;
    } else if (nowMs - servoToggleMs_ >= kBlinkMs) {
      v.ServoGlyph = !old.ServoGlyph;
      servoToggleMs_ = nowMs;
    }
  } else {
    servoToggleMs_ = nowMs;
    v.ServoRed = false;
    v.ServoGlyph = servoOn;
  }

  v.Sipm = s.SIPM;
  v.Dipm = s.DIPM;
  v.Dopm = s.DOPM;
  v.FuncSet1 = Bit(s.STAT, 18);
  // Bit 15 takes precedence when both are set.
  v.Emg = Bit(s.DSSE, 15) ? 546 : Bit(s.DSSE, 14) ? 545 : 0;
  v.Manu = !s.HasSpts ? 0 : Bit(s.DSSE, 13) ? 747 : 748;
  v.Explr = Bit(s.DSSE, 8);
  v.ExplrDown = v.Explr && Bit(s.PPCT, 2);
  first_ = false;
  // Returning here skips the comparison, so a forced pass reports every bit even if nothing
  // changed.
  if (all) return kChgAll;

  uint32_t c = 0;
  const auto chg = [&c](bool changed, uint32_t bit) {
    if (changed) c |= bit;
  };
  chg(v.NoPrgrm != old.NoPrgrm, kChgNoPrgrm);
  chg(v.Mode != old.Mode, kChgMode);
  // The colours are compared as well because the enables in PPMN can change while the stage stays
  // the same.
  chg(v.Stage != old.Stage || std::memcmp(v.StgColor, old.StgColor, sizeof v.StgColor) != 0, kChgStage);
  chg(v.Running != old.Running, kChgRunning);
  // Compares the glyph rather than the state, so each blink is reported for redrawing.
  chg(v.PrgHomeGlyph != old.PrgHomeGlyph, kChgPrgHome);
  chg(v.AlrmPrg != old.AlrmPrg, kChgAlrmPrg);
  chg(v.Ppjd != old.Ppjd, kChgJudge);
  for (int r = 0; r < 7; ++r) chg(v.Rows[r] != old.Rows[r], ChgRow(r));
  chg(v.Home != old.Home, kChgHome);
  chg(v.Almc != old.Almc, kChgAlarm);
  chg(v.NwLink != old.NwLink, kChgNwLink);
  chg(v.ServoGlyph != old.ServoGlyph || v.ServoRed != old.ServoRed, kChgServo);
  chg(v.Sipm != old.Sipm, kChgSipm);
  chg(v.Dipm != old.Dipm, kChgDin);
  chg(v.Dopm != old.Dopm, kChgDout);
  chg(v.FuncSet1 != old.FuncSet1, kChgFuncSet);
  chg(v.Emg != old.Emg, kChgEmg);
  chg(v.Manu != old.Manu, kChgManu);
  chg(v.Explr != old.Explr || v.ExplrDown != old.ExplrDown, kChgExplr);
  return c;
}

// ---- Edit boxes --------------------------------------------------------------

SEdtLmt MakeEdtLmt(int32_t min, int32_t max, int dec) {
  SEdtLmt l;
  l.Min = min;
  l.Max = max;
  l.Dec = uint8_t(dec);
  // Integer digits are what remains of the maximum after the decimals: 10000 with 2 decimals
  // leaves 3, for 100.00. A maximum of 50 would leave 0, so at least 1 is kept.
  const int len = int(QString::number(max).size()) - dec;
  l.Digits = uint8_t(len < 1 ? 1 : len);
  return l;
}

void MakePrssEdtLmts(int32_t minv, int32_t maxv, int32_t liml, int32_t limm, SEdtLmt out[kQntEdt]) {
  // The cap matches kJogVelCap in the motion code: a MAXV of 20000 still limits this box to
  // 100.00.
  out[kEdtJogVel] = MakeEdtLmt(minv, maxv >= 10001 ? 10000 : maxv, 2);
  out[kEdtInchDist] = MakeEdtLmt(1, 1000, 3);
  // Limits in 0.01 mm are narrowed by the 0.20 mm margin, then raised to three decimals. LIML 0
  // and LIMM 10000 allow 0.200 to 99.800.
  out[kEdtDirctPos] = MakeEdtLmt((liml + 20) * 10, (limm - 20) * 10, 3);
  out[kEdtDirctVel] = MakeEdtLmt(minv, maxv, 2);
}

bool ChkKeyFrmt(const SEdtLmt& lmt, QChar key, const QString& text, int selStart, int selLen) {
  // The program's decimal field rule; other control keys pass as well.
  if (key.unicode() < 0x20) return true;
  SFrmtVal f;
  f.Min = lmt.Min;
  f.Max = lmt.Max;
  f.QntDigit = lmt.Digits;
  f.QntDecimal = lmt.Dec;
  f.Type = kFrmtDec;
  // The selection start is limited to the text first and the length to what follows it, so the
  // field rule never gets a range beyond the end.
  const int b = std::clamp(selStart, 0, int(text.size()));
  return ChkKeyFrmt(f, key, text, b, std::clamp(selLen, 0, int(text.size()) - b));
}

bool EdtScaled(const QString& text, int dec, int32_t* value) {
  const QString t = text.trimmed();
  double v = 0;
  if (t.isEmpty() || DecToDbl(t, &v) != 0) return false;
  const double scaled = v * Pow10Int(dec);
  // The bound of 2.0e9 lies below the largest 32-bit integer, so the rounding cannot overflow. On
  // failure value is left untouched.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 2.0e9) return false;
  *value = RoundToInt(scaled);
  return true;
}

QString ScaledText(int32_t value, int dec) {
  QString t;
  IntDecToText(value, dec, u'.', &t);
  return t.trimmed();
}

QString EdtExitText(const SEdtLmt& lmt, const QString& text, const QString& saved) {
  int32_t v = 0;
  // The limits are compared as scaled integers. With 2 decimals, 5.5 becomes 550 and, if in range,
  // is rewritten as 5.50.
  if (!EdtScaled(text, lmt.Dec, &v) || v < lmt.Min || v > lmt.Max) return saved;
  return ScaledText(v, lmt.Dec);
}

}  // namespace tavi
