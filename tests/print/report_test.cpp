// The reports printed to PDF (A4, 600 dpi) and compared page by page with
// golden pictures; their layouts on the recording device.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstring>

#include "app/PrintWindows.h"
#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "data/files/ParaSet.h"
#include "parameter/ParaDefTbl.h"
#include "print/DRPrint.h"
#include "print/PrintDev.h"
#include "tests/print/PdfPages.h"
#include "tests/print/ReportFixtures.h"
#include "tests/print/PrintRecorder.h"

namespace tavi {
namespace {

using namespace test;

const QString kGolden = QStringLiteral(TAVI_PRINT_GOLDEN);



// A report printer on a PDF file with the clock fixed.
struct PdfReport {
  // Sets up what the golden pictures depend on besides the data: Japanese locale, fixed date,
  // column tables, protocol 1 and maker title 0. The locale is process-wide and stays set after
  // the test. Tests change single settings, such as font size or orientation, before they print.
  PdfReport() : pdf(dir.filePath(QStringLiteral("report.pdf"))) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    r.SetDevice(&pdf);
    r.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    // The handler keeps a pointer to this object, so a PdfReport has to stay where it was built.
    r.SetErrorHandler([this](int code) { errors.push_back(code); });
    r.SetPntColTables(PntReportColsExt(), PntReportColsDova());
    r.SetProtocol(1);
    r.SetMakerTitle(0);
  }
  QString Path() const { return pdf.Path(); }
  // The member order matters: pdf takes its path from dir, and r uses pdf. Destruction runs
  // backwards, so the printer goes first and the folder with the PDF last.
  QTemporaryDir dir;
  CPdfDevice pdf;
  CDRPrint r;
  std::vector<int> errors;
};

// Base of the tests that compare pictures. A skip in SetUp keeps the test body from running, so a
// machine without pdftoppm skips these tests, while the layout tests on the recorder use plain
// TEST and still run.
class ReportGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    RegisterParaDefTbl();
  }
};


// The same 64 positions, of which only 0 and 63 are filled, printed by both tables. The standard
// one takes two pages; the extended one folds the empty positions 1 to 62 into one run and fits on
// a single page.
TEST_F(ReportGolden, StandardAndExtendedPositionTables) {
  const std::vector<SPntDat> d = Only0And63();
  {
    PdfReport p;
    p.r.SetFontSize(9);
    p.r.SetPositionData(-1, 1, 64, d.data(), QStringLiteral("only_0_63.ptx02"));
    ASSERT_EQ(p.r.PrintPositionTable(), 0);
    ExpectGoldenPages(kGolden, QStringLiteral("pnt_std64"), p.Path(), 2);
  }
  {
    PdfReport p;
    const int model = ModelOfFamily(kFamilyReg, 1);
    ASSERT_GE(model, 0);
    p.pdf.SetOrientation(1);
    p.r.SetPositionData(-1, model, 64, d.data(), QStringLiteral("only_0_63.ptx06"));
    ASSERT_EQ(p.r.PrintPositionTableExt(), 0);
    EXPECT_EQ(p.r.GetRowCount(), 3 + 2) << "position 0, the run 1 - 62, position 63";
    ExpectGoldenPages(kGolden, QStringLiteral("pnt_ext64"), p.Path(), 1);
  }
}

