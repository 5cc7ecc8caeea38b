/*
 * Works out which parts of a status panel need redrawing by comparing each sample with the one
 * before. DspStatModbus and DspStatAscii fill in the fields of SPntStatOut that changed; they
 * share the remembered position text, alarm code and force_, which bypasses the comparisons for
 * one call. AlarmLook and EmgLook supply texts and colours. PntCloseQuery stands apart and derives
 * the next closing step from the facts passed in alone.
 */
#include "position/PntStatus.h"

#include "alarm/ErrDef.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"

namespace tavi {

namespace {

constexpr uint32_t kBlinkMs = 500;

bool BitOn(uint32_t v, int n) { return (v >> n) & 1u; }

SPntPanelLook EmgLook(uint32_t dsse) {
  // Bit 15 is tested first and so wins when both bits are set.
  if (BitOn(dsse, 15)) return {MsgText(546), PntColour::Red, PntColour::White};
  if (BitOn(dsse, 14)) return {MsgText(545), PntColour::Red, PntColour::White};
  return {QString(), PntColour::ButtonFace, PntColour::Black};
}

}  // namespace

SPntPanelLook CPntStatus::AlarmLook(int code, bool withCategory, bool leadingBlank) {
  SPntPanelLook look;
  const QString hex = QString::asprintf("%03X", static_cast<unsigned>(code) & 0xFFFu);
  const int ctgry = withCategory ? GetErrCtgry(code) : -1;
  // A category outside the table leaves the bare three-digit code.
  if (ctgry >= 0 && ctgry < kQntErrCtgry)
    look.text = (leadingBlank ? QStringLiteral(" ") : QString()) + MsgTextErr(ErrCtgryTbl[ctgry].NameShort) + u'(' +
                hex + u')';
  else
    look.text = hex;
  if (code == 0) {
    look.back = PntColour::White;
    look.fore = PntColour::Black;
  } else if (code > 127) {
    // Codes 1 to 127 are yellow and higher ones red: 07F is yellow, 080 red.
    look.back = PntColour::Red;
    look.fore = PntColour::White;
  } else {
    look.back = PntColour::Yellow;
    look.fore = PntColour::Black;
  }
  return look;
}

SPntStatOut CPntStatus::DspStatModbus(const SPntStatModbus& in, uint32_t nowMs) {
  SPntStatOut out;
  QString pos;
  if (IsPulseDsp)
    pos = QString::number(in.pnwp);
  else
    IntDecToText(in.pnow, LenDecPos, QChar(u'.'), &pos);
  // Comparing the formatted text means a switch of unit or decimals also counts as a change.
  if (force_ || pnow_ != pos) out.pnow = pos;
  pnow_ = pos;

  const bool blink = BitOn(in.stat, 17);
  const bool servoOn = BitOn(in.dss1, 12);
  if (blink) {
    // The glyph flips at once when blinking begins, then on the first call at least kBlinkMs after
    // the last flip. The unsigned subtraction stays right when nowMs wraps around.
    if (force_ || blink_ != true || nowMs - blinkMs_ >= kBlinkMs) {
      servoGlyph_ = servoGlyph_ == PntGlyph::ServoOn ? PntGlyph::ServoOff : PntGlyph::ServoOn;
      blinkMs_ = nowMs;
      out.servo = servoGlyph_;
      out.servoRed = true;
    }
  } else if (force_ || servoBit_ != servoOn || blink_ != false) {
    // The end of blinking counts as a change even if the servo bit is the same, so the red glyph
    // gives way to a steady one.
    servoGlyph_ = servoOn ? PntGlyph::ServoOn : PntGlyph::ServoOff;
    out.servo = servoGlyph_;
    out.servoRed = false;
  }
  servoBit_ = servoOn;
  blink_ = blink;

  const bool home = BitOn(in.dss1, 4);
  if (force_ || homeBit_ != home) out.home = home ? PntGlyph::HomeOn : PntGlyph::HomeOff;
  homeBit_ = home;

  const int alm = static_cast<int>(in.almc & 0xFFFFu);
  if (force_ || alm_ != alm) {
    out.stat = AlarmLook(alm, IsAlmTextStat, false);
    out.alarm = alm != 0 ? PntGlyph::AlarmOn : PntGlyph::AlarmOff;
  }
  alm_ = alm;

  if (force_ || emg_ != in.dsse) out.emg = EmgLook(in.dsse);
  emg_ = in.dsse;

  // Comes after the comparisons so that it overrides their result, while the remembered values
  // still follow the samples.
  if (IsAxisInvalid) {
    out.stat = SPntPanelLook{QStringLiteral("---"), PntColour::Red, PntColour::White};
    out.emg = SPntPanelLook{MsgText(1202), PntColour::Red, PntColour::White};
  }
  force_ = false;
  return out;
}

SPntStatOut CPntStatus::DspStatAscii(const SPntStatAscii& in) {
  SPntStatOut out;
  QString pos;
  IntDecToText(in.curPos, 2, QChar(u'.'), &pos);
  if (force_ || pnow_ != pos) out.pnow = pos;
  pnow_ = pos;

  const uint8_t prev = rply_.value_or(0);
  const uint8_t st = in.rplyStat;
  // The XOR leaves the bits that differ from the previous reply; 0x06 selects bits 1 and 2.
  const bool servoChanged = !rply_ || ((prev ^ st) & 0x06) != 0;
  if (force_ || servoChanged) {
    // Only both bits set or both clear choose a glyph; with just one set, the servo field stays
    // unfilled.
    if ((st & 0x06) == 0x06) out.servo = PntGlyph::ServoOn;
    else if ((st & 0x06) == 0) out.servo = PntGlyph::ServoOff;
  }
  if (force_ || !rply_ || ((prev ^ st) & 0x08) != 0) out.home = BitOn(st, 3) ? PntGlyph::HomeOn : PntGlyph::HomeOff;
  rply_ = st;

  const int alm = (in.errRplyPending || force_) ? in.errRplyCode : in.almCode;
  if (force_ || alm_ != alm) {
    out.stat = AlarmLook(alm, IsAlmTextStat, true);
    out.alarm = alm != 0 ? PntGlyph::AlarmOn : PntGlyph::AlarmOff;
  }
  alm_ = alm;
  force_ = false;
  return out;
}

// The order of the tests is the priority: an open entry is committed before a transfer or motion
// is considered, and unsaved changes matter only once nothing is running.
PntCloseStep PntCloseQuery(const SPntCloseFacts& f) {
  if (f.lockClose) return PntCloseStep::Stay;
  if (f.editing) return PntCloseStep::CommitAndStay;
  if (f.xferRuns) return PntCloseStep::Stay;
  if (f.motionRuns) return PntCloseStep::StopAndStay;
  if (!f.changed) return PntCloseStep::Close;
  return f.axisConnected ? PntCloseStep::AskTransfer : PntCloseStep::AskSave;
}

}  // namespace tavi
