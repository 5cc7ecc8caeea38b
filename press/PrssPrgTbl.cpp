/*
 * Holds the press programs as editable cell texts and switches beside their binary records, and
 * applies the limit and order rules to them. Loading fills the records from file words, shows them
 * as cells, computes limits and clears the change marks. Edits go into the cells and switches and
 * are marked as changed; saving builds new records from them. Comments and the judgement kind are
 * exceptions, as edits write them into the record at once. Limits depend on the mode and the
 * judgement kind, so they must be recomputed whenever either changes.
 */
#include "press/PrssPrgTbl.h"

#include <algorithm>
#include <cstring>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"

namespace tavi {

namespace {

constexpr int kErrTooSmall = 260;
constexpr int kErrTooLarge = 261;
constexpr int kErrAprchExpl = 297;  // approach end < explore limit
constexpr int kErrAprchPrss = 298;  // approach end <= press end
constexpr int kErrExplPrss = 299;   // explore limit <= press end
constexpr int kErrOrgPrss = 300;    // origin <= press end
// These three mean that a judgement maximum lies below its minimum, for position, distance or
// load.
constexpr int kErrJdgPos = 301;
constexpr int kErrJdgDist = 302;
constexpr int kErrJdgLoad = 303;

// In these modes the press end and switch position are distances, limited to 1..span, and not axis
// positions.
bool DistMode(int mode) { return mode == 2 || mode == 6; }

}  // namespace

CPrssPrgTbl::CPrssPrgTbl(bool online, int count) : online_(online), count_(std::clamp(count, 0, kQntPrssPrgMax)) {
  std::memset(Rec, 0, sizeof Rec);
  std::fill(std::begin(Mode), std::end(Mode), -1);
  std::fill(std::begin(Link), std::end(Link), -1);
  std::fill(std::begin(Gain), std::end(Gain), 0);
  // Covers all slots and not just the first count_, so that raising the count later exposes
  // initialized programs.
  for (int p = 0; p < kQntPrssPrgMax; ++p) {
    SwAprch[p] = SwExpl[p] = SwDprs[p] = SwRtrn[p] = true;
    SwNoRtrn[p] = SwJdgDist[p] = false;
    for (int i = 0; i < kQntPrssItem; ++i) {
      Chg[p][i] = false;
      Init[p][i] = 0;
    }
  }
}

void CPrssPrgTbl::SetCount(int n) { count_ = std::clamp(n, 0, kQntPrssPrgMax); }

// ---- Rules ------------------------------------------------------------------------

void CPrssPrgTbl::SetPrssItemLmt(int prg, int mode) {
  // Start from the table's fixed limits; the steps below override them, and items they leave out
  // keep these values.
  if (prg < 0 || prg >= kQntPrssPrgMax) return;
  SPrssItemLmt* lmt = Lmt[prg];
  int32_t* init = Init[prg];
  for (int i = 0; i < kQntPrssItem; ++i) {
    const SPrssItemDef& d = PrssItemTbl[i];
    lmt[i] = {d.Max, d.Min, d.Digits, d.Decimals, d.Kind};
    init[i] = 0;
  }
  LmtSet = true;
  const auto both = [&](std::initializer_list<int> items, int32_t mx, int32_t mn) {
    for (int i : items) lmt[i].Max = mx, lmt[i].Min = mn;
  };
  const auto ini = [&](std::initializer_list<int> items, int32_t v) {
    for (int i : items) init[i] = v;
  };
  // Without an axis the table limits stay, except that distances start at 1 (0.001). The default
  // time limit of 600 shows as 60.0 and the speeds of 100 as 1.00.
  if (!axis_) {
    if (DistMode(mode)) {
      for (int i : {kPiPrssEnd, kPiPrssSwPos}) lmt[i].Min = 1, init[i] = 1;
    }
    init[kPiTimeLmtPrg] = 600;
    init[kPiExplVel] = 100;
    init[kPiPrssSwVel] = 100;
    return;
  }
  const IPrssAxis& a = *axis_;
  const int32_t limm = a.Long(mi::LIMM), liml = a.Long(mi::LIML), maxv = a.Long(mi::MAXV);
  const int32_t maxa = a.Long(mi::MAXA), maxd = a.Long(mi::MAXD), mxph = a.Long(pi::MXPH);
  const int32_t mxpf = a.Long(pi::MXPF), sedv = a.Long(pi::SEDV), mxpv = a.Long(pi::MXPV);
  const int32_t vcmd = a.Long(mi::VCMD), acmd = a.Long(mi::ACMD), pshv = a.Long(pi::PSHV);
  const int32_t fprs = a.Long(pi::FPRS), minv = a.Long(mi::MINV), lcap = a.Long(pi::LCAP);
  // 0.15 mm inside the soft limits (0.01 mm), in 0.001 mm.
  const int32_t posMax = (limm - 15) * 10, posMin = (liml + 15) * 10, span = posMax - posMin;

  // Example: limits of 20000 and 0 (200.00 and 0.00 mm) give posMax 199850, posMin 150 and span
  // 199700.
  both({3, 11, 12, 20, 28, 34, 38}, posMax, posMin);
  both({7, 8, 35, 36}, 9999, 0);
  // The judgement maximum may exceed the press maximum by 10 percent: 5000 allows 5500. Integer
  // division drops any fraction.
  both({13}, mxpf * 11 / 10, 0);
  both({14}, mxpf, 0);
  both({17, 48}, maxv, minv);
  both({24}, mxph, minv);
  both({30, 39, 42}, mxpv, minv);
  both({18, 25, 31, 43, 49}, maxa, 1);
  both({19, 26, 32, 44, 50}, maxd, 1);
  both({21, 27, 33, 37}, mxpf, 1);
  both({45}, mxpf, lcap / 20);
  // These overrides must follow the general position limits above, which would otherwise replace
  // them.
  if (DistMode(mode)) both({34, 38}, span, 1);
  // Reads the flag from the record and not SwJdgDist, so callers must update the record first. A
  // judgement distance may be negative.
  if (Rec[prg].FlgPrg & kPrgFlgJdgDist) both({11, 12}, span, -span);

  ini({4}, fprs & 1);
  ini({8}, 600);
  ini({17, 48}, vcmd);
  ini({18, 19, 25, 26, 31, 32, 43, 44, 49, 50}, acmd);
  ini({21, 33, 37, 45}, mxpf);
  ini({24}, sedv);
  ini({27}, mxpf / 10);
  ini({28}, posMax);
  ini({34, 38}, DistMode(mode) ? span : posMax);
  ini({30, 42}, pshv);
  // Raised to minv when needed, so the default does not fall below the item's own minimum.
  ini({39}, std::max(minv, 100));
}

void CPrssPrgTbl::SetAllLmt() {
  for (int p = 0; p < kQntPrssPrgMax; ++p) SetPrssItemLmt(p, Mode[p]);
}

bool CPrssPrgTbl::StageOn(int prg, int group) const {
  switch (group) {
    case 2: return SwAprch[prg];
    case 3: return SwExpl[prg];
    case 5: return SwDprs[prg];
    case 6: return SwRtrn[prg];
    // The overall, judgement and press groups have no switch of their own.
    default: return true;
  }
}

bool CPrssPrgTbl::IsPrssCellActive(int prg, int item) const {
  if (prg < 0 || prg >= kQntPrssPrgMax || item < 0 || item >= kQntPrssItem) return false;
  // The mode stays open on an undefined program, because choosing one is what defines it. The
  // comment needs mode 0 or more, the remaining items mode 1 or more.
  if (item == kPiMode) return true;
  if (item == kPiCmnt) return Mode[prg] >= 0;
  if (Mode[prg] < 1) return false;
  const SPrssItemDef& d = PrssItemTbl[item];
  // A stage's own enable item (its first row) stays editable.
  return d.Row > 1 ? StageOn(prg, d.Group) : true;
}

// Needs the limits to be set beforehand. A readable number is rewritten in its standard form even
// when it then fails a limit, so a caller that refuses the input must restore the old text itself.
int CPrssPrgTbl::ChkPrssCell(int prg, int item) {
  if (Mode[prg] == -1) return 0;
  const SPrssItemLmt& l = Lmt[prg][item];
  QString& cell = Cell[prg][item];
  if (cell.trimmed().isEmpty()) return kErrInputData;
  if (l.Kind != kPrssKindNumber) return 0;
  int32_t v = 0;
  if (ParsePrssNum(cell, l.Decimals, &v) != 1) return kErrInputData;
  cell = PrssNumText(v, l.Decimals);
  if (v < l.Min) return kErrTooSmall;
  if (v > l.Max) return kErrTooLarge;
  return 0;
}

bool CPrssPrgTbl::ModeOffered(int mode) const {
  if (mode < 0 || mode > 31) return false;
  // Each bit of the parameter stands for one mode: a value of 5 offers modes 0 and 2. If the axis
  // lacks the parameter, modes 0 to 8 are offered.
  if (axis_ && axis_->Has(mi::PME0)) return (static_cast<uint32_t>(axis_->Long(mi::PME0)) >> mode) & 1u;
  return mode <= 8;
}

int CPrssPrgTbl::CellVal(int prg, int item, int32_t* v) const {
  // Takes the decimals from the fixed table, so it works before any limits have been set.
  return ParsePrssNum(Cell[prg][item], PrssItemTbl[item].Decimals, v);
}

// Returns the first broken rule and puts the cell to blame in *item, or -1 there when the program
// passes. It compares cells with each other; the range of a single cell is left to ChkPrssCell.
int CPrssPrgTbl::ChkPrssPrg(int prg, int* item) const {
  int dummy;
  int& at = item ? *item : dummy;
  at = -1;
  const int mode = Mode[prg];
  if (!ModeOffered(mode)) {
    at = kPiMode;
    return kErrInputData;
  }
  // Every position the order checks compare must be there: a blank cell
  // would be written as 0.
  const auto read = [&](int it, int32_t* v) {
    if (CellVal(prg, it, v) == 1) return true;
    at = it;
    return false;
  };
  int32_t aprchEnd = 0, explLmt = 0, prssEnd = 0, org = 0;
  const bool aprch = SwAprch[prg], expl = SwExpl[prg], dist = DistMode(mode);
  if (aprch && !read(kPiAprchEnd, &aprchEnd)) return kErrInputData;
  if (expl && !read(kPiExplLmt, &explLmt)) return kErrInputData;
  // A distance cannot be compared with positions, so distance modes skip the origin check and the
  // later press end checks.
  if (!dist) {
    if (!read(kPiPrssEnd, &prssEnd) || !read(kPiOrg, &org)) return kErrInputData;
    if (prssEnd < org) return at = kPiPrssEnd, kErrOrgPrss;
  }
  // Equal positions fail here, while the press end may equal the origin, approach end or explore
  // limit. The comma expression sets the item and returns the code.
  if (aprch && expl && aprchEnd >= explLmt) return at = kPiAprchEnd, kErrAprchExpl;
  if (aprch && !dist && prssEnd < aprchEnd) return at = kPiPrssEnd, kErrAprchPrss;
  if (expl && !dist && prssEnd < explLmt) return at = kPiPrssEnd, kErrExplPrss;
  int32_t hi = 0, lo = 0;
  if (!read(kPiJdgPosMax, &hi) || !read(kPiJdgPosMin, &lo)) return kErrInputData;
  // Equal limits pass; the code depends on whether the values are distances or positions.
  if (hi < lo) return at = kPiJdgPosMax, SwJdgDist[prg] ? kErrJdgDist : kErrJdgPos;
  if (!read(kPiJdgLoadMax, &hi) || !read(kPiJdgLoadMin, &lo)) return kErrInputData;
  if (hi < lo) return at = kPiJdgLoadMax, kErrJdgLoad;
  return 0;
}

// ---- Cells and records ----------------------------------------------------------------

int CPrssPrgTbl::CellsToRec(int prg, SPrssPrg* out, int* badItem) const {
  SPrssPrg r;
  std::memset(&r, 0, sizeof r);
  for (int i = 0; i < kQntPrssItem; ++i) {
    if (PrssItemTbl[i].Kind != kPrssKindNumber) continue;
    int32_t v = 0;
    // A blank cell returns 0 and is stored as 0; unreadable text alone fails, and *out is then
    // left as it was.
    if (ParsePrssNum(Cell[prg][i], PrssItemTbl[i].Decimals, &v) < 0) {
      if (badItem) *badItem = i;
      return -1;
    }
    SetPrssItemVal(&r, i, v);
  }
  r.ModePrss = static_cast<int16_t>(Mode[prg]);
  r.NoPrgLink = static_cast<int16_t>(Link[prg]);
  // The gain set takes bits 20 and 21: gain 2 with just the approach stage on gives 0x200100.
  uint32_t f = static_cast<uint32_t>(Gain[prg] & 3) << kPrgFlgGainShift;
  if (SwJdgDist[prg]) f |= kPrgFlgJdgDist;
  if (SwNoRtrn[prg]) f |= kPrgFlgNoRtrn;
  if (SwAprch[prg]) f |= kPrgFlgAprch;
  if (SwExpl[prg]) f |= kPrgFlgExpl;
  if (SwDprs[prg]) f |= kPrgFlgDprs;
  if (SwRtrn[prg]) f |= kPrgFlgRtrn;
  r.FlgPrg = f;
  // Taken from the record and not the cell text, so the stored bytes pass through without another
  // conversion.
  std::memcpy(r.Cmnt, Rec[prg].Cmnt, sizeof r.Cmnt);
  // An undefined program is written with fixed values: no link, the four stages on and a time
  // limit of 600.
  if (r.ModePrss == -1) {
    r.NoPrgLink = -1;
    r.FlgPrg |= kPrgFlgStages;
    r.TimeLmtPrg = 600;
  }
  *out = r;
  return 0;
}

void CPrssPrgTbl::ShowPrg(int prg) {
  const SPrssPrg& r = Rec[prg];
  Mode[prg] = r.ModePrss;
  if (Mode[prg] == -1) return;
  Link[prg] = r.NoPrgLink;
  Gain[prg] = static_cast<int32_t>((r.FlgPrg >> kPrgFlgGainShift) & 3);
  SwJdgDist[prg] = r.FlgPrg & kPrgFlgJdgDist;
  SwNoRtrn[prg] = r.FlgPrg & kPrgFlgNoRtrn;
  SwAprch[prg] = r.FlgPrg & kPrgFlgAprch;
  SwExpl[prg] = r.FlgPrg & kPrgFlgExpl;
  SwDprs[prg] = r.FlgPrg & kPrgFlgDprs;
  SwRtrn[prg] = r.FlgPrg & kPrgFlgRtrn;
  Cell[prg][kPiCmnt] = PrssCmntText(r);
  for (int i = 0; i < kQntPrssItem; ++i)
    if (PrssItemTbl[i].Kind == kPrssKindNumber) Cell[prg][i] = PrssNumText(GetPrssItemVal(r, i), PrssItemTbl[i].Decimals);
}

void CPrssPrgTbl::ShowAll() {
  for (int p = 0; p < count_; ++p) ShowPrg(p);
  // Must follow the loop, because the choice texts are made from the switches and modes it sets.
  PrgListCellsText();
}

QString CPrssPrgTbl::ChoiceText(int prg, int item) const {
  const auto onOff = [](bool on) { return MsgText(on ? 1274 : 1275); };
  switch (item) {
    case kPiMode:
      if (Mode[prg] == -1) return {};
      // Mode 0 uses the same text as a switched-off stage.
      return Mode[prg] == 0 ? MsgText(1275) : QString::number(Mode[prg]);
    case kPiNoRtrn: return MsgText(SwNoRtrn[prg] ? 1388 : 1387);
    case kPiLink: return Link[prg] == -1 ? MsgText(1388) : QString::number(Link[prg]);
    case kPiGain: return QString::number(Gain[prg]);
    case kPiJdgKind: return MsgText(SwJdgDist[prg] ? 1385 : 1384);
    case kPiAprchOn: return onOff(SwAprch[prg]);
    case kPiExplOn: return onOff(SwExpl[prg]);
    case kPiDprsOn: return onOff(SwDprs[prg]);
    case kPiRtrnOn: return onOff(SwRtrn[prg]);
    default: return {};
  }
}

void CPrssPrgTbl::PrgListCellsText() {
  for (int p = 0; p < count_; ++p)
    for (int i = 0; i < kQntPrssItem; ++i)
      if (PrssItemTbl[i].Kind == kPrssKindChoice) Cell[p][i] = ChoiceText(p, i);
}

void CPrssPrgTbl::DfltPrgCells(int prg) {
  // Uses Init, so SetPrssItemLmt must have run for the new mode. Starting at 3 leaves the comment
  // and mode alone.
  for (int i = 3; i < kQntPrssItem; ++i)
    if (PrssItemTbl[i].Kind == kPrssKindNumber) Cell[prg][i] = PrssNumText(Init[prg][i], Lmt[prg][i].Decimals);
  Link[prg] = -1;
  Gain[prg] = 0;
  SwAprch[prg] = SwExpl[prg] = SwDprs[prg] = SwRtrn[prg] = true;
  SwNoRtrn[prg] = Init[prg][kPiNoRtrn] != 0;
}

// ---- Editing ------------------------------------------------------------------------

int CPrssPrgTbl::CommitPrssCell(int prg, int item, const QString& startText) {
  if (Cell[prg][item].trimmed() == startText.trimmed()) return 0;
  if (PrssItemTbl[item].Kind == kPrssKindNumber) {
    if (const int code = ChkPrssCell(prg, item); code != 0) {
      Cell[prg][item] = startText;
      return code;
    }
  }
  MarkPrssCellChg(prg, item, true);
  return 0;
}

bool CPrssPrgTbl::ChooseMode(int prg, int mode) {
  if (mode == Mode[prg]) return false;
  // Comes before the defaults, which are read from the values this call computes.
  SetPrssItemLmt(prg, mode);
  // Mode still holds the old value here. Defaults are filled in just when an undefined program
  // gets its first mode; a later change keeps the typed numbers.
  if (Mode[prg] == -1) {
    DfltPrgCells(prg);
    for (int i = 3; i < kQntPrssItem; ++i)
      if (PrssItemTbl[i].Row != 0) Chg[prg][i] = true;
  }
  Mode[prg] = mode;
  MarkPrssCellChg(prg, kPiMode, true);
  PrgListCellsText();
  return true;
}

bool CPrssPrgTbl::ChooseLink(int prg, int link) {
  if (link == Link[prg]) return false;
  Link[prg] = link;
  MarkPrssCellChg(prg, kPiLink, true);
  PrgListCellsText();
  return true;
}

bool CPrssPrgTbl::ChooseGain(int prg, int gain) {
  if (gain == Gain[prg]) return false;
  Gain[prg] = gain;
  MarkPrssCellChg(prg, kPiGain, true);
  PrgListCellsText();
  return true;
}

int CPrssPrgTbl::Toggle(int prg, int item, int* checked) {
  int code = 0, at = -1;
  switch (item) {
    case kPiNoRtrn: SwNoRtrn[prg] = !SwNoRtrn[prg]; break;
    case kPiJdgKind:
      SwJdgDist[prg] = !SwJdgDist[prg];
      // The record's flag has to change before the limits are recomputed from it.
      Rec[prg].FlgPrg = SwJdgDist[prg] ? Rec[prg].FlgPrg | kPrgFlgJdgDist : Rec[prg].FlgPrg & ~kPrgFlgJdgDist;
      SetPrssItemLmt(prg, Mode[prg]);
      break;
    case kPiAprchOn:
      SwAprch[prg] = !SwAprch[prg];
      at = kPiAprchEnd;
      break;
    case kPiExplOn:
      SwExpl[prg] = !SwExpl[prg];
      at = kPiExplLmt;
      break;
    case kPiDprsOn: SwDprs[prg] = !SwDprs[prg]; break;
    case kPiRtrnOn: SwRtrn[prg] = !SwRtrn[prg]; break;
    default: return 0;
  }
  MarkPrssCellChg(prg, item, true);
  PrgListCellsText();
  // The end position is checked after switching the stage either way. An error code does not undo
  // the switch; it tells the caller that the cell named in *checked needs attention.
  if (at >= 0) code = ChkPrssCell(prg, at);
  if (checked) *checked = at;
  return code;
}

bool CPrssPrgTbl::SetComment(int prg, const QString& text) {
  SPrssPrg r = Rec[prg];
  SetPrssCmnt(&r, text);
  // Compares the bytes after cutting, so a text that differs only beyond the 64-byte limit is no
  // change.
  if (std::memcmp(r.Cmnt, Rec[prg].Cmnt, sizeof r.Cmnt) == 0) return false;
  std::memcpy(Rec[prg].Cmnt, r.Cmnt, sizeof r.Cmnt);
  Cell[prg][kPiCmnt] = PrssCmntText(Rec[prg]);
  MarkPrssCellChg(prg, kPiCmnt, true);
  return true;
}

void CPrssPrgTbl::MarkPrssCellChg(int prg, int item, bool on) {
  Chg[prg][item] = on;
  // Clearing one mark may or may not leave others, so the flag is worked out again from all slots,
  // stopping at the first changed program.
  AnyChg = false;
  for (int p = 0; p < kQntPrssPrgMax && !AnyChg; ++p) AnyChg = PrgChanged(p);
}

void CPrssPrgTbl::ClearPrssCellChg() {
  for (auto& row : Chg) std::fill(std::begin(row), std::end(row), false);
  AnyChg = false;
}

bool CPrssPrgTbl::PrgChanged(int prg) const {
  return std::any_of(std::begin(Chg[prg]), std::end(Chg[prg]), [](bool b) { return b; });
}

// ---- Files --------------------------------------------------------------------------

void CPrssPrgTbl::ToFileWords(uint16_t* words) const {
  std::fill(words, words + kQntPrgFileWord, uint16_t{0});
  for (int p = 0; p < count_; ++p) {
    SPrssPrg r;
    // If a cell cannot be read, the last stored record is written for that program.
    if (CellsToRec(p, &r) != 0) r = Rec[p];
    PutPrssPrgInFileBuf(words, r, p);
  }
}

void CPrssPrgTbl::FromFileWords(const uint16_t* words, int count) {
  // The clamped count bounds the loop below, whatever count the caller passes.
  SetCount(count);
  for (int p = 0; p < count_; ++p) {
    uint32_t items[kQntPrssPrgItem] = {};
    // Each value spans two words, high word first: 0x0001 and 0x86A0 give 100000. Items past
    // kQntPrssPrgXfer stay 0.
    for (int k = 0; k < kQntPrssPrgXfer; ++k)
      items[k] = static_cast<uint32_t>(words[kQntPrssPrgReg * p + 2 * k]) << 16 | words[kQntPrssPrgReg * p + 2 * k + 1];
    std::memset(&Rec[p], 0, sizeof Rec[p]);
    PrssPrgRegsToRec(items, &Rec[p]);
  }
  ShowAll();
  // Runs after ShowAll because the limits need each program's mode; the marks are cleared last, as
  // the cells now match the loaded words.
  SetAllLmt();
  ClearPrssCellChg();
}

}  // namespace tavi
