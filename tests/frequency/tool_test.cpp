// The frequency tool window's rules and model, without widgets.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "frequency/core/FranaNum.h"
#include "frequency/tool/FranaModel.h"
#include "frequency/tool/FranaPrt.h"
#include "frequency/tool/FranaRules.h"
#include "frequency/tool/FranaText.h"
#include "print/DRPrintFrana.h"
#include "tests/frequency/DecayCsv.h"
#include "tests/frequency/FranaLib.h"
#include "tests/frequency/TestFiles.h"

namespace tavi {
namespace {

TEST(FranaText, FirstBlockJapaneseWithEnglishBeside) {
  EXPECT_EQ(TextFrana(0), QStringLiteral("測定ﾃﾞｰﾀ選択"));
  EXPECT_EQ(TextFranaBlk(1, 0), QStringLiteral("Select measurement data"));
  // Ids run from 0 to 120: 121 and -1 give an empty string instead of reading outside the table.
  // Blocks 2 and 3 return the block 1 text at the ids tried here.
  EXPECT_FALSE(TextFranaIsOwn(0));
  EXPECT_EQ(TextFrana(54), QStringLiteral("設定可能範囲外または不正な値が入力されています。\n正しい値を入力してください。"));
  EXPECT_TRUE(TextFranaIsOwn(54));
  EXPECT_FALSE(TextFranaBlk(1, 54).startsWith(u'*'));
  EXPECT_EQ(TextFranaBlk(2, 3), TextFranaBlk(1, 3));
  EXPECT_EQ(TextFranaBlk(3, 120), TextFranaBlk(1, 120));
  EXPECT_TRUE(TextFrana(121).isEmpty());
  EXPECT_TRUE(TextFrana(-1).isEmpty());
  // Every text the window and the dialog show is there.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 19, 37, 41, 54, 60, 61, 64, 67, 71, 77, 78, 79, 82, 83,
                87, 88, 119, 120})
    EXPECT_FALSE(TextFrana(n).isEmpty()) << n;
}

TEST(FranaRules, CellConversions) {
  // In both formats the fourth field is the number of decimals, and cell values are integers
  // scaled by it. With 3 decimals "1.5" becomes 1500, and the limit 9999 stands for 9.999. With 0
  // decimals "12" stays 12.
  const SFrmtVal f3{0, 9999, 1, 3, 0, 0}, f0{0, 31, 2, 0, 0, 0};
  int32_t v = -7;
  EXPECT_EQ(CnvTextToValCell(QStringLiteral("1.5"), f3, &v), 0);
  EXPECT_EQ(v, 1500);
  EXPECT_EQ(CnvTextToValCell(QStringLiteral("12"), f0, &v), 0);
  EXPECT_EQ(v, 12);
  // The marker -7 is put back so that the failing conversions can be shown to leave the output
  // untouched. "1x" fails on the trailing letter, and 99999999999 is beyond int32_t even before it
  // is scaled by 1000.
  v = -7;
  EXPECT_EQ(CnvTextToValCell(QStringLiteral("1x"), f3, &v), -1);
  EXPECT_EQ(CnvTextToValCell(QStringLiteral("99999999999"), f3, &v), -1);
  EXPECT_EQ(v, -7);
  EXPECT_EQ(CnvValToTextCell(0, f3), QStringLiteral("0.000"));
  EXPECT_EQ(CnvValToTextCell(31, f0), QStringLiteral("31"));
  QString out;
  EXPECT_EQ(ReFrmtTextCell(QStringLiteral(" 2.5"), f3, &out), 0);
  EXPECT_EQ(out, QStringLiteral("2.500"));
  // On failure the output receives the input text as it was typed. It does not keep the "2.500"
  // left there by the call before.
  EXPECT_EQ(ReFrmtTextCell(QStringLiteral("a"), f3, &out), -1);
  EXPECT_EQ(out, QStringLiteral("a"));
  EXPECT_EQ(MaxLenFrmt(kFrmtValFrana[kEdtMaxYSmpl]), 11);
  EXPECT_EQ(MaxLenFrmt(kFrmtValFrana[kEdtQntDatCut]), 2);
}

