/*
 * Connects an axis's stored actuator setting with the tuning library and with the texts of the
 * position grid. A setting travels as six 32-bit words, which are packed, unpacked, compared and
 * turned into display texts here. The driver kind and a variant worked out from the axis's items
 * choose the attribute-data file the library reads. Library calls go through the one shared table
 * of SmplTuneLib(), so they fail until it is filled. SetDatDerivedActuator has to run before
 * GetMaxAccSMotion, which uses the lead and friction values it stores.
 */
#include "position/tune/ActSet.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/FrmtVal.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "common/NumUtil.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/AxisData.h"
#include "data/AxisDataStore.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/TuneItems.h"
#include "tunelib/RavActSet.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

// One object for the whole program, built on the first call and returned by reference so that it
// can be filled in place.
STuneLib& SmplTuneLib() {
  static STuneLib lib;
  return lib;
}

namespace {

// Null until the library is loaded. LeadOf dereferences it without a test, so its callers check
// first.
const RavEriZeviFnTbl* Fn() { return SmplTuneLib().fn; }

// Relies on the six items being numbered in a row from STN1 within one area; i runs from 0 to 5.
MapItemRef ActItem(int i) { return MapItemRef{mi::STN1.Area, mi::STN1.Item + i}; }

bool Bit(uint32_t v, int b) { return ((v >> b) & 1u) != 0; }

// Lead (linear) or reduction ratio (rotary) of a lead number.
int LeadOf(int model, int noLead, double* lead) { return RavLeadOf(*Fn(), model, noLead, lead); }

// Thousandths, to match the three decimals of FrmtLead: 2.5 becomes 2500.
int32_t LeadToVal(double lead) { return RoundToInt(lead * 1000.0); }

}  // namespace

// Word 0 holds the model in its low half and the lead number in its high half: model 5 with lead 2
// is 0x00020005. In word 1 the flags start at bit 16, so flag bits 4 and 5 are the bits 20 and 21
// tested in stn2 elsewhere. The stroke goes through uint16_t because a negative one would
// otherwise spill ones into the flags.
ActWords ActToWords(const SDatActuator& s) {
  return {uint32_t(s.NoModel) | (uint32_t(s.NoLead) << 16),
          uint32_t(uint16_t(s.Stroke)) | (uint32_t(s.Flags) << 16) | (uint32_t(s.Spare) << 24),
          uint32_t(s.Load[0]), uint32_t(s.Load[1]), uint32_t(s.Load[2]), uint32_t(s.Load[3])};
}

void ActFromWords(const ActWords& w, SDatActuator* s) {
  s->NoModel = uint16_t(w[0]);
  s->NoLead = uint16_t(w[0] >> 16);
  // The low half is read as signed, so 0xFFFF comes back as a stroke of -1.
  s->Stroke = int16_t(uint16_t(w[1]));
  s->Flags = uint8_t(w[1] >> 16);
  s->Spare = uint8_t(w[1] >> 24);
  for (int i = 0; i < 4; ++i) s->Load[size_t(i)] = int32_t(w[size_t(2 + i)]);
}

// Comparing the packed words leaves the derived fields out.
bool SameActWords(const SDatActuator& a, const SDatActuator& b) { return ActToWords(a) == ActToWords(b); }

const SFrmtVal& FrmtLead() {
  static const SFrmtVal f{1, 9999999, 4, 3, kFrmtDec, 0};
  return f;
}
const SFrmtVal& FrmtStroke() {
  static const SFrmtVal f{0, 99999, 5, 0, kFrmtDec, 0};
  return f;
}
// The same stored number reads differently by motion type, with three decimals for linear and six
// for rotary.
const SFrmtVal& FrmtLoad(bool rotary) {
  static const SFrmtVal lin{0, 999999, 3, 3, kFrmtDec, 0};
  static const SFrmtVal rot{0, 9999999, 1, 6, kFrmtDec, 0};
  return rotary ? rot : lin;
}

// For kind 2 two conditions pick the variant: BUDO non-zero with ATYP bit 18 set, and GSUL above
// 100. Both give 0, only the second 1, only the first 2, neither 3. An item the axis lacks counts
// as its condition not met. With the first met and GSUL at exactly 100 the result is 2.
int GetVariantDrvTune(int axis, int kind) {
  if (kind != 2) return 3;
  const bool hasBudo = HasMapItem(axis, mi::BUDO), hasGsul = HasMapItem(axis, mi::GSUL);
  const bool highOut = hasBudo && MapItemLong(axis, mi::BUDO) != 0 && Bit(uint32_t(MapItemLong(axis, mi::ATYP)), 18);
  const bool gainSched = hasGsul && MapItemLong(axis, mi::GSUL) > 100;
  if (!hasBudo) return hasGsul && gainSched ? 1 : 3;
  if (!hasGsul) return highOut ? 2 : 3;
  if (highOut) return gainSched ? 0 : 2;
  return gainSched ? 1 : 3;
}

