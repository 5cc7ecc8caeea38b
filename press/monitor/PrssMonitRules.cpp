/*
 * Turns what the settings dialog holds into values the engine can store, and supplies the lists
 * the dialog offers. The list functions return entries in display order, and the position
 * functions search the same lists, so a code and its list position convert both ways.
 * CheckPrssMonitSet collects the entries in a local set and copies it out at the end;
 * ApplyPrssMonitSet then writes it to the engine. No state is kept here between calls.
 */
#include "press/monitor/PrssMonitRules.h"

#include <algorithm>

#include "common/NumUtil.h"
#include "data/CntlrModel.h"
#include "press/monitor/PrssMonitCore.h"

namespace tavi {

std::vector<SMonitChItem> PrssChannelChoices(const std::vector<SMonitChItem>& items, bool maker) {
  std::vector<SMonitChItem> out;
  for (const SMonitChItem& e : items)
    if (maker || e.MakerOnly == 0) out.push_back(e);
  return out;
}

int PrssChannelPos(const std::vector<SMonitChItem>& choices, int code) {
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].Code == code) return static_cast<int>(i);
  return -1;
}

std::vector<STrgChoice> PrssDataTypeList(bool maker) {
  if (maker) return {{1294, kTrgPioIn}, {1295, kTrgPioOut}, {1296, kTrgWord}, {1297, kTrgDword}, {1298, kTrgTime}};
  return {{1294, kTrgPioIn}, {1295, kTrgPioOut}, {1298, kTrgTime}};
}

// The list must have been filled with the same maker flag: the time is at position 4 in maker mode
// but at 2 otherwise.
int PrssDataTypePos(bool maker, uint16_t code) {
  const auto l = PrssDataTypeList(maker);
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].Value == code) return static_cast<int>(i);
  return -1;
}

std::vector<STrgChoice> PrssTrgTypeList(uint16_t datType) { return TrgCondList(datType, true); }

uint16_t PrssCycleMax(uint16_t modelCode) { return SrvBufCycleMax(CntlrTypeToParaSet(modelCode)); }

// Zero means not set at both levels. With a limit of 1000, engine 0 and controller 2000 give 1000,
// and 0 with 0 gives 1.
uint16_t PrssOpenCycle(uint16_t engineCycle, uint16_t controllerCycle, uint16_t cycleMax) {
  uint16_t c = engineCycle != 0 ? engineCycle : controllerCycle;
  if (c == 0) c = 1;
  return std::min(c, cycleMax);
}

SRtcDateTime PrssTrgDatePreset(bool clockRead, uint32_t timn, const QDateTime& pcNow) {
  SRtcDateTime t;
  if (clockRead && CnvSecToDateRtc(timn, &t) == 0) return t;
  const QDate d = pcNow.date();
  const QTime h = pcNow.time();
  // The year is stored as an offset from 2000, so 2024 becomes 24 and years outside the range are
  // clamped to 0 or 99.
  t.Year = static_cast<uint8_t>(std::clamp(d.year() - 2000, 0, 99));
  t.Month = static_cast<uint8_t>(d.month());
  t.Day = static_cast<uint8_t>(d.day());
  t.Hour = static_cast<uint8_t>(h.hour());
  t.Minute = static_cast<uint8_t>(h.minute());
  t.Second = static_cast<uint8_t>(h.second());
  return t;
}

PrssSetField CheckPrssMonitSet(const SPrssMonitForm& f, uint16_t cycleMax, uint32_t maxRecords,
                               SPrssMonitSet* out) {
  SPrssMonitSet s;
  s.Ch3Item = f.Ch3Item;
  s.Ch4Item = f.Ch4Item;
  // The cycle comes first because the pre-trigger seconds are converted to records with it below.
  if (!CycleTextOk(f.Cycle, cycleMax)) return PrssSetField::Cycle;
  s.Cycle = static_cast<uint16_t>(f.Cycle.trimmed().toUInt());
  s.DatType = f.DatType;
  switch (f.DatType) {
    case kTrgPioIn:
    case kTrgPioOut:
      s.TrgType = f.TrgType;
      s.DatId = f.DatId;
      break;
    case kTrgWord:
    case kTrgDword: {
      s.TrgType = f.TrgType;
      s.DatId = f.DatId;
      int32_t v = 0;
      if (!ParseTrgrValue(f.Data, f.DataHex, f.DatType, &v)) return PrssSetField::Data;
      // The signed value is kept as its 32-bit pattern, so -1 is stored as 0xFFFFFFFF; LoadSetting
      // casts it back.
      s.TrgDat = static_cast<uint32_t>(v);
      s.RdxData = f.DataHex ? 1 : 0;
      // Text in the mask field is ignored unless the condition uses a mask; Mask and RdxMask then
      // stay 0.
      if (TrgCondHasMask(f.TrgType)) {
        if (!ParseTrgrValue(f.Mask, f.MaskHex, f.DatType, &v)) return PrssSetField::Mask;
        s.Mask = static_cast<uint32_t>(v);
        s.RdxMask = f.MaskHex ? 1 : 0;
      }
      break;
    }
    case kTrgTime:
      if (ChkDateRtc(f.Date) != 0) return PrssSetField::Date;
      s.TrgDat = CnvDateToSecRtc(f.Date);
      break;
    default:
      return PrssSetField::None;
  }
  const QString pre = f.PreTrg.trimmed();
  double sec = 0;
  if (!pre.isEmpty() && DecToDbl(pre, &sec) != 0) return PrssSetField::PreTrg;
  s.SetBTrg = PreTrgRecords(sec, s.Cycle, static_cast<int>(maxRecords));
  *out = s;
  return PrssSetField::None;
}

void ApplyPrssMonitSet(CPrssMonitCore& core, const SPrssMonitSet& s) {
  // Channel indexes count from 0, so 2 and 3 are channels 3 and 4. Settings the chosen data type
  // does not use arrive as 0 and overwrite older ones.
  core.SetChannelItem(s.Ch3Item, 2);
  core.SetChannelItem(s.Ch4Item, 3);
  core.SetCycle(s.Cycle);
  core.SetDatType(s.DatType);
  core.SetTrgType(s.TrgType);
  core.SetDatId(s.DatId);
  core.SetMask(s.Mask);
  core.SetTrgDat(s.TrgDat);
  core.SetSetBTrg(s.SetBTrg);
  core.SetRdxMask(s.RdxMask);
  core.SetRdxData(s.RdxData);
}

}  // namespace tavi
