/*
 * Builds the table of controller models at compile time and finds the model row and the parameter
 * set that belong to a type code. MakeRow joins the hand-written columns of kRowSrc with columns
 * worked out from the row number, MakeModelTbl does so for each row, and CntlrModelRow gives
 * access to the result. Identification is a separate search through kTypeCodes, whose Row is an
 * index into the same table. The row number ties these parts together, so the order of the rows is
 * part of their meaning. The tables are constant, so reading them needs no lock.
 */
#include "data/CntlrModel.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace tavi {

namespace {

constexpr bool In(int r, std::initializer_list<int> rows) {
  for (int x : rows)
    if (x == r) return true;
  return false;
}
constexpr bool InRange(int r, int lo, int hi) { return r >= lo && r <= hi; }

// The columns that are given row by row; every other column follows from
// the row number by the rules in MakeRow.
struct RowSrc {
  const char16_t* Name;
  const char16_t* ExtPnt;
  const char16_t* ExtPara;
  const char16_t* ExtBkup;
  int32_t Family;
  int32_t MaxPnt;
  int32_t QntUserPara;
};

// The position in this list is the model index. MakeRow and kTypeCodes refer to rows by that
// number, so a row inserted in the middle shifts the rules and codes of all rows after it. The
// last three values are family, position count and parameter rows: CT08 has family 1, 768
// positions and 143 parameter rows.
constexpr RowSrc kRowSrc[kQntCntlrModel] = {
    {u"CT00", u".ptx00", u".pmx00", u".bkx00", 0, 16, 17},
    {u"CT01", u".ptx00", u".prx00", u".bux00", 0, 16, 22},
    {u"CT02", u".ptx01", u".prx01", u".bux01", 0, 64, 22},
    {u"CT03", u".ptx02", u".pmx02", u".bkx02", 0, 64, 28},
    {u"CT04", u".ptx03", u".pmx03", u".bkx03", 0, 16, 28},
    {u"CT05", u".ptx02", u".pmx04", u".bkx04", 1, 64, 28},
    {u"CT06", u".ptx04", u".pmx04", u".bkx04", 1, 64, 53},
    {u"CT07", u".ptx03", u".pmx05", u".bkx05", 1, 16, 28},
    {u"CT08", u".ptx06", u".prx06", u".bkx06", 1, 768, 143},
    {u"CT09", u".ptx07", u".prx07", u".bkx07", 1, 768, 142},
    {u"CT10", u".ptx08", u".pmx08", u".bkx08", 1, 64, 91},
    {u"CT11", u".ptx09", u".prx09", u".bkx09", 1, 768, 143},
    {u"CT12", u".ptx10", u".prx10", u".bkx10", 2, 4, 20},
    {u"CT13", u".ptx11", u".prx11", u".bkx11", 2, 4, 20},
    {u"CT14", u".ptx12", u".prx12", u".bkx12", 1, 768, 165},
    {u"CT15", u".ptx13", u".prx13", u".bkx13", 1, 768, 166},
    {u"CT16", u".ptx14", u".pmx14", u".bkx14", 1, 768, 156},
    {u"CT17", u".ptx15", u".prx15", u".bkx15", 2, 4, 36},
    {u"CT18", u".ptx16", u".prx16", u".bkx16", 2, 4, 20},
    {u"CT19", u".ptx17", u".prx17", u".bkx17", 2, 4, 36},
    {u"CT20", u".ptx18", u".prx18", u".bkx18", 2, 4, 36},
    {u"CT21", u".ptx19", u".prx19", u".bkx19", 1, 256, 158},
    {u"CT22", u".ptx20", u".prx20", u".bkx20", 1, 0, 165},
    {u"CT23", u".ptx21", u".prx21", u".bkx21", 1, 768, 159},
    {u"CT24", u".ptx22", u".prx22", u".bkx22", 1, 768, 159},
    {u"CT25", u".ptx23", u".prx23", u".bkx23", 2, 4, 33},
    {u"CT26", u".ptx24", u".prx24", u".bkx24", 2, 4, 36},
    {u"CT27", u".ptx25", u".prx25", u".bkx25", 1, 768, 165},
    {u"CT28", u".ptx26", u".prx26", u".bkx26", 2, 4, 36},
    {u"CT29", u".ptx27", u".prx27", u".bkx27", 1, 768, 181},
    {u"CT30", u".ptx28", u".prx28", u".bkx28", 1, 768, 181},
    {u"CT31", u".ptx29", u".prx29", u".bkx29", 1, 768, 181},
    {u"CT32", u".ptx30", u".prx30", u".bkx30", 1, 768, 181},
    {u"CT33", u".ptx31", u".prx31", u".bkx31", 1, 768, 181},
    {u"CT34", u".ptx32", u".prx32", u".bkx32", 1, 768, 184},
    {u"CT35", u".ptx33", u".prx33", u".bkx33", 1, 0, 155},
    {u"CT36", u".ptx34", u".prx34", u".bkx34", 1, 0, 148},
    {u"CT37", u".prg", u".prx35", u".bkx35", 1, 0, 189},
    {u"CT38", u".ptx36", u".prx36", u".bkx36", 2, 0, 39},
    {u"CT39", u".ptx37", u".prx37", u".bkx37", 2, 0, 39},
    {u"CT40", u".ptx38", u".prx38", u".bkx38", 1, 0, 184},
    {u"CT41", u".ptx39", u".prx39", u".bkx39", 1, 768, 182},
    {u"CT42", u".ptx40", u".prx40", u".bkx40", 1, 0, 182},
    {u"CT43", u".ptx41", u".prx41", u".bkx41", 1, 768, 182},
    {u"CT44", u".ptx42", u".prx42", u".bkx42", 1, 64, 187},
    {u"CT45", u".ptx43", u".prx43", u".bkx43", 1, 64, 187},
    {u"CT46", u".ptx44", u".prx44", u".bkx44", 1, 64, 187},
    {u"CT47", u".ptx45", u".prx45", u".bkx45", 1, 0, 187},
    {u"CT48", u".ptx46", u".prx46", u".bkx46", 1, 0, 187},
    {u"CT49", u".ptx47", u".prx47", u".bkx47", 1, 0, 187},
    {u"CT50", u".ptx48", u".prx48", u".bkx48", 1, 768, 187},
    {u"CT51", u".ptx49", u".prx50", u".bkx50", 1, 768, 187},
    {u"CT52", u".ptx51", u".prx51", u".bkx51", 1, 768, 188},
    {u"QV", u".ptx52", u".prx52", u".bkx52", 3, 2, 6},
    {u"(Undefined)", u".ptx53", u".prx53", u".bkx53", 1, 768, 189},
};

// Makes a lookup table of N bytes with 1 at the numbers inside the closed ranges: {13, 16} sets
// 13, 14, 15 and 16. Because the results are constexpr, a range that runs past N stops the build
// instead of writing outside the array.
template <std::size_t N>
constexpr std::array<uint8_t, N> Flags(std::initializer_list<std::pair<int, int>> ranges) {
  std::array<uint8_t, N> a{};
  for (auto [lo, hi] : ranges)
    for (int i = lo; i <= hi; ++i) a[i] = 1;
  return a;
}

constexpr auto kEnbFncIn = Flags<kQntPioInFnc>({{0, 0}, {13, 16}, {18, 23}});
constexpr auto kEnbFncOut = Flags<kQntPioOutFnc>(
    {{0, 0}, {13, 16}, {18, 19}, {26, 28}, {32, 32}, {45, 45}, {68, 71}, {76, 77}, {80, 80}, {85, 87}});
// The same as kEnbFncOut with functions 30 and 31 added; keep the two lists in step when a
// function applies to both.
constexpr auto kEnbFncOut46 = Flags<kQntPioOutFnc>({{0, 0}, {13, 16}, {18, 19}, {26, 28}, {30, 32}, {45, 45},
                                                   {68, 71}, {76, 77}, {80, 80}, {85, 87}});

// The second value is the mode count and so the upper limit in ChkFbModeValid: 5 admits FMOD 1 to
// 4, 9 admits 1 to 8 and 3 admits 1 to 2.
constexpr SFbMonitDesc kFbDescA{0, 5, nullptr};
constexpr SFbMonitDesc kFbDescB{1, 5, nullptr};
constexpr SFbMonitDesc kFbDescC{2, 9, nullptr};
constexpr SFbMonitDesc kFbDescD{3, 3, nullptr};

// Works out one row. The value-initialised m matters: rows that no branch of the TuneCap chain
// names keep zeros there.
constexpr SCntlrModel MakeRow(int r) {
  const RowSrc& s = kRowSrc[r];
  SCntlrModel m{};
  m.QntRawPara = r == 0 ? 32 : (InRange(r, 1, 7) || r == 10 || r == 54) ? 48 : 0;
  m.QntUserPara = s.QntUserPara;
  m.QntInitPara = r == 0 ? 6 : (InRange(r, 1, 7) || r == 54) ? 8 : 0;
  m.InitVariant = r == 0 ? 0 : 1;
  m.MaxPnt = s.MaxPnt;
  // Layout 0 is the answer for each row not named here, row 0 included.
  m.MonitIoLayout = In(r, {1}) ? 1 : In(r, {2}) ? 2 : In(r, {3, 5, 6, 54}) ? 3 : In(r, {4, 7}) ? 10 : 0;
  m.QntStation = 16;
  // Row 6 is the exception among rows 0 to 7: it has the extended column set.
  m.PntColSet = (InRange(r, 0, 5) || r == 7) ? 0 : 1;
  m.Family = s.Family;
  m.MultiAxis = In(r, {19, 20, 21, 25, 26, 29, 30, 31, 38, 39, 47, 48, 49}) ? 1 : 0;
  // These are exactly the rows that get a nonzero TuneCap below, so a row added here belongs in
  // one of those branches as well.
  m.EnbTuning = (InRange(r, 14, 16) || InRange(r, 21, 23) || In(r, {27, 29, 30, 32, 34, 35}) ||
                 InRange(r, 40, 44) || InRange(r, 46, 48) || In(r, {50, 52}))
                    ? 1
                    : 0;
  // A subset of the tuning rows. The tuning rows left out are 22, 35, 40, 42, 47 and 48, which all
  // have a MaxPnt of 0.
  m.EnbActDb = (InRange(r, 14, 16) || In(r, {21, 23, 27, 29, 30, 32, 34, 41, 43, 44, 46, 50, 52})) ? 1 : 0;
  m.DrvKind = 0;
  // The row lists of the branches do not overlap, so their order has no effect. TuneCap[2] is 1 in
  // every branch; the others vary.
  if (In(r, {14, 22, 27, 34, 40})) {
    m.TuneCap[0] = 1; m.TuneCap[1] = 1; m.TuneCap[2] = 1; m.TuneCap[3] = 1;
  } else if (In(r, {21, 23, 32, 35, 44, 50})) {
    m.TuneCap[0] = 3; m.TuneCap[1] = 1; m.TuneCap[2] = 1; m.TuneCap[3] = 1;
  } else if (In(r, {30, 48})) {
    m.TuneCap[1] = 1; m.TuneCap[2] = 1; m.TuneCap[3] = 1;
  } else if (In(r, {15, 16, 29, 41, 42, 43, 46, 47, 52})) {
    m.TuneCap[2] = 1;
  }
  const bool fewSmpl = In(r, {23, 32, 35, 44, 50});
  // A minimum is set for just the rows whose TuneCap[0] is not 0. Row 21 shares its TuneCap values
  // with the 8000-sample rows but needs 15000, so it is missing from fewSmpl and gets error 65,
  // not 92.
  m.MinIdSmpl = In(r, {14, 21, 22, 27, 34, 40}) ? 15000 : fewSmpl ? 8000 : 0;
  m.ErrFewSmpl = fewSmpl ? 92 : 65;
  // Pattern 5 and the two function tables go together: rows 44 to 46 have all three, and other
  // rows have -1 and null pointers.
  m.PtnPioCstm = InRange(r, 44, 46) ? 5 : -1;
  // The row keeps a pointer into the namespace-scope array, which must have static storage for the
  // table to be a compile-time constant.
  m.EnbFncIoIn = InRange(r, 44, 46) ? kEnbFncIn.data() : nullptr;
  m.EnbFncIoOut = r == 46 ? kEnbFncOut46.data() : InRange(r, 44, 45) ? kEnbFncOut.data() : nullptr;
  m.FbMonitDesc = In(r, {9, 11})                     ? &kFbDescA
                  : In(r, {15, 23, 24, 32, 33, 41}) ? &kFbDescB
                  : In(r, {14, 27, 34})             ? &kFbDescC
                  : r == 37                         ? &kFbDescD
                                                    : nullptr;
  m.Name = s.Name;
  m.ExtPnt = s.ExtPnt;
  m.ExtPara = s.ExtPara;
  m.ExtBkup = s.ExtBkup;
  // These rows share one definition table through the pointer; no row has its own copy.
  m.RawParaDef = (InRange(r, 0, 7) || r == 54) ? RawParaDefTbl : nullptr;
  return m;
}

constexpr std::array<SCntlrModel, kQntCntlrModel> MakeModelTbl() {
  std::array<SCntlrModel, kQntCntlrModel> t{};
  for (int r = 0; r < kQntCntlrModel; ++r) t[r] = MakeRow(r);
  return t;
}

// Known type codes: a closed range of codes, its model row and parameter set.
struct TypeCodeRange {
  uint16_t Lo;
  uint16_t Hi;
  // Row and Set are signed bytes, so neither can go above 127.
  int8_t Row;
  int8_t Set;
};

// Codes of one model are split where the parameter set differs: 0xAC3E and 0xAC3F both give row
// 44, but sets 56 and 57. A single code is a range with equal ends. Set numbers are not row
// numbers: 0xAA00 gives row 8 and set 9, and 0xAE00 gives row 9 and set 8.
constexpr TypeCodeRange kTypeCodes[] = {
    {0x7000, 0x7FFF, 0, 0},
    {0xA800, 0xA800, 1, 1}, {0xA801, 0xA801, 2, 2}, {0xA802, 0xA8FF, 1, 1},
    {0xAD00, 0xAD00, 3, 3}, {0xAD01, 0xAD01, 4, 4}, {0xAD10, 0xAD10, 5, 5},
    {0xAD30, 0xAD30, 6, 6}, {0xAD11, 0xAD11, 7, 7},
    {0xAA00, 0xAA01, 8, 9},
    {0xAE00, 0xAE02, 9, 8}, {0xAE03, 0xAE03, 9, 14}, {0xAE04, 0xAE04, 9, 15},
    {0xAE05, 0xAE05, 9, 16}, {0xAE08, 0xAE08, 9, 19},
    {0xAE10, 0xAE10, 10, 17}, {0xAE11, 0xAE11, 10, 18},
    {0xAC00, 0xAC01, 11, 10}, {0xAC03, 0xAC03, 11, 11}, {0xAC04, 0xAC04, 11, 12},
    {0xAC05, 0xAC05, 11, 13}, {0xAC08, 0xAC08, 11, 20}, {0xAC10, 0xAC11, 11, 10},
    {0xAC20, 0xAC20, 12, 21},
    {0xAE20, 0xAE20, 13, 22},
    {0xAA02, 0xAA03, 14, 23},
    {0xAE30, 0xAE32, 15, 24},
    {0xAE60, 0xAE60, 16, 25}, {0xAE61, 0xAE61, 16, 26}, {0xAE62, 0xAE64, 16, 25}, {0xAE65, 0xAE65, 16, 27},
    {0xAC40, 0xAC40, 18, 30},
    {0xAC28, 0xAC28, 19, 31},
    {0xAE28, 0xAE28, 20, 32},
    {0xAA06, 0xAA06, 21, 33},
    {0xAA07, 0xAA07, 22, 34},
    {0xAC30, 0xAC31, 23, 35},
    {0xAC50, 0xAC51, 24, 36},
    {0xAC48, 0xAC48, 25, 37},
    {0xAE2B, 0xAE2B, 26, 38},
    {0xAA04, 0xAA04, 27, 39},
    {0xAE24, 0xAE24, 28, 40},
    {0xAE4A, 0xAE4B, 29, 41},
    {0xAC3A, 0xAC3A, 30, 42},
    {0xAC5A, 0xAC5A, 31, 43},
    {0xAC32, 0xAC32, 32, 44}, {0xAC34, 0xAC34, 32, 44},
    {0xAC52, 0xAC52, 33, 45}, {0xAC54, 0xAC54, 33, 45},
    {0xAA09, 0xAA0A, 34, 46}, {0xAA0C, 0xAA0C, 34, 46},
    {0xAC33, 0xAC33, 35, 47},
    {0xAC53, 0xAC53, 36, 48},
    {0xAA0D, 0xAA0E, 37, 49},
    {0xAC29, 0xAC29, 38, 50},
    {0xAE29, 0xAE29, 39, 51},
    {0xAA0B, 0xAA0B, 40, 52},
    {0xAE44, 0xAE45, 41, 53}, {0xAE48, 0xAE49, 41, 53},
    {0xAE46, 0xAE47, 42, 54},
    {0xAE66, 0xAE67, 43, 55},
    {0xAC3E, 0xAC3E, 44, 56}, {0xAC3F, 0xAC3F, 44, 57},
    {0xAC5E, 0xAC5E, 45, 58}, {0xAC5F, 0xAC5F, 45, 59},
    {0xAE4E, 0xAE4E, 46, 60}, {0xAE4F, 0xAE4F, 46, 61},
    {0xAE4C, 0xAE4D, 47, 62},
    {0xAC3B, 0xAC3B, 48, 63},
    {0xAC5B, 0xAC5B, 49, 64},
    {0xAC35, 0xAC35, 50, 65},
    {0xAC55, 0xAC55, 51, 66},
    {0xAE68, 0xAE68, 52, 67},
    {0xEC00, 0xEC00, 53, 68},
};

// Compares each range with each other one. Two closed ranges overlap when each begins no later
// than the other ends; 0xA800..0xA800 and 0xA802..0xA8FF do not, because 0xA802 lies after 0xA800.
// The address test keeps an entry from being compared with itself.
constexpr bool TypeCodesDisjoint() {
  for (const auto& a : kTypeCodes) {
    if (a.Lo > a.Hi) return false;
    for (const auto& b : kTypeCodes)
      if (&a != &b && a.Lo <= b.Hi && b.Lo <= a.Hi) return false;
  }
  return true;
}
static_assert(TypeCodesDisjoint(), "a type code may name one model only");

// Since the ranges are disjoint, at most one entry matches and the order of the entries does not
// matter.
const TypeCodeRange* FindTypeCode(uint16_t code) {
  for (const auto& t : kTypeCodes)
    if (code >= t.Lo && code <= t.Hi) return &t;
  return nullptr;
}

}  // namespace