// Tells whether the axis has all six items, not whether a setting is stored in them.
int IsActuatorSetInCntlr(int axis) {
  for (int i = 0; i < 6; ++i)
    if (!HasMapItem(axis, ActItem(i))) return 0;
  return 1;
}

int NameFileAtrDatActuator(int kind, int variant, int custom, QString* path) {
  const STuneLib& lib = SmplTuneLib();
  if (!lib.fn) return -1;
  // The library is offered 255 of the 256 zeroed characters, so the text stays terminated even
  // when it fills the buffer.
  char16_t buf[256] = {};
  if (lib.fn->GetDfltNameFileAtrDatActuatorRavEriZevi(buf, 255, kind, variant, custom) != 0) return -1;
  const QString name = QString::fromUtf16(buf);
  // The name goes under the data folder as it is: no folder of its own.
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))) return -1;
  *path = QDir(lib.dataFolder).filePath(name);
  return 0;
}

int LoadFileAtrDatActuator(int kind, int variant, int custom) {
  QString path;
  if (NameFileAtrDatActuator(kind, variant, custom ? 1 : 0, &path) != 0) return -1;
  // path owns the characters utf16() points to and has to live until the call returns.
  return Fn()->ReadFileAtrDatActuatorRavEriZevi(reinterpret_cast<const char16_t*>(path.utf16())) == 0 ? 0 : -1;
}

// Looks for the standard file (custom 0) only.
int ExistFileAtrDatActuator(int kind, int variant) {
  QString path;
  return NameFileAtrDatActuator(kind, variant, 0, &path) == 0 && QFileInfo(path).isFile() ? 1 : 0;
}

// Kinds 0, 1 and 3 pass without a look at the disk; kind 2 needs its data file, and other kinds
// are refused.
int ChkEnbTuneDrvKind(int axis, int kind) {
  if (kind == 0 || kind == 1 || kind == 3) return 1;
  if (kind == 2) return ExistFileAtrDatActuator(kind, GetVariantDrvTune(axis, kind));
  return 0;
}

bool ChkEnbSmplTune(int axis, bool libAvailable, int* fallback) {
  *fallback = 0;
  if (!libAvailable || !SmplTuneLib().Present()) return false;
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  if (!row || !row->EnbActDb || !IsActuatorSetInCntlr(axis)) return false;
  const int kind = GetDrvKindAxis(axis), variant = GetVariantDrvTune(axis, kind);
  // The standard file must exist even for an axis with custom data, since it is what the second
  // load below falls back to.
  if (!ExistFileAtrDatActuator(kind, variant)) return false;
  const bool custom = Bit(uint32_t(MapItemLong(axis, mi::STN2)), 21);
  if (LoadFileAtrDatActuator(kind, variant, custom) == 0) return true;
  if (LoadFileAtrDatActuator(kind, variant, 0) != 0) {
    MsgUi().ShowMsgBox(MsgTextAbs(1961), kMbOk | kMbIconWarning);
    return false;
  }
  *fallback = 1;
  return true;
}

// Gives 1 when the variant in force has no data file but one that other BUDO or GSUL values would
// select has. If GSUL at 150 selects variant 1 and only the file of variant 3 exists, the answer
// is 1.
int IsTuneBlockedBySetting(int axis) {
  const int kind = GetDrvKindAxis(axis);
  if (!IsActuatorSetInCntlr(axis) || kind != 2) return 0;
  if (ExistFileAtrDatActuator(kind, GetVariantDrvTune(axis, kind))) return 0;
  auto e = [&](int v) { return ExistFileAtrDatActuator(kind, v) != 0; };
  const bool gsul = HasMapItem(axis, mi::GSUL);
  if (HasMapItem(axis, mi::BUDO) && MapItemLong(axis, mi::BUDO) != 0) return e(3) || e(2) || (gsul && (e(0) || e(1)));
  return e(3) || (gsul && e(1));
}