TEST(FranaRules, ValueEditKeyFilter) {
  const SFrmtVal& time = kFrmtValFrana[kEdtStartTime];  // 4 digits, 5 decimals
  const SFrmtVal& cut = kFrmtValFrana[kEdtQntDatCut];   // 2 digits
  const SFrmtVal& ydat = kFrmtValFrana[kEdtMaxYSmpl];   // signed
  const SFrmtVal& ro = kFrmtValFrana[kEdtTrgtTime];
  // The filter judges the text that would result, so the caret and the selection matter. A '2'
  // typed after "31" would make three digits and is refused, but with "31" selected it replaces
  // both and is accepted. "1234.5" has room for decimals, yet a '5' at caret 0 would be a fifth
  // integer digit. A minus sign passes only in the signed format and only at the front. The
  // read-only edit refuses digits but still reports Enter as Commit.
  struct Case {
    const SFrmtVal* f;
    char key;
    const char* text;
    int selStart, selLen;
    FranaKey want;
  } cases[] = {
      {&cut, '2', "3", 1, 0, FranaKey::Accept},       {&cut, '2', "31", 2, 0, FranaKey::Refuse},
      {&cut, '2', "31", 0, 2, FranaKey::Accept},      {&cut, '.', "3", 1, 0, FranaKey::Refuse},
      {&time, '.', "1.2", 3, 0, FranaKey::Refuse},    {&time, '.', "12", 2, 0, FranaKey::Accept},
      {&time, '5', "1234", 4, 0, FranaKey::Refuse},   {&time, '5', "1.23456", 7, 0, FranaKey::Refuse},
      {&time, '5', "1.2345", 6, 0, FranaKey::Accept}, {&time, '5', "1234.5", 0, 0, FranaKey::Refuse},
      {&time, '-', "", 0, 0, FranaKey::Refuse},       {&ydat, '-', "12", 0, 0, FranaKey::Accept},
      {&ydat, '-', "12", 1, 0, FranaKey::Refuse},     {&ydat, '5', "-1234", 5, 0, FranaKey::Refuse},
      {&time, 'a', "", 0, 0, FranaKey::Refuse},       {&time, '\b', "1", 1, 0, FranaKey::Accept},
      {&time, '\x1b', "1", 1, 0, FranaKey::Ignore},   {&time, '\r', "1", 1, 0, FranaKey::Commit},
      {&time, '\t', "1", 1, 0, FranaKey::Commit},     {&ro, '1', "", 0, 0, FranaKey::Refuse},
      {&ro, '\r', "4.096", 0, 0, FranaKey::Commit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChkKeyFrana(*c.f, QChar(c.key), QString::fromLatin1(c.text), c.selStart, c.selLen), c.want)
        << c.key << " into " << c.text;
}

TEST(FranaRules, PeakKeyFilterAndCommit) {
  // Peak text may hold two integer digits and five decimals. A '3' at caret 1 of "1.5" gives
  // "13.5" and passes, while at caret 0 of "12.5" it would give "312.5" and is refused. A '.' over
  // a full selection passes because the old point goes with the selected text.
  struct Case {
    char key;
    const char* text;
    int selStart, selLen;
    FranaKey want;
  } cases[] = {
      {'3', "12", 2, 0, FranaKey::Refuse},      {'7', "12.5", 0, 4, FranaKey::Accept},
      {'3', "12.5", 0, 0, FranaKey::Refuse},    {'3', "1.5", 1, 0, FranaKey::Accept},
      {'6', "1.12345", 7, 0, FranaKey::Refuse}, {'.', "1.5", 3, 0, FranaKey::Refuse},
      {'.', "12.5", 0, 4, FranaKey::Accept},    {'-', "", 0, 0, FranaKey::Refuse},
      {'\x1b', "1", 1, 0, FranaKey::Ignore},    {'\r', "1", 1, 0, FranaKey::Commit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChkKeyPeak(QChar(c.key), QString::fromLatin1(c.text), c.selStart, c.selLen), c.want)
        << c.key << " into " << c.text;
  // Both limits, 0.5 and 30, are inclusive. Text that is empty or does not parse gives message 71,
  // a number outside the limits gives 77, and 0 means accepted. The key filter lets "30.00001"
  // through, since it has two integer digits and five decimals, so the range has to be tested
  // here.
  struct Commit {
    const char* text;
    int msg;
  } commits[] = {{"", 71}, {"1..2", 71}, {"0.49999", 77}, {"30.00001", 77}, {"0.5", 0}, {"30", 0}, {"14.2", 0}};
  for (const Commit& c : commits) {
    double hz = -1;
    EXPECT_EQ(ChkPeakText(QString::fromLatin1(c.text), &hz), c.msg) << c.text;
  }
}

TEST(FranaRules, PagesTabsAndFullScale) {
  // page, fftDone, online, sampling, writing -> may leave
  EXPECT_FALSE(CanLeavePageFrana(0, false, true, false, false));  // no transform yet
  EXPECT_TRUE(CanLeavePageFrana(0, true, true, false, false));
  EXPECT_FALSE(CanLeavePageFrana(1, true, false, false, false));  // a spectrum file
  EXPECT_TRUE(CanLeavePageFrana(1, true, true, false, false));
  // Sampling or writing in progress holds the page even when a transform is done and the data is
  // online.
  EXPECT_FALSE(CanLeavePageFrana(0, true, true, true, false));
  EXPECT_FALSE(CanLeavePageFrana(1, true, true, false, true));

  // The arguments after the page are active, online and transform done. Blue marks the active
  // page, black a page that can be opened, and grey one that cannot be entered yet.
  const QRgb blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0), grey = qRgb(0x80, 0x80, 0x80);
  // After a measured-data file: sampling active, result grey until a run.
  EXPECT_EQ(TabColorFrana(0, true, true, false), blue);
  EXPECT_EQ(TabColorFrana(1, false, true, false), grey);
  EXPECT_EQ(TabColorFrana(1, false, true, true), black);
  // After a spectrum file: result active, sampling grey.
  EXPECT_EQ(TabColorFrana(1, true, false, true), blue);
  EXPECT_EQ(TabColorFrana(0, false, false, true), grey);

  // The half range is the larger magnitude rounded to a whole number, plus 10: 7.6 gives 8 and
  // then 18. The margin keeps the range from collapsing when all the data is zero. For -12.5 the
  // magnitude rounds to 13, giving 23, where rounding half to even would give 22.
  EXPECT_EQ(FullScaleHalf(-3.4, 7.6), 18.0);
  EXPECT_EQ(FullScaleHalf(0.0, 0.0), 10.0);
  EXPECT_EQ(FullScaleHalf(-12.5, 3.0), 23.0);  // rounded half away from zero
}

class FakeAxes : public IFranaAxisInfo {
 public:
  bool IsConnected(int axis) const override {
    probed.insert(axis);
    return connected.count(axis) > 0;
  }
  bool IsParaEditOpen(int axis) const override { return axis == paraOpen; }
  int32_t Mvpt(int axis) const override { return axis == noMonitor ? 0 : 1 << 10; }
  int32_t ModelCode(int axis) const override { return axis == excluded ? kModelCodeNoFrana : 0xAC36; }
  std::set<int> connected;
  // -1 matches no real axis, so each of these conditions is off until a test sets it.
  int paraOpen = -1, noMonitor = -1, excluded = -1;
  // Mutable because IsConnected is const in the interface but has to record the query.
  mutable std::set<int> probed;
};

TEST(FranaRules, AxisListAndInitialSource) {
  FakeAxes axes;
  // Of the five connected axes, 1 drops out for its open parameter editor, 2 for a zero monitor
  // pointer and 3 for its model code. That leaves 0 and 15.
  axes.connected = {0, 1, 2, 3, 15};
  axes.paraOpen = 1;
  axes.noMonitor = 2;
  axes.excluded = 3;
  EXPECT_EQ(ListAxisFrana(axes, true), (QStringList{QStringLiteral("0"), QStringLiteral("15")}));
  EXPECT_EQ(*axes.probed.rbegin(), 15);  // slot 16 is never asked
  EXPECT_TRUE(ListAxisFrana(axes, false).isEmpty());
  EXPECT_TRUE(IsAxisFrana(axes, 1, false));  // the write list ignores the editor

  EXPECT_EQ(InitSrcFrana(0, true), kSrcCtl);
  EXPECT_EQ(InitSrcFrana(0, false), kSrcFileFam);  // ASCII protocol: no axis
  EXPECT_EQ(InitSrcFrana(1, false), kSrcFileExt);
  EXPECT_EQ(InitSrcFrana(2, true), kSrcFileFam);
  EXPECT_EQ(InitSrcFrana(7, true), kSrcCtl);

  // The index counts doublings from 128: 4096 is 128 x 32, so index 5, and 16384 is 128 x 128, so
  // index 7. A size that is not in the list, such as 64, gives -1.
  EXPECT_EQ(GetIdxQntDatUse(128), 0);
  EXPECT_EQ(GetIdxQntDatUse(4096), 5);
  EXPECT_EQ(GetIdxQntDatUse(16384), 7);
  EXPECT_EQ(GetIdxQntDatUse(64), -1);
}

// A model with the decaying 14.2 Hz measurement loaded (N 4096, no thinning).
class FranaModelTest : public ::testing::Test {
 protected:
  // The assertions are fatal, so a test body does not run on a model whose file failed to load.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    csv = dir.filePath(QStringLiteral("decay.csv"));
    ASSERT_TRUE(test::WriteDecayCsv(csv));
    SErrFileFrana err;
    ASSERT_EQ(m.ReadFile(csv, SCfgFrana{}, &err), 0);
  }
  // Follows the order of real typing: the text changes, the edit is marked pending, then it is
  // committed. Setting the flag first lets a test see whether the commit cleared it. The result is
  // that of CommitEditVal, 0 or -1.
  int Commit(int i, const char* text) {
    m.SetText(i, QString::fromLatin1(text));
    m.SetEditPending();
    return m.CommitEditVal(i, &redo);
  }
  QTemporaryDir dir;
  QString csv;
  CFranaModel m{SCfgFrana{}};
  unsigned redo = 0;
};

