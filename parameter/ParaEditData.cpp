/*
 * Keeps the working data of one parameter window: the information tables hold register items, and
 * one more table holds the parameter rows. BuildOnline lays them out from the axis's register map,
 * and TakeItemsFromAxis then fills in the values and settles which rows are writable; OpenFile
 * gets layout, values and flags from a file in one step. Edits go back from rows to items in Pack,
 * and SaveFile lays the items over a register image before writing. The index order of the tables
 * and the rowEditable_ flags are shared by these steps.
 */
#include "parameter/ParaEditData.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/ParaFile.h"
#include "data/files/RegDump.h"
#include "parameter/ParaChk.h"
#include "parameter/ParaDefTbl.h"
#include "parameter/ParaPack.h"

namespace tavi {

namespace {

constexpr int kErrFileData = 273;
constexpr char16_t kMnemRsv[] = u"Rsv";
constexpr int kMainteItems = 43;

bool BitOn(int32_t v, int n) { return (static_cast<uint32_t>(v) >> n) & 1u; }

// Item of the axis: whether it exists and its value.
struct AxisItem {
  bool has = false;
  int32_t val = 0;
};
// A missing item leaves val at 0, so a bit test on it fails without a separate look at has.
AxisItem OfAxis(int axis, SParaItemKey key) {
  AxisItem a;
  a.has = CAxisItemSrc(axis).Get(key, &a.val);
  return a;
}

// The directory entry of a region ID in a register image: its words, or
// false when the image's directory has none.
bool DirEntry(const std::vector<uint16_t>& img, uint16_t id, uint16_t words[kQntAreaField]) {
  // Word 1 of the image is the length of a directory entry, word 2 the number of entries, and the
  // directory starts at word 8. With a length of 10, entry 2 starts at word 28.
  const uint32_t n = img[1], m = img[2];
  for (uint32_t e = 0; e < m; ++e) {
    const uint32_t at = 8 + e * n;
    // Tested before the entry is read: an entry too short for the fields, or one reaching past the
    // image, ends the search as not found.
    if (n < kQntAreaField || at + kQntAreaField > img.size()) return false;
    if (img[at] != id) continue;
    for (int w = 0; w < kQntAreaField; ++w) words[w] = img[at + w];
    return true;
  }
  return false;
}

// Built-in region of a region ID, -1 for none (the fixed regions have no ID).
int RegionOfId(uint16_t id) {
  if (id == 0) return -1;
  for (int r = 0; r < kQntRegArea; ++r)
    if (RegMapAreaTbl[r][0].Id == id) return r;
  return -1;
}

}  // namespace

int ParaFamilyOfModel(int modelRow) {
  const SCntlrModel* m = CntlrModelRow(modelRow);
  // A model row without a record is treated as the regular family.
  return m ? m->Family : kFamilyReg;
}

// ---- Building -------------------------------------------------------------------------------------------

void CParaEditData::BuildOnline(int axis, bool sysMode) {
  Axis = axis;
  Online = true;
  SysMode = sysMode;
  ModelRow = GetAxisModel(axis);
  CntlrId = GetCntlrId(axis);
  // The upper half of the controller ID is the type that selects the definition set.
  ParaSet = CntlrTypeToParaSet(static_cast<uint16_t>(CntlrId >> 16));
  Family = ParaFamilyOfModel(ModelRow);
  Set = SParaDataSet{};
  Modified = false;
  for (int t = 0; t < kQntInfoTbl; ++t) {
    const int region = kAreaMfgInfo + t;
    SRegMapArea def{};
    GetAreaDef(axis, region, &def);
    Set.Format[t] = static_cast<int16_t>(GetAreaField(axis, region, kAreaFldFormat));
    Set.Cols[t] = def.ItemCnt;
    // The record count comes from the controller, so it is capped before it sizes the table.
    Set.Rows[t] = std::min<int32_t>(GetAreaField(axis, region, kAreaFldRecCnt), kMaxInfoRec);
    Set.Tbl[t].assign(static_cast<size_t>(Set.Cols[t]) * Set.Rows[t], SParaItemVal{});
    for (int32_t r = 0; r < Set.Rows[t]; ++r)
      for (int32_t k = 0; k < Set.Cols[t]; ++k) {
        // Items of one record lie together: with 12 columns, item 3 of record 2 is element 27.
        SParaItemVal& e = Set.Tbl[t][static_cast<size_t>(k) + static_cast<size_t>(r) * Set.Cols[t]];
        const SRegMapItem& it = RegMapItemTbl[def.FirstItem + k];
        e.BitGrp = static_cast<uint8_t>(it.BitGrp & 0xFF);
        GetMapItemAddr(axis, region, k, r, &e.Reg);
        // An item the axis lacks keeps its element as a reserved, read-only one, so the index of
        // the items after it does not shift.
        if (e.Reg == 0) {
          e.Mnem = kMnemRsv;
          e.Name = &ParaRsvName();
        } else {
          e.Mnem = it.Mnem;
          // Name stays null for an item without a name number, which users of the table have to
          // expect.
          e.Name = it.NameNo >= 0 ? &MsgTextAbs(kMsgSlicePara + it.NameNo) : nullptr;
          e.Writable = static_cast<uint8_t>(it.Writable);
        }
      }
  }
  Set.Cols[kParaTblRows] = kQntParaRow;
  Set.Rows[kParaTblRows] = 1;
  Set.Tbl[kParaTblRows].assign(kQntParaRow, SParaItemVal{});
  // Comes last, because it reads the model row, controller ID, set and family and fills the row
  // table created just above.
  LayoutRows();
}

// Names the rows and records in rowEditable_ which of them this controller offers.
// JudgeRowsAfterRead starts from these flags later.
void CParaEditData::LayoutRows() {
  std::vector<SParaItemVal>& rows = Set.Tbl[kParaTblRows];
  rowEditable_.assign(kQntParaRow, 0);
  const bool main = Family != kFamilySmall && Family != kFamilyQv;
  const int a = Axis;
  auto has = [a](const char* m, int region) { return OfAxis(a, ParaItemKey(region, m)).has; };
  const AxisItem mvpt = OfAxis(a, {0, 2}), supt = OfAxis(a, {0, 0}), sup2 = OfAxis(a, {0, 5});
  const uint16_t type = static_cast<uint16_t>(CntlrId >> 16);
  for (int k = 0; k < kQntParaRow; ++k) {
    const SParaDef& d = Def(k);
    SParaItemVal& row = rows[k];
    const int no = k + 1;
    // Rows the controller cannot take (the main numbering's conditions).
    bool gone = false;
    if (main) {
      // A capability bit of a missing item reads as 0, so rows 55 and 56 disappear on a controller
      // without mvpt. Row 143 needs both the sup2 item and its bit 3.
      gone = (no == 34 && !has("MXPH", kAreaAxisInfo)) || (no == 55 && !BitOn(mvpt.val, 2)) ||
             (no == 56 && !BitOn(mvpt.val, 1)) || (no == 143 && (!sup2.has || !BitOn(sup2.val, 3))) ||
             (no == 165 && !has("SDDT", kAreaCntlrPara)) ||
             (no >= 152 && no <= 154 && (type == 0xAE4A || type == 0xAE56)) ||
             (no == 183 && ModelRow == 15 && !has("ECWT", kAreaCntlrPara));
    } else if (Family == kFamilySmall) {
      gone = (no == 18 || no == 19) && !BitOn(supt.val, 5);
    }
    row.Name = (d.Rsv || gone) ? &ParaRsvName() : &MsgTextAbs(kMsgSlicePara + d.NameNo);
    rowEditable_[k] = !d.Rsv && !gone;
    row.Writable = rowEditable_[k];
  }
}

// The members are overwritten while the file is being read, so after a non-zero return the former
// contents are gone. Path and Modified change on success only.
int CParaEditData::OpenFile(const QString& path, bool sysMode) {
  Axis = kAxisFileSlot;
  Online = false;
  SysMode = sysMode;
  PcWord = ChkWord = 0;
  CntlrId = 0;
  Img.assign(kQntDumpReg, 0);
  Present.assign(kQntDumpReg, 0);
  const int rc = ReadParaModbusFile(path, Img.data(), Present.data(), &Set, &CntlrId, &PcWord, &ChkWord, &FileCut);
  if (rc != 0) return rc;
  // A file without either version word counts as the oldest data version.
  if (PcWord == 0 && ChkWord == 0) ChkWord = kVerChkDefault;
  const uint16_t type = static_cast<uint16_t>(CntlrId >> 16);
  ParaSet = CntlrTypeToParaSet(type);
  // A controller type without a definition set is refused here, since the rows could not be
  // interpreted.
  if (ParaSet < 0 || ParaSet >= kParaSetUnknown) return kErrFileData;
  ModelRow = CntlrTypeToModel(type);
  Family = ParaFamilyOfModel(ModelRow);
  Path = path;
  Modified = false;
  rowEditable_.assign(kQntParaRow, 0);
  // For a file the reader has already judged the rows; its flags are kept as the starting point,
  // as LayoutRows does online.
  for (int k = 0; k < kQntParaRow; ++k) rowEditable_[k] = Set.Tbl[kParaTblRows][k].Writable;
  return 0;
}

// Looks at the first field rule of the row: its element must exist and have a register. A row with
// no field rule counts as stored.
bool CParaEditData::RowHasStore(int row) const {
  for (const SParaField& f : ParaFields(ParaRuleKindOfSet(ParaSet))) {
    if (f.Row != row) continue;
    const SParaItemVal* e = f.Tbl < 0 ? nullptr : Rec(f.Tbl, ParaSetElemIdx(f.Tbl, f.Col, f.Rec, Set));
    return e && e->Reg != 0;
  }
  return true;
}

void CParaEditData::TakeItemsFromAxis() {
  // The order matters: the rows are unpacked from the item values, so these are fetched first, and
  // the rows are judged at the end.
  for (int t = 0; t < kQntInfoTbl; ++t)
    for (size_t n = 0; n < Set.Tbl[t].size(); ++n) Set.Tbl[t][n].Val = InfoAreaItemLong(Axis, t, static_cast<int>(n));
  UnpackParaItems(ParaSet, &Set);
  JudgeRowsAfterRead();
}

// Works out the flags afresh from rowEditable_ on each call, so a row locked after one read can
// open again after the next. It can narrow the flags from the layout but not widen them.
void CParaEditData::JudgeRowsAfterRead() {
  std::vector<SParaItemVal>& rows = Set.Tbl[kParaTblRows];
  const AxisItem supt = OfAxis(Axis, {0, 0}), spts = OfAxis(Axis, {0, 3});
  const bool mxph = OfAxis(Axis, ParaItemKey(kAreaAxisInfo, "MXPH")).has;
  for (int k = 0; k < kQntParaRow && k < static_cast<int>(rows.size()); ++k) {
    const int no = k + 1;
    bool off = Def(k).Rsv != 0;
    if (Online) {
      if (Family == kFamilySmall)
        off = off || ((no == 18 || no == 19) && !BitOn(supt.val, 5));
      else if (Family != kFamilyQv)
        off = off || (no == 34 && !mxph) || (no == 76 && !BitOn(spts.val, 4)) ||
              (no >= 78 && no <= 80 && !BitOn(supt.val, 3));
      // A row whose item this controller does not have has nowhere to go.
      off = off || !RowHasStore(k);
    }
    rows[k].Writable = rowEditable_.size() > static_cast<size_t>(k) && rowEditable_[k] && !off;
  }
}

// ---- Editing ------------------------------------------------------------------------------------------------

const SParaDef& CParaEditData::Def(int row) const { return ParaDefOf(ParaSet, row + 1); }

bool CParaEditData::HasHelp() const {
  for (int k = 0; k < kQntParaRow; ++k)
    if (!Def(k).Rsv && Def(k).HelpNo > 0) return true;
  return false;
}

void CParaEditData::Pack() {
  // In the system view the items are saved as they stand; packing would put the row values over
  // them.
  if (SysMode) return;
  PackParaToRegisters(Family, &Set, Axis);
}

void CParaEditData::Mark(int tbl, int idx) {
  // Modified is only raised here and stays up until ClearModified, so marking an item that reports
  // no change does not lower it.
  if (MarkParaItemModified(Family, &Set, tbl, idx, 1)) Modified = true;
}

void CParaEditData::ClearModified() {
  ClearParaModified(&Set);
  Modified = false;
}

// Returns null for a table or index out of range, so the negative index of an element that does
// not exist can be passed straight in.
SParaItemVal* CParaEditData::Rec(int tbl, int idx) {
  if (tbl < 0 || tbl >= kQntParaTbl || idx < 0 || idx >= static_cast<int>(Set.Tbl[tbl].size())) return nullptr;
  return &Set.Tbl[tbl][idx];
}

const SParaItemVal* CParaEditData::Rec(int tbl, int idx) const {
  return const_cast<CParaEditData*>(this)->Rec(tbl, idx);
}

bool CParaEditData::AnySupplied() const {
  for (int t = 0; t < kQntInfoTbl; ++t)
    for (const SParaItemVal& e : Set.Tbl[t])
      if (e.Present) return true;
  return false;
}

// ---- Files ----------------------------------------------------------------------------------------------

void CParaEditData::FileRegisters(std::vector<uint16_t>* addrs, std::vector<uint16_t>* vals) const {
  // The registers the lines are taken from: the axis's image online, the
  // file's own otherwise; the window's items go over them.
  std::vector<uint16_t> img(kQntDumpReg, 0);
  if (Online) {
    for (int a = 0; a < kQntDumpReg; ++a) GetRegImgVal(Axis, a, &img[a]);
  } else if (Img.size() == static_cast<size_t>(kQntDumpReg)) {
    // Without a complete file image the registers stay 0, and so does the directory that the steps
    // below walk through.
    img = Img;
  }
  addrs->clear();
  vals->clear();
  // Copies the register's value at the moment of the call. The window's items therefore have to be
  // laid into the image before their regions are put, and a later change to the image does not
  // reach the list.
  auto put = [&](uint32_t a) {
    if (a >= static_cast<uint32_t>(kQntDumpReg)) return;
    addrs->push_back(static_cast<uint16_t>(a));
    vals->push_back(img[a]);
  };
  // The map header and the directory.
  const uint32_t n = img[1], m = img[2];
  for (uint32_t a = 0; a < 8; ++a) put(a);
  for (uint32_t a = 8; a < 8 + n * m; ++a) put(a);
  // The item lists.
  for (uint32_t e = 0; e < m; ++e) {
    const uint32_t at = 8 + e * n;
    if (n < kQntAreaField || at + kQntAreaField > img.size()) break;
    const uint16_t id = img[at + kAreaFldId], count = img[at + kAreaFldItemCnt], list = img[at + kAreaFldItemList];
    if (list == 0) continue;
    const int region = RegionOfId(id);
    for (uint32_t i = 0; i < count; ++i) {
      // A list entry takes two registers: with the list at 1000, entry 3 lies at 1006 and 1007.
      const uint32_t p = list + 2u * i;
      if (p + 1 >= img.size()) break;
      // Online, entries that the built-in map does not know are left out. A file's own entries are
      // all kept.
      if (Online && (region < 0 || FindRegMapItem(Axis, region, img[p]) < 0)) continue;
      put(p);
      put(p + 1);
    }
  }
  // The five information regions with the window's values.
  for (int t = 0; t < kQntInfoTbl; ++t)
    for (const SParaItemVal& e : Set.Tbl[t]) {
      if (e.Reg == 0 || e.Reg + 1u >= img.size()) continue;
      // The high word comes first: 0x00012345 is stored as 0x0001 followed by 0x2345.
      img[e.Reg] = static_cast<uint16_t>(static_cast<uint32_t>(e.Val) >> 16);
      img[e.Reg + 1u] = static_cast<uint16_t>(e.Val);
    }
  for (int t = 0; t < kQntInfoTbl; ++t) {
    uint16_t w[kQntAreaField] = {};
    if (!DirEntry(img, RegMapAreaTbl[kAreaMfgInfo + t][0].Id, w)) continue;
    // The directory and the window may disagree on the number of records; the smaller one is used.
    const int32_t recs = std::min<int32_t>(w[kAreaFldRecCnt], Set.Rows[t]);
    // Runs on through all records without being reset, two registers for each item put.
    uint32_t a = w[kAreaFldStart];
    for (int32_t r = 0; r < recs; ++r)
      for (int32_t k = 0; k < w[kAreaFldItemCnt]; ++k) {
        if (k >= Set.Cols[t]) continue;  // a skipped item does not advance
        put(a);
        put(a + 1);
        a += 2;
      }
  }
  // Online: the maintenance region.
  if (!Online) return;
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(Axis, kAreaMainte, &start, &len);
  if (start == 0 || len <= 0) return;
  for (int k = 0; k < kMainteItems; ++k) {
    uint16_t addr = 0, n2 = 0;
    // Items of this region differ in length, so each gives its own register count, and one the
    // axis lacks is skipped.
    if (GetMapItemSpan(Axis, kAreaMainte, k, 0, &addr, &n2) != 0 || addr == 0) continue;
    for (uint16_t i = 0; i < n2; ++i) put(uint32_t(addr) + i);
  }
}

int CParaEditData::SaveFile(const QString& path, const QDateTime* when) {
  // Comes before the registers are collected, so that edits made in the rows are in the items that
  // go into the file.
  Pack();
  std::vector<uint16_t> addrs, vals;
  FileRegisters(&addrs, &vals);
  return WriteModbusParaFile(path, Axis, CntlrId, !Online, PcWord, ChkWord, addrs.data(), vals.data(),
                             static_cast<int>(addrs.size()), when);
}

}  // namespace tavi