// Keeps the word order of ActWords, so the result can go straight to ActFromWords.
void GetActuatorSetCache(int axis, ActWords* w) {
  for (int i = 0; i < 6; ++i) (*w)[size_t(i)] = uint32_t(MapItemLong(axis, ActItem(i)));
}

int ChkActuatorSet(uint32_t stn1, uint32_t stn2) {
  const RavEriZeviFnTbl* fn = Fn();
  return fn ? RavChkActuatorSet(*fn, stn1, stn2) : 0;
}

// Texts are collected in a local copy, so a return of -1 leaves *t untouched.
int GetTextActuatorSet(uint32_t stn1, uint32_t stn2, SActTexts* t) {
  SActTexts out;
  out.LeadLabel = MsgTextAbs(1146);
  out.StrokeLabel = MsgTextAbs(1148);
  // These are the words of a default SDatActuator: model and lead 0xFFFF, or stroke and flags 0.
  // Such a setting gets its labels only and counts as success.
  if (stn1 == 0xFFFFFFFFu || stn2 == 0) {
    *t = out;
    return 0;
  }
  if (ChkActuatorSet(stn1, stn2) != 1) return -1;
  const RavEriZeviFnTbl* fn = Fn();
  const int model = uint16_t(stn1), noLead = uint16_t(stn1 >> 16);
  out.Product = MsgTextAbs(Bit(stn2, 21) ? 1217 : 1216);
  const int type = TypeMotion(model);
  if (type < 0) return -1;
  if (type == 1) {
    out.LeadLabel = MsgTextAbs(1147);
    out.StrokeLabel = MsgTextAbs(1149);
  }
  // The library names the size it needs; sizes outside 1 to 4096 are refused, and the extra zero
  // keeps the name terminated.
  const int32_t size = fn->GetSizBuffStrTypeActuatorRavEriZevi();
  if (size <= 0 || size > 4096) return -1;
  std::vector<char16_t> name(size_t(size) + 1, u'\0');
  if (fn->GetStrTypeActuatorRavEriZevi(model, name.data(), size) != 0) return -1;
  out.Type = QString::fromUtf16(name.data());
  double lead = 0;
  if (LeadOf(model, noLead, &lead) != 0) return -1;
  // A lead of zero or less leaves the text empty without failing the call.
  if (lead > 0) {
    QString s;
    if (CnvValToTextFrmt(LeadToVal(lead), FrmtLead(), &s) != 0) return -1;
    CutZeroDecimal(s, &out.Lead);
  }
  if (CnvValToTextFrmt(int16_t(uint16_t(stn2)), FrmtStroke(), &out.Stroke) != 0) return -1;
  out.Posture = MsgTextAbs(Bit(stn2, 20) ? 1153 : 1152);
  *t = out;
  return 0;
}

int TypeMotion(int model) {
  if (!Fn()) return -1;
  int32_t type = 0;
  return Fn()->GetTypeMotionRavEriZevi(model, &type) == 0 ? type : -1;
}

int GetTextLoadActuatorSet(const SDatActuator& s, int pattern, QString* text) {
  if (pattern < 0 || pattern > 3) return -1;
  const int32_t load = s.Load[size_t(pattern)];
  // A negative load means none is set, which is success with an empty text.
  if (load < 0) {
    text->clear();
    return 0;
  }
  // If the motion type can't be read, TypeMotion gives -1 and the linear format is used.
  if (CnvValToTextFrmt(load, FrmtLoad(TypeMotion(s.NoModel) == 1), text) != 0) {
    text->clear();
    return -1;
  }
  return 0;
}

// Clears in *a the load-set bit of each load that differs: flags 0x13 with only load 0 different
// become 0x12. The loads themselves are not copied, and a difference in other fields alone returns
// false.
bool CmpLoadActuatorSet(SDatActuator* a, const SDatActuator& b) {
  if (SameActWords(*a, b)) return false;
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    if (a->Load[size_t(i)] != b.Load[size_t(i)]) {
      changed = true;
      a->Flags = uint8_t(a->Flags & ~(1u << i));
    }
  }
  return changed;
}

// Stroke and loads are not compared.
bool IsActuatorSetChanged(uint32_t stn1, uint32_t stn2, int model, int lead, bool vertical, bool custom) {
  return int(uint16_t(stn1)) != model || int(uint16_t(stn1 >> 16)) != lead || Bit(stn2, 20) != vertical ||
         Bit(stn2, 21) != custom;
}