TEST_F(FranaModelTest, FileFillsTheEdits) {
  // The expected texts follow from 30000 samples at 1 ms. The last sample lies at 29.999 s, the
  // target lasts 4096 x 0.001 = 4.096 s, and the frequency step is 1 / 4.096 = 0.244140625, shown
  // as 0.24414.
  const SDatAnlyFft& d = m.Dat();
  EXPECT_EQ(d.QntDatSmpl, 30000);
  EXPECT_EQ(d.Online, 1);
  EXPECT_EQ(m.Text(kEdtStartTime), QStringLiteral("0.000"));
  EXPECT_EQ(m.Text(kEdtTrgtTime), QStringLiteral("4.096"));
  EXPECT_EQ(m.Text(kEdtMaxXSmpl), QStringLiteral("29.999"));
  EXPECT_EQ(m.Text(kEdtFrqRsl), QStringLiteral("0.24414"));
  EXPECT_EQ(m.Text(kEdtMaxXRslt), QStringLiteral("30.00000"));
  EXPECT_EQ(m.Text(kEdtMaxYRslt), QStringLiteral("1.100"));
  EXPECT_EQ(m.Frmt(kEdtStartTime).QntDecimal, 3);
  EXPECT_EQ(m.Frmt(kEdtMaxYSmpl).QntDecimal, d.DecimalDat);
  // Right after loading, the text on show and the text of the stored value agree for every edit,
  // so nothing looks uncommitted.
  for (int i = 0; i < kQntEdtVal; ++i) EXPECT_EQ(m.Text(i), m.TextVal(i)) << i;
}

