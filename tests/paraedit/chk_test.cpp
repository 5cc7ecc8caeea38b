// The entry checks of the parameter editor: per parameter number and
// family, against controller values online or a file's own items.
#include <gtest/gtest.h>

#include <map>

#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "parameter/ParaChk.h"
#include "parameter/ParaDefTbl.h"

namespace tavi {
namespace {

// Controller values by mnemonic and region.
class FakeSrc final : public IParaItemSrc {
 public:
  explicit FakeSrc(bool online) : online_(online) {}
  // Returns the source itself so that one statement can chain several items. A second Set of the
  // same region and mnemonic replaces the first value, which the QV cases use to change MVPT
  // halfway through.
  FakeSrc& Set(int region, const char* mnem, int32_t v) {
    const SParaItemKey k = ParaItemKey(region, mnem);
    vals_[{k.Region, k.Item}] = v;
    return *this;
  }
  // An item that was not set gives 0 and false, so a check can tell a missing item from one that
  // holds 0. LEAD absent and LEAD 0 are therefore different cases.
  bool Get(SParaItemKey key, int32_t* value) const override {
    auto it = vals_.find({key.Region, key.Item});
    *value = it == vals_.end() ? 0 : it->second;
    return it != vals_.end();
  }
  bool Online() const override { return online_; }

