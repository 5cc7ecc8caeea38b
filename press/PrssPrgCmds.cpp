/*
 * Runs the table commands that touch many cells at once or bypass typing. Copy takes a snapshot of
 * a program's switches and cell texts; Paste writes it back and then rebuilds limits, change marks
 * and choice texts. The set-all command is split in two: the check yields a formatted text, which
 * the setter then spreads over the cells.
 */
#include "press/PrssPrgCmds.h"

#include <algorithm>

namespace tavi {

const int kPrssAdcItems[10] = {18, 19, 25, 26, 31, 32, 43, 44, 49, 50};
const int kPrssPosItems[7] = {3, 11, 12, 20, 28, 34, 38};

namespace {
constexpr int kPiAccPrss = 31;

bool IsNumber(int item) { return PrssItemTbl[item].Kind == kPrssKindNumber; }
}  // namespace

bool IsPrssAdcItem(int item) { return std::ranges::find(kPrssAdcItems, item) != std::end(kPrssAdcItems); }
bool IsPrssPosItem(int item) { return std::ranges::find(kPrssPosItems, item) != std::end(kPrssPosItems); }

void CPrssPrgClip::Copy(const CPrssPrgTbl& t, int prg) {
  // Starting from a blank buffer keeps texts of an earlier copy out; an undefined program (mode
  // -1) leaves just its mode here.
  buf_ = SDatPrgSrcCpy{};
  buf_.Mode = t.Mode[prg];
  if (buf_.Mode != -1) {
    buf_.NoRtrn = t.SwNoRtrn[prg];
    buf_.Link = t.Link[prg];
    buf_.Gain = t.Gain[prg];
    buf_.JdgDist = t.SwJdgDist[prg];
    buf_.Aprch = t.SwAprch[prg];
    buf_.Expl = t.SwExpl[prg];
    buf_.Dprs = t.SwDprs[prg];
    buf_.Rtrn = t.SwRtrn[prg];
    buf_.Text[kPiCmnt] = PrssCmntText(t.Rec[prg]);
    for (int i = 0; i < kQntPrssItem; ++i)
      if (IsNumber(i)) buf_.Text[i] = t.Cell[prg][i];
  }
  available_ = true;
}

bool CPrssPrgClip::Paste(CPrssPrgTbl& t, int prg) {
  if (!available_) return false;
  // Spent before the empty-over-empty test, so that case uses up the copy too.
  available_ = false;
  const SDatPrgSrcCpy& b = buf_;
  if (b.Mode == -1 && t.Mode[prg] == -1) return false;
  if (b.Mode == -1) {
    t.SwNoRtrn[prg] = t.SwJdgDist[prg] = false;
    t.SwAprch[prg] = t.SwExpl[prg] = t.SwDprs[prg] = t.SwRtrn[prg] = false;
    t.Link[prg] = 0;
    t.Gain[prg] = 0;
    SetPrssCmnt(&t.Rec[prg], QString());
    t.Cell[prg][kPiCmnt].clear();
    for (int i = 0; i < kQntPrssItem; ++i)
      if (IsNumber(i)) t.Cell[prg][i].clear();
  } else {
    t.SwNoRtrn[prg] = b.NoRtrn;
    t.SwJdgDist[prg] = b.JdgDist;
    t.SwAprch[prg] = b.Aprch;
    t.SwExpl[prg] = b.Expl;
    t.SwDprs[prg] = b.Dprs;
    t.SwRtrn[prg] = b.Rtrn;
    t.Link[prg] = b.Link;
    t.Gain[prg] = b.Gain;
    SetPrssCmnt(&t.Rec[prg], b.Text[kPiCmnt]);
    t.Cell[prg][kPiCmnt] = PrssCmntText(t.Rec[prg]);
    for (int i = 0; i < kQntPrssItem; ++i)
      if (IsNumber(i)) t.Cell[prg][i] = b.Text[i];
  }
  t.Mode[prg] = b.Mode;
  // The limits follow the new mode and judgement kind.
  t.Rec[prg].FlgPrg = b.JdgDist ? t.Rec[prg].FlgPrg | kPrgFlgJdgDist : t.Rec[prg].FlgPrg & ~kPrgFlgJdgDist;
  // Must come after the record's judgement flag is updated, since the limits read that flag and
  // not the switch.
  t.SetPrssItemLmt(prg, b.Mode);
  for (int i = 0; i < kQntPrssItem; ++i) t.Chg[prg][i] = true;
  // Item 0 is marked again for its side effect: the call recomputes the table-wide change flag
  // after the direct writes above.
  t.MarkPrssCellChg(prg, 0, true);
  t.PrgListCellsText();
  return true;
}

bool ChkPrssSetAllAdc(const CPrssPrgTbl& t, int prg, const QString& text, QString* formatted) {
  const SPrssItemLmt& l = t.Lmt[prg][kPiAccPrss];
  int32_t v = 0;
  if (ParsePrssNum(text.trimmed(), l.Decimals, &v) != 1 || v > l.Max || v < l.Min) return false;
  if (formatted) *formatted = PrssNumText(v, l.Decimals);
  return true;
}

int SetPrssSetAllAdc(CPrssPrgTbl& t, int prg, const QString& formatted) {
  int n = 0;
  for (int item : kPrssAdcItems) {
    // The comparison is by text, so the caller should pass the formatted result of the check.
    if (t.Cell[prg][item] == formatted) continue;
    t.Cell[prg][item] = formatted;
    t.MarkPrssCellChg(prg, item, true);
    ++n;
  }
  return n;
}

int TakePrssPosNow(CPrssPrgTbl& t, int prg, int item, int32_t pos) {
  const QString start = t.Cell[prg][item];
  t.Cell[prg][item] = PrssNumText(pos, 3);
  // The commit compares with the old text, so an unchanged position is not marked, and a refused
  // one is put back.
  return t.CommitPrssCell(prg, item, start);
}

bool FindPrssEmptyCell(const CPrssPrgTbl& t, int* prg, int* item) {
  for (int p = 0; p < t.Count(); ++p) {
    if (t.Mode[p] < 1) continue;
    for (int i = 2; i < kQntPrssItem; ++i) {
      // Blank cells of switched-off stages count as well.
      if (!IsNumber(i) || !t.Cell[p][i].trimmed().isEmpty()) continue;
      *prg = p;
      *item = i;
      return true;
    }
  }
  return false;
}

}  // namespace tavi