TEST_F(FranaModelTest, CommitsClampInsteadOfRefusing) {
  // The cases share one model and depend on their order. The X maximum of 5 is raised to 10.001
  // only because the case before it set the minimum to 10.000. The start time stops at 25.904
  // because 4096 samples from index 25904 end on index 29999.
  struct Case {
    int edit;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kEdtStartTime, "99", "25.904"},     // the target ends on the last sample
      {kEdtStartTime, "0.0004", "0.000"},  // whole samples
      {kEdtMinXSmpl, "10", "10.000"},
      {kEdtMaxXSmpl, "5", "10.001"},  // raised above the minimum
      {kEdtMaxXSmpl, "99", "29.999"},
      {kEdtMaxXRslt, "31", "30.00000"},
      {kEdtMaxYRslt, "2", "1.100"},
      {kEdtMinYRslt, "1.5", "1.099"},
      {kEdtTimeWait, "12345", "9.999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Commit(c.edit, c.typed), 0) << c.typed;
    EXPECT_EQ(m.Text(c.edit), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(m.TextVal(c.edit), m.Text(c.edit));
    EXPECT_FALSE(m.EditPending());
  }
}

TEST_F(FranaModelTest, StartTimeMovesTheTarget) {
  // Set by hand so that the commit can be seen to clear it: a result computed from the old target
  // is no longer valid once the target moves.
  m.Dat().FftDone = 1;
  redo = 0;
  ASSERT_EQ(Commit(kEdtStartTime, "99"), 0);
  EXPECT_DOUBLE_EQ(m.Dat().StartTimeFft, 25.904);
  EXPECT_EQ(m.Text(kEdtMinXTrgt), QStringLiteral("25.904"));
  EXPECT_EQ(m.Text(kEdtMaxXTrgt), QStringLiteral("29.999"));
  // Index 4095 is the last target sample and must hold the last measured one. This shows that the
  // data was copied again and not just the edit texts changed.
  EXPECT_EQ(m.Dat().DatTrgtFftRaw[4095], m.Dat().DatSmpl[29999]);
  EXPECT_EQ(m.Dat().FftDone, 0);
  // The mask tests these three bits alone, so a commit may ask for further redraws without failing
  // here.
  EXPECT_EQ(redo & (kRedoRanges | kRedoTarget | kRedoTabs), kRedoRanges | kRedoTarget | kRedoTabs);
}

TEST_F(FranaModelTest, StartTimeAtTwoMilliseconds) {
  m.Dat().CycleSmpl = 0.002;
  // The target time is derived from the cycle, so both are changed together to keep the model
  // consistent. 1.23456 s is 617.28 cycles of 2 ms, and the whole 617 give 1.234 s.
  m.Dat().TrgtTimeFft = 4096 * 0.002;
  ASSERT_EQ(Commit(kEdtStartTime, "1.23456"), 0);
  EXPECT_EQ(m.Text(kEdtStartTime), QStringLiteral("1.234"));
}

TEST_F(FranaModelTest, ThinningIsTestedBeforeItIsClamped) {
  // N 4096 with 32: the target would pass the end of the data.
  EXPECT_EQ(Commit(kEdtQntDatCut, "32"), -1);
  // A refused value puts the stored text back, but the edit stays pending. ExecFft refuses to run
  // while that flag is set.
  EXPECT_EQ(m.Text(kEdtQntDatCut), QStringLiteral("0"));
  EXPECT_TRUE(m.EditPending());
  // N 128 with 32: it fits, and 31 is kept.
  ASSERT_EQ(m.ChangeQntDatUse(0, &redo), 0);
  // A thinning of c takes every (c + 1)th sample, so the target spans (N - 1) x (c + 1) + 1
  // samples. For N 128 and 32 that is 127 x 33 + 1 = 4192, within the 30000 loaded. For N 4096 it
  // is 135136, hence the refusal above.
  EXPECT_EQ(Commit(kEdtQntDatCut, "32"), 0);
  EXPECT_EQ(m.Text(kEdtQntDatCut), QStringLiteral("31"));
  EXPECT_EQ(m.Text(kEdtTrgtTime), QStringLiteral("4.065"));  // (128 x 32 - 31) ms
  // An up-down at 31 stays at 31.
  EXPECT_EQ(m.StepEditVal(kEdtQntDatCut, +1, &redo), 0);
  EXPECT_EQ(m.Text(kEdtQntDatCut), QStringLiteral("31"));
  // Now 16384 no longer fits: refused, N unchanged.
  EXPECT_EQ(m.ChangeQntDatUse(7, &redo), -1);
  // With thinning 31, N 16384 would need 16383 x 32 + 1 = 524257 samples. The size is tested
  // before it is stored, so the old N survives the refusal.
  EXPECT_EQ(m.Dat().QntDatUse, 128);
}

TEST_F(FranaModelTest, BadTextChangesNothing) {
  const auto before = std::make_unique<SDatAnlyFft>(m.Dat());
  EXPECT_EQ(Commit(kEdtMaxYSmpl, "1-2"), -1);
  // A failed commit restores the stored text, whereas a failed up-down step further down leaves
  // the typed text in place.
  EXPECT_EQ(m.Text(kEdtMaxYSmpl), m.TextVal(kEdtMaxYSmpl));
  EXPECT_EQ(std::memcmp(&before->RngDatSmpl, &m.Dat().RngDatSmpl, sizeof before->RngDatSmpl), 0);
  // An up-down on unparsable text does nothing.
  m.SetText(kEdtMaxXSmpl, QStringLiteral("abc"));
  EXPECT_EQ(m.StepEditVal(kEdtMaxXSmpl, +1, &redo), -1);
  EXPECT_EQ(m.Text(kEdtMaxXSmpl), QStringLiteral("abc"));
  // Read-only edits are never committed.
  m.SetText(kEdtTrgtTime, QStringLiteral("1"));
  // "1" is a valid number, so the refusal comes from the edit being read-only and not from
  // parsing. The target time is derived from the sample count, thinning and cycle and cannot be
  // typed in.
  EXPECT_EQ(m.CommitEditVal(kEdtTrgtTime, &redo), -1);
  EXPECT_EQ(m.Dat().TrgtTimeFft, before->TrgtTimeFft);
}

TEST_F(FranaModelTest, UpDownSteps) {
  // The step size depends on the edit: 0.001 for the start time, 0.010 for the measured-data X
  // minimum and 0.00001 for the spectrum's X maximum. A step is clamped like typed text, so the
  // last one stays at 1.100.
  ASSERT_EQ(m.StepEditVal(kEdtStartTime, +1, &redo), 0);
  EXPECT_EQ(m.Text(kEdtStartTime), QStringLiteral("0.001"));
  ASSERT_EQ(m.StepEditVal(kEdtMinXSmpl, +1, &redo), 0);
  EXPECT_EQ(m.Text(kEdtMinXSmpl), QStringLiteral("0.010"));
  ASSERT_EQ(m.StepEditVal(kEdtMaxXRslt, -1, &redo), 0);
  EXPECT_EQ(m.Text(kEdtMaxXRslt), QStringLiteral("29.99999"));
  ASSERT_EQ(m.StepEditVal(kEdtMaxYRslt, +1, &redo), 0);
  EXPECT_EQ(m.Text(kEdtMaxYRslt), QStringLiteral("1.100"));
}

TEST_F(FranaModelTest, BandFollowsWholeSamplesWithinTheData) {
  EXPECT_TRUE(m.FollowBand(1.2344));
  EXPECT_EQ(m.Text(kEdtStartTime), QStringLiteral("1.234"));
  EXPECT_TRUE(m.FollowBand(100.0));
  EXPECT_EQ(m.Text(kEdtStartTime), QStringLiteral("25.904"));
  // The return value tells whether the start time changed. Following the band to the place where
  // it already stands gives false.
  EXPECT_FALSE(m.FollowBand(25.904));
}

TEST_F(FranaModelTest, FullScale) {
  m.FullScaleSmpl(-3.4, 7.6);
  // Elements 2 and 3 of a range array are the Y minimum and maximum. Their values come from the
  // same rule as FullScaleHalf: -3.4 and 7.6 give 18 on either side of zero.
  EXPECT_EQ(m.Dat().RngDatSmpl[2], -18.0);
  EXPECT_EQ(m.Dat().RngDatSmpl[3], 18.0);
  EXPECT_EQ(m.TextVal(kEdtMaxYSmpl), FrmtDbl(18.0, m.Dat().DecimalDat));
  m.FullScaleTrgt(0.0, 0.0);
  EXPECT_EQ(m.Dat().RngDatTrgtFft[2], -10.0);
  EXPECT_EQ(m.Dat().RngDatTrgtFft[3], 10.0);
  // The target's X range ends on its last sample, 4095 x 0.001, which is one cycle short of the
  // target time of 4.096.
  EXPECT_EQ(m.Text(kEdtMaxXTrgt), QStringLiteral("4.095"));
}

TEST_F(FranaModelTest, AnalysisFindsTheResonanceAndPeakEntryKeepsTheSavedPeak) {
  // A pending edit blocks the transform with message 119. Committing the unchanged stored text is
  // enough to clear the flag and let the next ExecFft run.
  m.SetEditPending();
  EXPECT_EQ(m.ExecFft(test::BuiltFrana()), 119);
  m.SetText(kEdtStartTime, m.TextVal(kEdtStartTime));
  ASSERT_EQ(m.CommitEditVal(kEdtStartTime, &redo), 0);
  ASSERT_EQ(m.ExecFft(test::BuiltFrana()), 0);
  ASSERT_FALSE(m.Peaks().isEmpty());
  double first = 0;
  ASSERT_EQ(TextToDbl_Frana(m.Peaks()[0], &first), 0);
  // The tolerance is one step of the spectrum, 1 / 4.096 Hz, because a candidate can only lie on a
  // spectrum line.
  EXPECT_NEAR(first, test::kDecayHz, 0.244);
  EXPECT_EQ(m.TextPeak(), m.Peaks()[0]);
  EXPECT_EQ(m.Dat().FftDone, 1);

  // A refused entry: the typed value does not reach the spectrum file.
  const double kept = m.Dat().FrqPeakRsltFft;
  // ChangePeak stores the typed number at once, even out of range. CommitPeak then has to restore
  // both the text and the stored number, or the refused value would be written to the file.
  m.ChangePeak(QStringLiteral("30.00001"));
  EXPECT_DOUBLE_EQ(m.Dat().FrqPeakRsltFft, 30.00001);
  EXPECT_EQ(m.CommitPeak(&redo), 77);
  EXPECT_EQ(m.PeakText(), m.TextPeak());
  EXPECT_DOUBLE_EQ(m.Dat().FrqPeakRsltFft, kept);
  const QString fsd = dir.filePath(QStringLiteral("s.frsdk"));
  ASSERT_EQ(WrtFileFsd(m.Dat(), fsd), 0);
  EXPECT_TRUE(test::ReadBytes(fsd).contains(";EigenFreq=" + m.TextPeak().toLatin1() + "\r\n"));

  // An accepted entry is written canonically.
  m.ChangePeak(QStringLiteral("7"));
  EXPECT_EQ(m.CommitPeak(&redo), 0);
  EXPECT_EQ(m.TextPeak(), QStringLiteral("7.00000"));
  EXPECT_EQ(m.Dat().ValidFrqPeak, 1);

  // The spectrum file reopens with the same peak and candidates.
  ASSERT_EQ(WrtFileFsd(m.Dat(), fsd), 0);
  CFranaModel back{SCfgFrana{}};
  SErrFileFrana err;
  ASSERT_EQ(back.ReadFile(fsd, SCfgFrana{}, &err), 0);
  EXPECT_EQ(back.TextPeak(), QStringLiteral("7.00000"));
  // The file's frequency axis is 1/T rounded to 5 decimals: the
  // candidates agree to that rounding.
  ASSERT_EQ(back.Peaks().size(), m.Peaks().size());
  for (qsizetype i = 0; i < m.Peaks().size(); ++i)
    EXPECT_NEAR(back.Peaks()[i].toDouble(), m.Peaks()[i].toDouble(), 1e-3) << i;
  // A spectrum file brings no measured data, so the reopened model counts as offline.
  EXPECT_EQ(back.Dat().Online, 0);
}

TEST(FranaModel, BadFileLeavesItsMessage) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bad.csv"));
  test::WriteBytes(path, QByteArray(";Format=0x0\r\n;Axis=0x1\r\n;Sampling=1\r\n1\r\nx\r\n"));
  CFranaModel m{SCfgFrana{}};
  const auto before = std::make_unique<SDatAnlyFft>(m.Dat());
  SErrFileFrana err;
  EXPECT_EQ(m.ReadFile(path, SCfgFrana{}, &err), -1);
  EXPECT_EQ(err.msg, 82);
  EXPECT_EQ(err.line, 5);
  // A measured-data file whose header differs from what the window holds
  // and whose third sample is bad changes nothing the window keeps or
  // saves.
  const QString fmd = dir.filePath(QStringLiteral("bad.frmdk"));
  test::WriteBytes(fmd, QByteArray(";Format=0x00000000\r\n;VerPC=0x0C000000\r\n;Axis=0x00000001\r\n;Sampling=2\r\n"
                                   ";StartTime=0\r\n;UseDatNumb=1024\r\n;ThinNumb=3\r\n;WinFncSlct=2\r\n"
                                   ";Ofset=0.00000\r\n1.0\r\n2.0\r\n1.2.3\r\n"));
  // Cleared so that the 82 expected next has to come from this read and not from the one before.
  err = {};
  EXPECT_EQ(m.ReadFile(fmd, SCfgFrana{}, &err), -1);
  EXPECT_EQ(err.msg, 82);
  EXPECT_EQ(m.Dat().CycleSmpl, before->CycleSmpl);
  EXPECT_EQ(m.Dat().QntDatSmpl, before->QntDatSmpl);
  EXPECT_EQ(m.Dat().QntDatUse, before->QntDatUse);
  EXPECT_EQ(m.Dat().QntDatCut, before->QntDatCut);
  EXPECT_EQ(m.Dat().TypeWinFnc, before->TypeWinFnc);
  err = {};
  EXPECT_EQ(m.ReadFile(dir.filePath(QStringLiteral("x.dat")), SCfgFrana{}, &err), -1);
  // A failed read can leave msg at 0, so callers must go by the return value to detect failure.
  EXPECT_EQ(err.msg, 0);
}