 private:
  bool online_;
  std::map<std::pair<int, int>, int32_t> vals_;
};

// The case gives the entry as typed text, with rc as the expected result: 260 below a limit, 261
// above one, 290 a value that is not allowed, 0 accepted. The default firmware lies above the
// versions at which the No. 30 cases change.
struct Case {
  const char* what;
  int set, no;
  const char16_t* text;
  int rc;
  int modelRow = 11;
  uint16_t firmware = 0x0100;
};

// The definition is looked up by the parameter number, which counts from 1, but the check takes
// the index from 0, hence no - 1. Mixing the two would test a neighbouring row.
int RunChk(const Case& c, const FakeSrc& src, int family, int32_t* v, int* info) {
  SParaChkCtx ctx;
  ctx.Family = family;
  ctx.ParaSet = c.set;
  ctx.ModelRow = c.modelRow;
  ctx.CntlrId = c.firmware;
  ctx.Online = src.Online();
  ctx.Axis = 0;
  ctx.Items = &src;
  return ParaEntryChk(ctx, ParaDefOf(c.set, c.no), c.no - 1, QString::fromUtf16(c.text), v, info);
}

void Expect(const std::vector<Case>& cases, const FakeSrc& src, int family) {
  for (const Case& c : cases) {
    // The preset is a marker: if a refused entry were still written to the output, the comparison
    // below would show it. For accepted entries only the result code is compared, not the value.
    int32_t v = 0x5A5A;
    int info = 0;
    EXPECT_EQ(RunChk(c, src, family, &v, &info), c.rc) << c.what;
    if (c.rc != 0) {
      EXPECT_EQ(v, 0x5A5A) << c.what;  // a refusal changes nothing
    }
  }
}

// Limits are held in hundredths: MAXV 50000 is 500 mm/s, so 500 passes and 600 (60000) does not,
// and 0.51 G is 51 against MAXA 50. MVPT 0x5 has bits 0 and 2 set, so mode 1 is refused and mode 2
// accepted. With LEAD 1000, 20.00 is 2000, twice the lead, while 15.00 leaves a remainder of 500.
TEST(ParaChk, MainFamilyOnline) {
  FakeSrc src(true);
  src.Set(6, "MAXV", 50000).Set(6, "MAXA", 50).Set(6, "MXPH", 1000).Set(6, "MXPP", 80).Set(6, "LEAD", 1000);
  src.Set(2, "MXPT", 10).Set(0, "MVPT", 0x5).Set(0, "SUPT", 0);
  Expect({{"speed within MAXV", 10, 8, u"500", 0},
          {"speed above MAXV", 10, 8, u"600", 261},
          {"speed 0 is below the row's minimum", 10, 8, u"0", 260},
          {"acceleration above MAXA", 10, 9, u"0.51", 261},
          {"a rate with a code", 10, 16, u"9600", 0},
          {"a rate without a code", 10, 16, u"12345", 290},
          {"PIO pattern above MXPT", 10, 25, u"11", 261},
          {"PIO pattern within MXPT", 10, 25, u"10", 0},
          {"No. 30 on set 10, firmware 5", 10, 30, u"2", 261, 11, 0x0005},
          {"No. 30 on set 10, firmware 6", 10, 30, u"2", 0, 11, 0x0006},
          {"No. 30 on set 11, firmware 6", 11, 30, u"2", 261, 11, 0x0006},
          {"No. 30 on set 11, firmware 7", 11, 30, u"2", 0, 11, 0x0007},
          {"No. 30 on another set", 23, 30, u"2", 0, 14, 0x0001},
          {"push speed above MXPH", 10, 34, u"11", 261},
          {"push speed within MXPH", 10, 34, u"10", 0},
          {"acceleration mode the controller lacks", 10, 52, u"1", 290},
          {"acceleration mode it has", 10, 52, u"2", 0},
          {"absolute unit without SUPT bit 5", 23, 83, u"1", 290, 14},
          {"no absolute unit", 23, 83, u"0", 0, 14},
          {"force limit above MXPP", 23, 95, u"81", 261, 14},
          {"preset not a multiple of the lead", 23, 139, u"15.00", 290, 14},
          {"preset a multiple of the lead", 23, 139, u"20.00", 0, 14}},
         src, kFamilyReg);
}

// The source holds no MXPT, so the limits seen here go with the model row: row 5 takes pattern 5
// and refuses 6, row 7 already refuses 3. Pattern 97 is far above that and still passes on row 5,
// as SUPT has bit 14 set.
TEST(ParaChk, PioPatternByModelAndPattern97) {
  FakeSrc src(true);
  src.Set(0, "SUPT", 1 << 14);
  Expect({{"97 with SUPT bit 14", 10, 25, u"97", 0, 5},
          {"model row 5 below 6", 10, 25, u"5", 0, 5},
          {"model row 5 at 6", 10, 25, u"6", 261, 5},
          {"model row 7 at 3", 10, 25, u"3", 261, 7}},
         src, kFamilyReg);
}

// No multiple can be formed of a lead of 0, so 1.00 is refused with -1 and the message number
// comes back through info instead of the result. The entry 0.00 passes with the same lead.
TEST(ParaChk, LeadZeroShowsItsOwnMessage) {
  FakeSrc src(true);
  src.Set(6, "LEAD", 0);
  Case c{"", 23, 139, u"1.00", -1, 14};
  int32_t v = 0;
  int info = 0;
  EXPECT_EQ(RunChk(c, src, kFamilyReg, &v, &info), -1);
  EXPECT_EQ(info, 1941);
  c.text = u"0.00";
  EXPECT_EQ(RunChk(c, src, kFamilyReg, &v, &info), 0);
}

TEST(ParaChk, FileWithoutTheItemSkipsItsCheck) {
  FakeSrc none(false);
  FakeSrc some(false);
  some.Set(6, "MAXV", 50000);
  Expect({{"no MAXV in the file", 10, 8, u"600", 0}, {"no MXPT check on a file", 10, 25, u"99", 0}}, none,
         kFamilyReg);
  // The same entry as above, now with MAXV among the file's items: 600 becomes 60000, above 50000,
  // so a file is checked just like a controller once it has the value.
  Expect({{"MAXV of the file", 10, 8, u"600", 261}}, some, kFamilyReg);
}

// The smallest band is the lead divided by the pulses: 1000 / 800 = 1.25 hundredths of a mm, so
// 0.01 is too small and 0.02 is enough. Row 13 needs three times that, 3.75, so 0.03 fails and
// 0.04 passes.
TEST(ParaChk, SmallAndQvFamilies) {
  FakeSrc src(true);
  src.Set(6, "LEAD", 1000).Set(8, "EPLS", 800).Set(6, "MAXV", 5000).Set(6, "MXPH", 3000);
  src.Set(0, "SUPT", 0).Set(0, "MVPT", 0x1);
  Expect({{"band below lead / pulses", 21, 1, u"0.01", 260, 12},
          {"band reaching it", 21, 1, u"0.02", 0, 12},
          {"three times on row 13", 22, 1, u"0.03", 260, 13},
          {"three times reached", 22, 1, u"0.04", 0, 13},
          {"jog speed above MAXV", 21, 2, u"50.01", 261, 12},
          {"push speed above MXPH", 21, 7, u"30.01", 261, 12},
          {"absolute unit without SUPT bit 5", 22, 18, u"1", 290, 13}},
         src, kFamilySmall);
  // MVPT is 0x1 here, so bit 9 is clear and No. 6 is refused whatever is entered, even 0. The
  // smooth mode differs: switching it off is still accepted.
  Expect({{"smooth mode the controller lacks", 68, 5, u"1", 290, 53},
          {"smooth mode off", 68, 5, u"0", 0, 53},
          {"current saving 0 without MVPT bit 9", 68, 6, u"0", 290, 53},
          {"current saving 1 without MVPT bit 9", 68, 6, u"1", 290, 53}},
         src, kFamilyQv);
  // 0x201 keeps bit 0 and adds bit 9, so only the current saving's condition changes between the
  // two runs.
  src.Set(0, "MVPT", 0x201);
  Expect({{"current saving with MVPT bit 9", 68, 6, u"1", 0, 53}}, src, kFamilyQv);
}

// This check takes the value already converted, in the units of its row. MINV 500 is 5 mm/s: the
// main family's 1 counts as 100 and draws the warning, while the small family's 100 is compared as
// it stands. SUP2 has only bits 24 and 25 set, so a force limit of 0 meets a clear bit 3.
TEST(ParaChk, Advice) {
  FakeSrc src(true);
  src.Set(0, "SUP2", (1 << 25) | (1 << 24)).Set(2, "MINV", 500).Set(6, "RACC", 50).Set(6, "ATYP", 1 << 24);
  src.Set(2, "MINI", 20);
  struct {
    const char* what;
    int family, no;
    int32_t v;
    int rc;
    bool online = true;
    bool noWarn = false;
  } const cases[] = {
      {"1 mm/s below MINV", kFamilyReg, 8, 1, 1028},
      {"5 mm/s at MINV", kFamilyReg, 8, 5, 0},
      {"warning switched off", kFamilyReg, 8, 1, 0, true, true},
      {"a window on a file", kFamilyReg, 8, 1, 0, false},
      {"small jog speed in 0.01 mm/s", kFamilySmall, 2, 100, 1028},
      {"small jog speed at MINV", kFamilySmall, 2, 500, 0},
      {"acceleration above RACC", kFamilyReg, 9, 60, 1029},
      {"band below MINI", kFamilyReg, 10, 10, 260},
      {"band at MINI", kFamilyReg, 10, 20, 0},
      {"force limit 0 without SUP2 bit 3", kFamilyReg, 95, 0, 260},
  };
  // Axis, model row and firmware keep the context's defaults, as these cases vary only the family,
  // the online state and the warning switch.
  for (const auto& c : cases) {
    SParaChkCtx ctx;
    ctx.Family = c.family;
    ctx.Online = c.online;
    ctx.NoInputWarn = c.noWarn;
    ctx.Items = &src;
    EXPECT_EQ(ParaAdviceChk(ctx, c.no - 1, c.v), c.rc) << c.what;
  }
}

// The unsigned and hexadecimal forms cover all 32 bits, so their largest value is stored as -1 in
// the signed result. The signed form refuses the same digits because they exceed its range, and it
// also refuses a plus sign, leading zeros and an empty text.
TEST(ParaChk, RegionTabRadix) {
  struct {
    int radix;
    const char16_t* text;
    int rc;
    int32_t v;
  } const cases[] = {
      {kSysRadixSigned, u"-5", 0, -5},         {kSysRadixSigned, u"+5", 290, 0},
      {kSysRadixSigned, u"4294967295", 290, 0}, {kSysRadixUnsigned, u"4294967295", 0, -1},
      {kSysRadixUnsigned, u"-1", 290, 0},      {kSysRadixHex, u"FFFFFFFF", 0, -1},
      {kSysRadixHex, u"123456789", 290, 0},    {kSysRadixSigned, u"", 290, 0},
      {kSysRadixSigned, u"007", 290, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0x5A5A;
    EXPECT_EQ(ParaSysTextToVal(c.radix, QString::fromUtf16(c.text), &v), c.rc) << c.radix << " "
                                                                               << QString::fromUtf16(c.text).toStdString();
    if (c.rc == 0) {
      EXPECT_EQ(v, c.v);
    }
  }
  // Hexadecimal output is padded to eight digits. The two lines after it show one stored value,
  // -1, written differently by radix, the reverse of the entries above.
  EXPECT_EQ(ParaSysValToText(kSysRadixHex, 255), QStringLiteral("000000FF"));
  EXPECT_EQ(ParaSysValToText(kSysRadixUnsigned, -1), QStringLiteral("4294967295"));
  EXPECT_EQ(ParaSysValToText(kSysRadixSigned, -1), QStringLiteral("-1"));
}

}  // namespace
}  // namespace tavi