// Three variants of the position table that change its columns: a third decimal, the small
// controller's table, and the Qv family with six columns. Positions 2, 4 and 5 of d stay empty, so
// gaps occur between and after the filled ones.
TEST_F(ReportGolden, ExtendedWithThreeDecimalsSmallControllerAndQv) {
  std::vector<SPntDat> d(6, SPntDat{});
  d[0] = Pnt(1234567, 123456, u"3桁");
  d[1] = Pnt(-9999999, 100, u"min");
  d[3] = Pnt(5, 99, u"after one");
  {
    PdfReport p;
    p.pdf.SetOrientation(1);
    p.r.SetPositionDataDec(-1, ModelOfFamily(kFamilyReg, 1), 6, d.data(), QStringLiteral("dec3.ptx06"), 3);
    ASSERT_EQ(p.r.PrintPositionTableExt(), 0);
    // The third decimal needs the extra cell: -9999999 becomes -9999.999, which is nine characters
    // with its sign and point.
    EXPECT_EQ(p.r.Column(1).Width, 9) << "4 + 2 + sign + point, one wider";
    EXPECT_EQ(p.r.Column(7).Width, 11) << "the band header is 10 wide, one wider";
    ExpectGoldenPages(kGolden, QStringLiteral("pnt_ext_dec3"), p.Path(), 1);
  }
  {
    std::vector<SPntDat> s(8, SPntDat{});
    s[0] = Pnt(1000, 5000, u"start", u"ORG");
    s[1] = Pnt(2000, 5000, u"", u"P1");
    s[5] = Pnt(3000, 6000, u"far", u"P5");
    // Positions 2 to 4 have a mnemonic but zero values, unlike 6 and 7, which are left wholly
    // empty.
    for (int i = 2; i <= 4; ++i) s[i] = Pnt(0, 0, u"", u"free");
    PdfReport p;
    const int model = ModelOfFamily(kFamilySmall);
    ASSERT_GE(model, 0);
    p.r.SetPositionData(-1, model, 8, s.data(), QStringLiteral("small.pdc"));
    ASSERT_EQ(p.r.PrintPositionTableDova(6), 0);
    EXPECT_EQ(p.r.GetColCount(), 9);
    ExpectGoldenPages(kGolden, QStringLiteral("pnt_small_p6"), p.Path(), 1);
  }
  {
    PdfReport p;
    const int model = ModelOfFamily(kFamilyQv);
    ASSERT_GE(model, 0);
    // The printer gets a bare pointer and a count, so the 6 here has to match the size of d.
    p.r.SetPositionData(-1, model, 6, d.data(), QStringLiteral("qv.ptx"));
    ASSERT_EQ(p.r.PrintPositionTableExt(), 0);
    EXPECT_EQ(p.r.GetColCount(), 6);
    ExpectGoldenPages(kGolden, QStringLiteral("pnt_qv"), p.Path(), 1);
  }
}


TEST_F(ReportGolden, SystemParameters) {
  {
    PdfReport p;
    SysSet s;
    ASSERT_EQ(p.r.PrintSysParamsModbus(-1, ModelOfFamily(kFamilyReg), 0, s.set, QStringLiteral("regions.prx09")),
              0);
    EXPECT_EQ(p.r.GetRowCount(), 1 + 2 + 6 + 3);
    ExpectGoldenPages(kGolden, QStringLiteral("sys_modbus"), p.Path(), 1);
  }
  {
    PdfReport p;
    int32_t v[48];
    // Runs from -5000 to 42000 in steps of 1000, so the page shows negative values, a zero (i = 5)
    // and positive ones.
    for (int i = 0; i < 48; ++i) v[i] = i * 1000 - 5000;
    p.r.SetSysParams(-1, 1, 48, v, QStringLiteral("old.prm"));
    p.r.SetFontSize(9);
    ASSERT_EQ(p.r.PrintSysParams(2), 0);
    ExpectGoldenPages(kGolden, QStringLiteral("sys_ascii"), p.Path(), -1, 1);
  }
}

// Prints with a patched copy of the parameter definitions. The definition table is global, so the
// order is: copy it, patch the copy, register it, print, and register the old one again.
TEST_F(ReportGolden, UserParametersOfEveryRadix) {
  // Set 10 with its first four rows made into a four-character, an
  // address, a hexadecimal and a binary row.
  std::vector<SParaDef> tbl(ParaDefOfSet(0), ParaDefOfSet(0) + kQntParaDefSet * kQntParaRow);
  const SParaDef* saved = ParaDefOfSet(0);
  // The table is flat, with kQntParaRow rows per set, so set 10 begins at row 10 * kQntParaRow.
  SParaDef* s10 = tbl.data() + 10 * kQntParaRow;
  s10[0].Radix = 3;
  s10[1].Radix = 4;
  s10[2].Radix = 1;
  s10[2].Digit = 4;
  s10[3].Radix = 2;
  SetParaDefTbl(tbl.data());
  SParaDataSet set;
  set.Tbl[kParaTblRows].resize(kQntParaRow);
  // Fills every row with a plain number first; the four patched rows are then overwritten with
  // values that suit their radix.
  for (int i = 0; i < kQntParaRow; ++i) set.Tbl[kParaTblRows][i].Val = i * 125;
  set.Tbl[kParaTblRows][0].Val = 0x41424344;   // "ABCD"
  // The address is packed with its first part in the top byte: C0 = 192, A8 = 168, 0A = 10, 02 =
  // 2. The cast is needed because the value is above INT32_MAX.
  set.Tbl[kParaTblRows][1].Val = int32_t(0xC0A80A02u);  // 192.168.10.2
  set.Tbl[kParaTblRows][2].Val = 0xBEEF;
  set.Tbl[kParaTblRows][3].Val = 5;
  PdfReport p;
  p.r.SetFontSize(9);
  const int rc = p.r.PrintUserParamsModbus(-1, ModelOfFamily(kFamilyReg), 10, set, QStringLiteral("user.prx09"));
  // Restored before the result is checked: a failing ASSERT_EQ returns at once and would leave the
  // global pointer on tbl, which is destroyed with this test.
  SetParaDefTbl(saved);
  ASSERT_EQ(rc, 0);
  ExpectGoldenPages(kGolden, QStringLiteral("user_modbus"), p.Path(), -1, 1);
}