int SetDatDerivedActuator(SDatActuator* s, int axis) {
  const RavEriZeviFnTbl* fn = Fn();
  if (!fn) return -1;
  double lead = 0, viscs = 0, dyn = 0;
  int32_t maxLoad = 0;
  // The lead comes first because the three later calls take it. Nothing is stored in *s until all
  // four have succeeded, so a failure keeps the old derived values.
  if (const int st = LeadOf(s->NoModel, s->NoLead, &lead)) return st;
  const int vertical = (s->Flags & kActFlagVertical) ? 1 : 0;
  if (const int st = fn->GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi(s->NoModel, lead, vertical, &maxLoad))
    return st;
  if (const int st = fn->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(s->NoModel, lead, &viscs)) return st;
  if (const int st = fn->GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(s->NoModel, lead, &dyn)) return st;
  s->Lead = lead;
  s->MaxLoad = maxLoad;
  s->Viscs = viscs;
  s->FrctnDyn = dyn;
  s->Scrv = uint16_t(MapItemLong(axis, mi::SCRV));
  return 0;
}

// Needs the derived fields filled in already. The pattern selects both the load and the gain.
int GetMaxAccSMotion(const SDatActuator& s, int axis, int32_t vel, int pattern, int option, int32_t* acc) {
  if (!Fn() || pattern < 0 || pattern > 3) return -1;
  return Fn()->GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(
      s.NoModel, s.Lead, s.Stroke, s.Load[size_t(pattern)], s.Viscs, s.FrctnDyn, (s.Flags & kActFlagVertical) ? 1 : 0,
      GetDrvKindAxis(axis), s.Scrv, GetGainSetPosFf(axis, pattern), vel, option, acc);
}

int32_t GetGainSetPosFf(int axis, int set) {
  static const MapItemRef items[] = {mi::PLFG, mi::PLF1, mi::PLF2, mi::PLF3};
  // A set out of range gives 0, which the caller can't tell from a stored 0.
  if (set < 0 || set > 3) return 0;
  return int32_t(uint16_t(MapItemLong(axis, items[set])));
}

bool ColTitleGainSet(int axis) { return Bit(MapItemVal(axis, mi::MVPT), 11) || !HasMapItem(axis, mi::CLD0); }

bool ChkTextFilled4(const QString& a, const QString& b, const QString& c, const QString& d) {
  return !a.isEmpty() && !b.isEmpty() && !c.isEmpty() && !d.isEmpty();
}

namespace {
int32_t TextScaled(const QString& text, double scale) {
  double x = 0;
  if (DecToDbl(text, &x) != 0) return 0;
  const double v = x * scale;
  // The range is tested before rounding, as the result has to fit 32 bits: "3000000" times 1000 is
  // too large and gives 0, just like unreadable text.
  return std::fabs(v) > 2147483647.0 ? 0 : RoundToInt(v);
}
}  // namespace

int32_t TextToIntX1000(const QString& text) { return TextScaled(text, 1000.0); }
int32_t TextToIntX100(const QString& text) { return TextScaled(text, 100.0); }

bool IsTextOne(const QString& text) {
  int32_t v = 0;
  return DecToInt(text, &v) == 0 && v == 1;
}

// An empty position gives incremental 1 with distance -1, meaning no distance known. A non-zero
// inc gives the size of the position in hundredths, "-12.34" becoming 1234; otherwise the row is
// absolute. An unreadable inc counts as zero, while an unreadable position returns -1 with the
// outputs unset.
int GetDistncIncCell(const QString& pos, const QString& inc, int* incremental, int32_t* distance) {
  if (pos.trimmed().isEmpty()) {
    *incremental = 1;
    *distance = -1;
    return 0;
  }
  int32_t incVal = 0;
  if (DecToInt(inc, &incVal) == 0 && incVal != 0) {
    double x = 0;
    if (DecToDbl(pos, &x) != 0) return -1;
    *incremental = 1;
    *distance = RoundToInt(std::fabs(x) * 100.0);
    return 0;
  }
  *incremental = 0;
  *distance = -1;
  return 0;
}

// The direction doesn't matter: "10.5" and "3" give 7500 either way round. An empty cell makes the
// distance 0, but an unreadable one counts as position 0.
int32_t GetDistncPntCells(const QString& a, const QString& b) {
  if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return 0;
  double x = 0, y = 0;
  if (DecToDbl(a, &x) != 0) x = 0;
  if (DecToDbl(b, &y) != 0) y = 0;
  return RoundToInt(std::fabs(y - x) * 1000.0);
}

}  // namespace tavi