// The list prints' arithmetic: samples of a range, groups across the
// page, pages; a page without a data row is refused (-1), groups are at
// least one.
TEST(FranaPrt, RangesGroupsAndPages) {
  auto d = std::make_unique<SDatAnlyFft>();
  ClearDatAnlyFft(d.get());
  d->CycleSmpl = 0.001;
  d->DecimalCycle = 3;
  d->QntDatSmpl = 30000;
  d->QntDatUse = 4096;
  d->QntDatCut = 1;
  d->StartTimeFft = 1.0;
  d->TrgtTimeFft = 4.096;
  struct Rng {
    // The three range functions share one signature, so a single table can drive them all.
    SRngIdxPrtFrana (*fn)(const SDatAnlyFft&, double, double);
    double from, to;
    int first, end;
  } rngs[] = {
      {RngIdxPrtDatSmpl, 0.0, 0.010, 0, 11},      // 11 rows
      {RngIdxPrtDatSmpl, 0.003, 0.003, 3, 4},
      {RngIdxPrtDatSmpl, 29.990, 31.0, 29990, 30000},
      {RngIdxPrtDatTrgtFft, 0.5, 0.9, 0, 0},      // ends before the start: no rows
      {RngIdxPrtDatTrgtFft, 1.0, 1.010, 0, 6},    // every second sample
      {RngIdxPrtDatTrgtFft, 0.0, 99.0, 0, 4096},
      {RngIdxPrtDatRsltFft, 0.0, 30.0, 0, 123},
      {RngIdxPrtDatRsltFft, 0.5, 1.0, 3, 5},
  };
  for (const Rng& r : rngs) {
    const SRngIdxPrtFrana got = r.fn(*d, r.from, r.to);
    EXPECT_EQ(got.first, r.first) << r.from << ".." << r.to;
    EXPECT_EQ(got.end, r.end) << r.from << ".." << r.to;
  }

  EXPECT_EQ(CalcQntGroupPrtFrana(100, 10, 1000), 2);
  EXPECT_EQ(CalcQntGroupPrtFrana(100, 10, 2000), 5);
  // At least one group is returned even when the width is too small. Zero groups would make
  // CalcQntPagePrtFrana refuse with -1.
  EXPECT_EQ(CalcQntGroupPrtFrana(100, 10, 300), 1) << "not one whole group fits: still one";

  // The first page loses rows to the conditions. Of 60 rows, 55 are left for data, so two groups
  // hold 110 and row 111 starts a second page. Later pages hold 58 rows a group: 30000 - 110 =
  // 29890 rows at 116 a page need 258 more, 259 in all. With four groups it is 220 on the first
  // page and 232 on each later one, giving 130.
  struct Page {
    int end, first, c, groups, rows, pages;
  } pages[] = {
      {11, 0, kQntRowCondSmpl, 2, 60, 1},
      {110, 0, kQntRowCondSmpl, 2, 60, 1},   // the first page exactly full
      {111, 0, kQntRowCondSmpl, 2, 60, 2},
      {30000, 0, kQntRowCondSmpl, 2, 60, 259},
      {30000, 0, kQntRowCondSmpl, 4, 60, 130},  // a wider page, fewer pages
      {0, 0, kQntRowCondTrgt, 2, 60, 1},        // no rows: the conditions alone
      {123, 0, kQntRowCondRslt, 1, 60, 3},
      {10, 0, kQntRowCondTrgt, 2, 10, -1},      // no data row on the first page
      {10, 0, kQntRowCondSmpl, 0, 60, -1},      // no group
  };
  for (const Page& p : pages)
    EXPECT_EQ(CalcQntPagePrtFrana(p.end, p.first, p.c, p.groups, p.rows), p.pages)
        << p.end << " rows, " << p.groups << " groups, " << p.rows << " a page";
}