TEST_F(ReportGolden, AlarmListUnderBothProtocols) {
  {
    PdfReport p;
    p.r.SetProtocol(1);
    ASSERT_EQ(p.r.PrintAlarmList(2, ModelOfFamily(kFamilyReg), AlarmGrid()), 0);
    // The integer division gives 35 / 10 = 3, plus 1 makes 4 cells; the five characters of "12345"
    // then widen the column to 5.
    EXPECT_EQ(p.r.Column(4).Width, 5) << "35 / 10 + 1, widened to \"12345\"";
    ExpectGoldenPages(kGolden, QStringLiteral("alarm_modbus"), p.Path(), 1);
  }
  {
    PdfReport p;
    p.r.SetProtocol(0);
    p.r.SetFontSize(9);
    ASSERT_EQ(p.r.PrintAlarmList(0, 1, AlarmGrid()), 0);
    ExpectGoldenPages(kGolden, QStringLiteral("alarm_ascii"), p.Path(), 1);
  }
}

// ---- Layouts on the recorder --------------------------------------------------------------------------------

struct RecReport {
  // The counterpart of PdfReport for layouts: drawing calls are recorded as text lines such as
  // "text x y string", which the tests search with regular expressions. The protocol is left to
  // the test. As there, dev is declared before r, which uses it.
  explicit RecReport(QSize page = QSize(2100, 2970)) : dev(page) {
    r.SetDevice(&dev);
    r.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    r.SetErrorHandler([this](int code) { errors.push_back(code); });
    r.SetPntColTables(PntReportColsExt(), PntReportColsDova());
  }
  CRecorder dev;
  CDRPrint r;
  std::vector<int> errors;
};

// Checks which lines follow the alarm table, and where, for several pairs of protocol and model.
TEST(ReportLayout, AlarmTrailerLines) {
  // One header row: data row 1 at 210, row 3 at 290; the address line two
  // lines below row 3 (y 380), the version two more (y 460).
  struct Case {
    int prt, model;
    bool addr;
    int mfg;
  };
  // In these cases the address line depends on the protocol (printed under 0, not under 1), while
  // the eight manufacturing lines depend on the model (3 and 20) under either protocol.
  const Case cases[] = {{0, 1, true, 0}, {1, 1, false, 0}, {1, 0, false, 0}, {1, 2, false, 0}, {1, 3, false, 8},
                        {0, 20, true, 8}};
  for (const Case& c : cases) {
    RecReport rr;
    rr.r.SetProtocol(c.prt);
    ASSERT_EQ(rr.r.PrintAlarmList(0, c.model, AlarmGrid()), 0);
    // x = 55 is the table's left frame at 50 plus half a cell of 10.
    const QStringList addr = rr.dev.Ops(QStringLiteral("text 55 \\d+ ") + MsgText(292));
    EXPECT_EQ(addr.size(), c.addr ? 1 : 0) << c.prt << "/" << c.model;
    if (c.addr) {
      EXPECT_TRUE(addr[0].startsWith(QStringLiteral("text 55 380 "))) << addr[0].toStdString();
    }
    // The version four lines below row 3 either way.
    EXPECT_EQ(rr.dev.Ops(QStringLiteral("text 55 460 ") + MsgText(308) + QStringLiteral(" : 12340005h")).size(), 1)
        << c.prt << "/" << c.model;
    EXPECT_EQ(rr.dev.Ops(QStringLiteral("text 55 \\d+ 製造情報")).size(), c.mfg) << c.model;
    EXPECT_EQ(rr.dev.pages, 1);
  }
}

