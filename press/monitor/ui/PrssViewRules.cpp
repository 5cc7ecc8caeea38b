/*
 * Turns the raw fields of a recording into texts, flags and ranges that the viewer can show
 * without further checks of its own. PrssRecInfo is the main path: it works out the times, then
 * lets the trigger's data type decide which rows are filled, taking names from the text functions.
 * Values outside a table become the unknown text, and port codes outside theirs become 0, so a
 * damaged file still yields something to display. The functions keep no state and only read the
 * recording.
 */
#include "press/monitor/ui/PrssViewRules.h"

#include <cmath>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/CntlrModel.h"
#include "data/PioSig.h"
#include "record/SrvBufTrgRules.h"
#include "press/monitor/PrssMonitCore.h"

namespace tavi {

namespace {

constexpr int kMsgNotSet = 939;
constexpr int kMsgDatType1 = 1294;  // 1294..1298: data types 1..5
constexpr int kMsgTrgType1 = 1299;  // 1299..1311: trigger types 1..13
// Both counts include type 0, "not set", so the valid types are 0..5 and 0..13.
constexpr int kQntDatType = 6;
constexpr int kQntTrgType = 14;
constexpr int kMsgBfrTrgRcrd = 1338;

}  // namespace

QString PrssUnknownText() { return QStringLiteral("????"); }

void PrssPosAxisRange(double lo, double hi, double* xmin, double* xmax) {
  // With steps of 0.1, values from 0.25 to 1.23 give 0.1 to 1.3. Truncation goes toward zero, so a
  // low end of -0.25 gives -0.3.
  const double step = 0.001 * 100;
  *xmin = step * (std::trunc(lo / step) - 1);
  *xmax = step * (std::trunc(hi / step) + 1);
  // A range wholly below zero is widened up to 0: a high end of -5.05 first gives -4.9 and then 0.
  if (*xmax < 0) *xmax = 0;
}

QString PrssDatTypeText(uint16_t datType) {
  if (datType >= kQntDatType) return PrssUnknownText();
  // The messages are numbered in a row from type 1, so type 3 is 1294 + 3 - 1 = 1296.
  return MsgText(datType == 0 ? kMsgNotSet : kMsgDatType1 + datType - 1);
}

QString PrssTrgTypeText(uint16_t trgType) {
  if (trgType >= kQntTrgType) return PrssUnknownText();
  return MsgText(trgType == 0 ? kMsgNotSet : kMsgTrgType1 + trgType - 1);
}

QString PrssSignalText(uint16_t datType, uint16_t id) {
  if (datType != kTrgPioIn && datType != kTrgPioOut) return PrssUnknownText();
  const int dir = datType == kTrgPioOut ? 1 : 0;
  // Inputs and outputs have tables of different length, so the limit depends on the direction.
  if (id >= (dir ? kQntPioOutFnc : kQntPioInFnc)) return PrssUnknownText();
  QString m, desc;
  if (PioSigText(dir, id, &m, &desc) != 0 || m.isEmpty()) return PrssUnknownText();
  return m;
}

QString PrssRegText(uint16_t datType, uint16_t id) {
  const QString m = TrgRegMnem(datType, id);
  return m.isEmpty() ? PrssUnknownText() : m;
}

QString PrssTrgValueText(uint32_t value, bool hex) {
  return hex ? QString::number(value, 16).toUpper() : QString::number(value);
}

// A row's flag stays false unless its case sets it, and the page hides rows by these flags.
// Recordings not started on a trigger return early with all of them false.
SPrssRecInfo PrssRecInfo(const SMonitPrssDat& d) {
  SPrssRecInfo r;
  r.Cycle = QString::number(d.BfCy) + QStringLiteral("(msec)");
  r.TotalMs = d.RcrdStored * uint32_t(d.BfCy);
  r.MntrTime = FormatMntrTime(r.TotalMs);
  r.OnTrigger = d.Start == 2;
  r.Link = d.Link != 0;
  if (!r.OnTrigger) return r;
  r.DatType = PrssDatTypeText(d.DatType);
  switch (d.DatType) {
    case kTrgPioIn:
    case kTrgPioOut:
      r.ShowTrgType = r.ShowSignal = true;
      r.TrgType = PrssTrgTypeText(d.TrgType);
      r.Signal = PrssSignalText(d.DatType, d.DatId);
      break;
    case kTrgWord:
    case kTrgDword:
      r.ShowTrgType = r.ShowReg = r.ShowData = true;
      // Only trigger types 8 and up show a mask; the value is copied in either case.
      r.ShowMask = d.TrgType > 7;
      r.TrgType = PrssTrgTypeText(d.TrgType);
      r.Reg = PrssRegText(d.DatType, d.DatId);
      r.Data = d.TrgDat;
      r.Mask = d.Mask;
      r.DataHex = d.RdxData != 0;
      r.MaskHex = d.RdxMask != 0;
      break;
    case kTrgTime:
      // A data value of 0 is a date (2000-01-01); only a count past the
      // calendar has none.
      r.ShowTime = true;
      r.TimeData = TrgTimeText(d.TrgDat, false);
      break;
    default:
      break;  // a type outside the table: its name only
  }
  QString secs;
  // The product is in ms and three decimals turn it into seconds: 100 records at 2 ms are 200,
  // shown as "0.200[s]".
  IntDecToText(static_cast<int32_t>(uint32_t(d.SetBTrg) * d.BfCy), 3, u'.', &secs);
  r.BfrTrgr = secs + QStringLiteral("[s]");
  r.BfrTrgrRcrd = FormatMsg(MsgText(kMsgBfrTrgRcrd), {int(d.SetBTrg)});
  r.OccrTime = TrgTimeText(d.TrgTime, true);
  // The marker uses GetBTrg, not the SetBTrg of the texts above, so the two positions can differ.
  r.Marker = d.GetBTrg != 0;
  r.MarkerX = double(uint32_t(d.GetBTrg) * d.BfCy);
  return r;
}

void PrssPioCodesOfFile(const SMonitPrssDat& d, int16_t in[16], int16_t out[16]) {
  for (int p = 0; p < 16; ++p) {
    const uint16_t ci = d.PioFnc[0][p], co = d.PioFnc[1][p];
    // 0xFFFF is tested first, because it also lies outside the table and would otherwise become 0.
    in[p] = ci == 0xFFFF ? int16_t(-1) : ci < kQntPioInFnc ? static_cast<int16_t>(ci) : int16_t(0);
    out[p] = co == 0xFFFF ? int16_t(-1) : co < kQntPioOutFnc ? static_cast<int16_t>(co) : int16_t(0);
  }
}

}  // namespace tavi