// The print dialog's range edits: the key filter against the format and
// the commit within the group's other value and the format's limits.
TEST(FranaPrt, RangeEditKeysAndCommit) {
  // The fields are minimum, maximum, integer digits and decimals. A format without decimals
  // refuses the point altogether.
  const SFrmtRngPrt time{0.0, 29.999, 4, 3};
  const SFrmtRngPrt whole{0.0, 30.0, 2, 0};
  struct Key {
    const SFrmtRngPrt* f;
    char16_t key;
    const char* text;
    int caret, sel;
    bool ok;
  } keys[] = {
      {&time, u'5', "123", 3, 0, true},   {&time, u'5', "1234", 4, 0, false},  // integer digits
      {&time, u'5', "1234", 0, 4, true},                                          // all selected: empty
      {&time, u'.', "12", 2, 0, true},    {&time, u'.', "1.2", 3, 0, false},   {&whole, u'.', "1", 1, 0, false},
      {&time, u'5', "1.23", 4, 0, true},  {&time, u'5', "1.234", 5, 0, false},  // decimals
      {&time, u'5', "1234.5", 0, 0, false}, {&time, u'5', "12.5", 0, 0, true},  // before the point
      {&time, u'-', "", 0, 0, false},     {&time, u'a', "1", 1, 0, false},
      {&time, u'\t', "1", 1, 0, true},    {&time, u'\b', "1", 1, 0, true},
  };
  for (const Key& k : keys)
    EXPECT_EQ(ChkKeyRngPrtFrana(*k.f, QChar(k.key), QString::fromLatin1(k.text), k.caret, k.sel), k.ok)
        << char(k.key) << " into " << k.text << " at " << k.caret;

  // Each value is held between the format's limit on one side and the group's other value on the
  // other, so "from" cannot pass "to". Out-of-range input still returns 0 with the clamped value;
  // only text that does not parse returns -1.
  struct Commit {
    bool isTo;
    double other;
    const char* text;
    int rc;
    double value;
  } commits[] = {
      {true, 1.0, "50", 0, 29.999},   // a "to" above the maximum
      {true, 1.0, "0.5", 0, 1.0},     // a "to" below the "from"
      {false, 2.0, "3", 0, 2.0},      // a "from" above the "to"
      {false, 2.0, "0.25", 0, 0.25},
      {false, 2.0, "abc", -1, 7.0},   // unparsable: unchanged
  };
  for (const Commit& c : commits) {
    // 7.0 is not the result of any accepted case, so finding it afterwards shows that the failed
    // commit wrote nothing.
    double v = 7.0;
    EXPECT_EQ(CommitRngPrtFrana(time, c.isTo, c.other, QString::fromLatin1(c.text), &v), c.rc) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

}  // namespace
}  // namespace tavi