// The table fills page 1 and leaves no room for the trailer, which moves as a whole to page 2. The
// page total in both footers has to count that extra page.
TEST(ReportLayout, AlarmTrailerThatDoesNotFitGoesOnANewPage) {
  // 10 rows a page: (690 - 50 - 40 x 5) / 40 = 11; 11 rows fill it.
  RecReport rr(QSize(2100, 690));
  SAlarmListPrint g = AlarmGrid();
  // RowCount and Cells are raised together, so that each row counted has its cells.
  g.RowCount = 12;
  g.Cells.resize(12, QStringList{QStringLiteral("x")});
  rr.r.SetProtocol(0);
  ASSERT_EQ(rr.r.PrintAlarmList(0, 5, g), 0);
  EXPECT_EQ(rr.r.GetRowsPerPage(), 11);
  EXPECT_EQ(rr.dev.pages, 2);
  EXPECT_EQ(rr.dev.Ops(QStringLiteral("text \\d+ 660 2/2")).size(), 1) << "footer of the trailer's page";
  EXPECT_EQ(rr.dev.Ops(QStringLiteral("text \\d+ 660 1/2")).size(), 1);
  EXPECT_EQ(rr.dev.Ops(QStringLiteral("text \\d+ 60 ")).size(), 2) << "a date line on both pages";
  // After the page break the trailer starts at the table's first line.
  const int page = rr.dev.ops.indexOf(QStringLiteral("page"));
  // Covers two failures at once: indexOf gives -1 when no page break was recorded, and 0 would
  // mean a break before anything was drawn.
  ASSERT_GT(page, 0);
  const QStringList after = rr.dev.ops.mid(page);
  EXPECT_TRUE(after.contains(QStringLiteral("text 55 180 %1 : 00001F40h").arg(MsgText(292))));
  EXPECT_TRUE(after.contains(QStringLiteral("text 55 260 %1 : 12340005h").arg(MsgText(308))));
  EXPECT_TRUE(after.filter(QStringLiteral("製造情報7 : ")).size() == 1);
  // The third field of a text operation is its y. The footer stands at 660, so no text of the new
  // page may lie lower.
  for (const QString& op : after.filter(QStringLiteral("^text"))) {
    const int y = op.section(u' ', 2, 2).toInt();
    EXPECT_LE(y, 660) << op.toStdString();
  }
}