// Built by the compiler, so the table is complete before any start-up code runs and other static
// initialisers may read it.
extern constexpr std::array<SCntlrModel, kQntCntlrModel> CntlrModelTbl = MakeModelTbl();

// Indexed by the set number from kTypeCodes, so the order is fixed: set 9 is CT08, set 62 is CT47.
// The last entry serves unknown codes.
extern constexpr std::array<const char16_t*, kQntParaDefSet> ParaDefSetName = {
    u"CT00", u"CT01", u"CV02", u"CT03", u"CT04", u"CT06", u"CV06", u"CV07", u"CV08", u"CT08",
    u"CV10", u"CV11", u"CV12", u"CV13", u"CV14", u"CV15", u"CV16", u"CT10", u"CV18", u"CV19",
    u"CV20", u"CT12", u"CT13", u"CT14", u"CT15", u"CT16", u"CV26", u"CV27", u"CV28", u"CV29",
    u"CT18", u"CT19", u"CT20", u"CT21", u"CT22", u"CT23", u"CT24", u"CT25", u"CT26", u"CT27",
    u"CT28", u"CT29", u"CT30", u"CT31", u"CT32", u"CT33", u"CT34", u"CT35", u"CT36", u"CT37",
    u"CT38", u"CT39", u"CT40", u"CT41", u"CT42", u"CT43", u"CV56", u"CV57", u"CV58", u"CV59",
    u"CV60", u"CV61", u"CT47", u"CT48", u"CT49", u"CT50", u"CT51", u"CT52", u"QV", u"---",
};

const SCntlrModel* CntlrModelRow(int modelIdx) {
  if (modelIdx < 0 || modelIdx >= kQntCntlrModel) return nullptr;
  return &CntlrModelTbl[modelIdx];
}

int CntlrTypeToModel(uint16_t typeCode) {
  const TypeCodeRange* t = FindTypeCode(typeCode);
  // The -1 of an unknown code may go straight into CntlrModelRow, which answers it with null.
  return t ? t->Row : -1;
}

int CntlrTypeToParaSet(uint16_t typeCode) {
  const TypeCodeRange* t = FindTypeCode(typeCode);
  // Unlike the model lookup, an unknown code gives a valid index here, so ParaDefSetName can be
  // read without a test and shows "---".
  return t ? t->Set : kParaSetUnknown;
}

// Rows 1 to 4 can be returned unchanged because their set numbers equal their row numbers.
// Everything else, a negative index included, falls back to set 0.
int AsciiModelParaSet(int modelIdx) { return (modelIdx >= 1 && modelIdx <= 4) ? modelIdx : 0; }

}  // namespace tavi
