#include "alarm/ErrDef.h"

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"

namespace tavi {

namespace {

// Alarm-slice indexes of the box's own texts.
constexpr int kErrTxtCodeFmt = 0;     // "%03X : "
constexpr int kErrTxtAxisFmt = 1;     // " [軸No.%d]"
constexpr int kErrTxtPntFmt = 2;      // " [ﾎﾟｼﾞｼｮﾝNo.%d]"
constexpr int kErrTxtAskReset = 3;    // "ｱﾗｰﾑをﾘｾｯﾄしますか?"
constexpr int kMsgPrgAlmHead = 1488;  // "\n\n[ﾌﾟﾛｸﾞﾗﾑｱﾗｰﾑｺｰﾄﾞ]\n"
constexpr int kMsgPrgNoFmt = 2083;    // " [ﾌﾟﾛｸﾞﾗﾑNo.%d]"

// The scan stops at the terminator; the bound only guards a table that
// lost it.
constexpr int kScanMax = 2000;

// The reset question: Yes/No with No the default.
constexpr unsigned kFlagsReset = kMbIconStop | kMbYesNo | kMbDefButton2;

int FindIn(const SErrDef* tbl, int size, int code) {
  if (code == 0) return -1;
  for (int i = 0; i < size && i < kScanMax && tbl[i].Code != 0; ++i)
    if (tbl[i].Code == code) return i;
  return -1;
}

void AppendDetails(QString& text, const SErrDef& rec) {
  for (int k = 0; k < rec.DtlCnt; ++k) text += MsgTextErr(rec.DtlTop + k) + u'\n';
}

bool IsQvAxis(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row && row->Family == kFamilyQv;
}

bool IsAxisNo(int axis) { return axis >= 0 && axis < kQntAxis; }

// The press-program part of code 0x094: the program alarm code and program
// number come from ALMP (13,22) of the axis.
void AppendPrssPrgAlarm(QString& text, int axis) {
  text += MsgTextAbs(kMsgPrgAlmHead);
  int32_t almp = 0;
  GetMapItemLong(axis, mi::ALMP.Area, mi::ALMP.Item, 0, &almp);  // press-program alarm code and program
  const int prgCode = static_cast<uint16_t>(static_cast<uint32_t>(almp) >> 16);
  const int prgNo = static_cast<int16_t>(almp & 0xFFFF);
  const bool prgKnown = prgNo >= 0 && prgNo < PrssPrgCount(axis);
  text += FormatMsg(MsgTextErr(kErrTxtCodeFmt), {prgCode});
  const int j = FindProgramAlarmRecord(prgCode);
  if (j < 0) return;
  if (PrgErrDefTbl[j].Title > 0) text += MsgTextErr(PrgErrDefTbl[j].Title);
  if (prgKnown) text += FormatMsg(MsgTextAbs(kMsgPrgNoFmt), {prgNo});
}

}  // namespace

int FindErrDef(int code) { return FindIn(ErrDefTbl, kQntErrDef, code); }

int FindProgramAlarmRecord(int code) { return FindIn(PrgErrDefTbl, kQntPrgErrDef, code); }

int GetErrCtgry(int code) {
  if (code <= 0) return -1;
  const int i = FindErrDef(code);
  if (i < 0) return kErrCtgryOther;
  if ((code >= 0x001 && code <= 0x03F) || (code >= 0x100 && code <= 0x4FF)) return -1;
  const int c = ErrDefTbl[i].Ctgry;
  return (c >= 0 && c < kQntErrCtgry) ? c : kErrCtgryOther;
}

void PrefixAlarmCategory(int axis, int code, QString& text) {
  if (axis < 0 || !IsAxisCnct(axis) || !IsQvAxis(axis)) return;
  const int c = GetErrCtgry(code);
  if (c < 0) return;
  text = MsgTextErr(ErrCtgryTbl[c].NameShort) + u':' + MsgTextErr(ErrCtgryTbl[c].NameLong) + u'\n' + text;
}

bool MsgErrOffersReset(int code, int axis) {
  // Without an axis there is no controller to reset (a request to station 0
  // would reset every controller on the line), so the box only reports.
  return code >= 0x080 && code <= 0x0FF && IsAxisNo(axis);
}

unsigned MsgErrBoxFlags(int code, int axis) {
  if (code >= 0x010 && code <= 0x07F) return kMbIconWarning;
  if (MsgErrOffersReset(code, axis)) return kFlagsReset;
  if (code >= 0x300 && code <= 0x3FF) return kMbIconStop | kMbTopMost;
  return kMbIconStop;
}

QString ComposeTextMsgErr(int code, int axis, int position) {
  QString text = FormatMsg(MsgTextErr(kErrTxtCodeFmt), {code});
  const int i = FindErrDef(code);
  if (i < 0) {
    text += QStringLiteral("\n\n");
  } else {
    const SErrDef& rec = ErrDefTbl[i];
    if (rec.Title > 0) text += MsgTextErr(rec.Title);
    if (axis >= 0) text += FormatMsg(MsgTextErr(kErrTxtAxisFmt), {axis});
    if (position >= 0) text += FormatMsg(MsgTextErr(kErrTxtPntFmt), {position});
    // The program part reads the axis's image; without an axis there is
    // nothing to read.
    if (code == kAlmPrssPrg && IsAxisNo(axis)) AppendPrssPrgAlarm(text, axis);
    text += QStringLiteral("\n\n");
    AppendDetails(text, rec);
  }
  PrefixAlarmCategory(axis, code, text);
  if (MsgErrOffersReset(code, axis)) text += MsgTextErr(kErrTxtAskReset) + u'\n';
  return text;
}

QString ComposeTextMsgErrPrg(int code, int axis, int program) {
  QString text = FormatMsg(QStringLiteral("%02X : "), {code});
  const int i = FindProgramAlarmRecord(code);
  if (i < 0) return text + QStringLiteral("\n\n");
  const SErrDef& rec = PrgErrDefTbl[i];
  if (rec.Title > 0) text += MsgTextErr(rec.Title);
  if (axis >= 0) text += FormatMsg(MsgTextErr(kErrTxtAxisFmt), {axis});
  if (program >= 0) text += FormatMsg(MsgTextAbs(kMsgPrgNoFmt), {program});
  text += QStringLiteral("\n\n");
  AppendDetails(text, rec);
  return text;
}

}  // namespace tavi