// Checks the text helpers without a device. The padding is trimmed off, so only the digits count.
TEST(ReportLayout, ParameterTexts) {
  struct Case {
    int32_t value;
    uint8_t radix, dec, digits;
    const char* want;
  };
  // Radix 0 is decimal, 1 hexadecimal, 2 binary, 3 four characters and 4 an address. With two
  // decimals -5 keeps its sign and gains zeros, giving -0.05; an unknown radix such as 9 gives an
  // empty text.
  const Case cases[] = {
      {12345, 0, 2, 0, "123.45"},       {-5, 0, 2, 0, "-0.05"},         {7, 0, 0, 0, "7"},
      {0xFF, 1, 0, 4, "00FF"},          {-1, 1, 0, 8, "FFFFFFFF"},      {5, 2, 0, 0, "101"},
      {0x41424344, 3, 0, 0, "ABCD"},    {int32_t(0xC0A80A02u), 4, 0, 0, "192.168.10.2"},
      {1, 9, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserParaText(c.value, c.radix, c.dec, c.digits, 13).trimmed().toStdString(), c.want) << c.value;
  EXPECT_EQ(ParaValueText(-1, 0), QStringLiteral("-1"));
  // The second argument selects the form: 0 signed, 1 unsigned, 2 eight hexadecimal digits. The
  // bits of -1 read as unsigned are 2^32 - 1 = 4294967295.
  EXPECT_EQ(ParaValueText(-1, 1), QStringLiteral("4294967295"));
  EXPECT_EQ(ParaValueText(255, 2), QStringLiteral("000000FF"));
  // The mnemonic is padded to four characters in its brackets, blank if there is none. An index
  // above 0 is added to both parts, as in ZNM2 and (2); index 0 adds nothing.
  EXPECT_EQ(ParaNameMnem(QString(), QStringLiteral("名前"), 0), QStringLiteral("[    ] 名前"));
  EXPECT_EQ(ParaNameMnem(QStringLiteral("ORG"), QStringLiteral("名前"), 0), QStringLiteral("[ORG ] 名前"));
  EXPECT_EQ(ParaNameMnem(QStringLiteral("ZNM"), QStringLiteral("ｿﾞｰﾝ+"), 2), QStringLiteral("[ZNM2] ｿﾞｰﾝ+(2)"));
}

TEST(ReportLayout, RegionsPrintRecordByRecordWithSeparators) {
  RecReport rr;
  SysSet s;
  ASSERT_EQ(rr.r.PrintSysParamsModbus(-1, 10, 0, s.set, QStringLiteral("f")), 0);
  // The six rows of region 1 in record order.
  QStringList names;
  // Takes everything from the fourth field on, because the printed name contains a blank itself.
  for (const QString& op : rr.dev.Ops(QStringLiteral("text .* \\[ZN")))
    names << op.section(u' ', 3);
  EXPECT_EQ(names, (QStringList{QStringLiteral("[ZNM1] ｿﾞｰﾝ+(1)"), QStringLiteral("[ZNL1] ｿﾞｰﾝ-(1)"),
                                QStringLiteral("[ZNM2] ｿﾞｰﾝ+(2)"), QStringLiteral("[ZNL2] ｿﾞｰﾝ-(2)"),
                                QStringLiteral("[ZNM3] ｿﾞｰﾝ+(3)"), QStringLiteral("[ZNL3] ｿﾞｰﾝ-(3)")}));
  EXPECT_EQ(rr.dev.Ops(QStringLiteral("text .* ----$")).size(), 1);
  EXPECT_EQ(rr.dev.Ops(QStringLiteral("text .* \\[    \\] ﾆﾓﾆｯｸなし$")).size(), 1);
  // Four separators (after regions 0..3), each a frame 2 pixels high.
  int twoHigh = 0;
  // The fields after "line" are x1, y1, x2, y2. Equal x values with a y difference of 2 pick out
  // the short upright sides of a separator, two per frame, so four separators give eight.
  for (const QString& op : rr.dev.Ops(QStringLiteral("line .* pen 4"))) {
    const QStringList f = op.split(u' ');
    if (f[1] == f[3] && std::abs(f[2].toInt() - f[4].toInt()) == 2) ++twoHigh;
  }
  EXPECT_EQ(twoHigh, 2 * 4) << "two short sides per separator";
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

// Column widths are counted in half-width cells, so Latin letters, digits and half-width kana must
// all advance by the same 41 pixels at 600 dpi. A full-width character takes 83, one more than two
// cells.
TEST(PrintFont, AHalfWidthCharacterFillsOneCell) {
  // The font is not marked fixed-pitch; its advances are what count.
  CPdfDevice pdf(QString{});
  pdf.SetFont(DefaultPrintFont());
  struct Case {
    const char16_t* text;
    int px;
  };
  const Case cases[] = {{u"W", 41}, {u"ｱ", 41}, {u"1", 41}, {u"位", 83}};
  for (const Case& c : cases) {
    // Serves only as a 600 dpi device for the font metrics; nothing is painted on it.
    QPdfWriter w(QStringLiteral("/dev/null"));
    w.setResolution(600);
    const QFontMetrics m(pdf.Font(), &w);
    EXPECT_EQ(m.horizontalAdvance(QString::fromUtf16(c.text)), c.px) << QString::fromUtf16(c.text).toStdString();
  }
  EXPECT_EQ(pdf.ExtentW().width(), 41);
  // The system's Gothic print font name is mapped to it.
  EXPECT_EQ(MapPrintFontFamily(QStringLiteral("ＭＳ ゴシック")), DefaultPrintFont().family());
  // A family that needs no mapping comes back unchanged.
  EXPECT_EQ(MapPrintFontFamily(QStringLiteral("DejaVu Sans Mono")), QStringLiteral("DejaVu Sans Mono"));
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

// Compares the printed rows with the definitions of the model's own parameter set, formatting each
// expected value with UserParaText at the width of the value column, 15.
TEST(ReportLayout, OldProtocolUserParametersByTheirDefinitions) {
  RegisterParaDefTbl();
  CRecorder dev;
  CDRPrint r;
  r.SetDevice(&dev);
  r.SetErrorHandler([](int) {});
  const int model = 1;
  const SParaDef* defs = ParaDefOfSet(AsciiModelParaSet(model));
  ASSERT_TRUE(defs);
  const int count = CntlrModelRow(model)->QntUserPara;
  std::vector<int32_t> v(kQntParaRow);
  // Each row gets a different value, so a row printed with its neighbour's value would be noticed.
  for (int i = 0; i < kQntParaRow; ++i) v[i] = 1000 + i;
  r.SetUserParams(-1, model, kQntParaRow, v.data(), QStringLiteral("old.prm"));
  ASSERT_EQ(r.PrintUserParams(), 0);
  // One row per parameter of the model plus the header row, although kQntParaRow values were
  // handed over.
  EXPECT_EQ(r.GetRowCount(), count + 1);
  EXPECT_EQ(r.Column(0).Width, 2);
  EXPECT_EQ(r.Column(2).Width, 15);
  EXPECT_EQ(r.Title(1).Text, QStringLiteral("[old.prm]"));
  // Every row: its number from 1, the name, the value by the definition.
  for (int i = 0; i < count; ++i) {
    const SParaDef& d = defs[i];
    // Only decimal, hexadecimal and binary rows are compared; the other radices get an empty text
    // here and are skipped below.
    const QString want = d.Radix <= 2 ? UserParaText(v[i], d.Radix, d.Dec, d.Digit, 15).trimmed() : QString();
    if (want.isEmpty()) continue;
    EXPECT_GE(dev.Ops(QStringLiteral("text \\d+ \\d+ %1$").arg(QRegularExpression::escape(want))).size(), 1)
        << i << " " << want.toStdString();
  }
  EXPECT_GE(dev.Ops(QStringLiteral("text \\d+ \\d+ %1$").arg(count)).size(), 1) << "the last number";
}

// An old-protocol backup whose values are wider than their columns: the
// value column is widened to the widest value, so each value ends inside
// its cell (half a cell before the table's right frame).
TEST(ReportLayout, AValueWiderThanItsColumnWidensIt) {
  RegisterParaDefTbl();
  const int model = 1;
  const int set = AsciiModelParaSet(model);
  std::vector<SParaDef> tbl(ParaDefOfSet(0), ParaDefOfSet(0) + kQntParaDefSet * kQntParaRow);
  const SParaDef* saved = ParaDefOfSet(0);
  // The table is flat, so this is row 0 of the model's set. In binary, -1 needs 32 digits, far
  // more than the 15 cells the column has otherwise.
  tbl[size_t(set) * kQntParaRow].Radix = 2;  // the first row in binary
  SetParaDefTbl(tbl.data());
  struct Case {
    const char* what;
    bool user;
    int32_t value;
    QString text;
  };
  const Case cases[] = {
      {"system, signed", false, INT32_MIN, QStringLiteral("-2147483648")},
      {"user, binary", true, -1, QString(32, u'1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecorder dev;
    CDRPrint r;
    r.SetDevice(&dev);
    r.SetErrorHandler([](int) {});
    // All other values are a plain 1, so the first one alone decides how wide the column becomes.
    std::vector<int32_t> v(kQntParaRow, 1);
    v[0] = c.value;
    if (c.user) {
      r.SetUserParams(-1, model, kQntParaRow, v.data(), QStringLiteral("old.prm"));
      ASSERT_EQ(r.PrintUserParams(), 0);
    } else {
      r.SetSysParams(-1, model, 48, v.data(), QStringLiteral("old.prm"));
      ASSERT_EQ(r.PrintSysParams(0), 0);
    }
    EXPECT_EQ(r.Column(2).Width, c.text.size());
    // Rebuilds the x of the table's right frame: it starts at the left frame, 50, and each column
    // takes its width plus one spare cell, at 10 pixels a cell.
    int right = 50;
    for (int col = 0; col < 3; ++col) right += 10 * (r.Column(col).Width + 1);
    const QStringList texts = dev.Ops(QStringLiteral("text \\d+ \\d+ %1$").arg(c.text));
    ASSERT_EQ(texts.size(), 1);
    // For 32 binary digits the last column is 330 pixels wide. A text starting half a cell in
    // begins at right - 325 and ends 320 pixels later at right - 5, exactly on the limit.
    EXPECT_LE(texts[0].section(u' ', 1, 1).toInt() + 10 * c.text.size(), right - 5);
  }
  SetParaDefTbl(saved);
}

}  // namespace
}  // namespace tavi
