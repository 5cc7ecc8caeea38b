// Finding a file's model row by its extension, what opening a file by its
// extension decides, and the texts the file actions build.
#include <gtest/gtest.h>

#include <map>

#include "app/FileActions.h"
#include "app/FileDlgCore.h"
#include "data/CntlrModel.h"
#include "tests/data/DataTestUtil.h"

namespace tavi::test {
namespace {

// Rows whose extension an earlier row already has, and that earlier row.
const std::map<int, int> kSharedPnt = {{1, 0}, {5, 3}, {7, 4}};
// Row 6 has the parameter and backup extensions of row 5, yet it is missing from kSharedPnt, so
// its point-table extension must lead back to row 6 itself.
const std::map<int, int> kSharedPara = {{6, 5}};
const std::map<int, int> kSharedBkup = {{6, 5}};

// The maps hold just the exceptions, so a row that is not listed is its own first row: with
// kSharedPnt, 7 gives 4 and 8 gives 8. The lookup is a single step, so a map value must already be
// the lowest row and not another key.
int FirstRow(const std::map<int, int>& shared, int row) {
  const auto it = shared.find(row);
  return it == shared.end() ? row : it->second;
}

TEST(ModelExtTest, EveryRowsExtensionsInAnyCaseFindTheFirstRowWithThem) {
  struct Kind {
    ModelExt kind;
    // A pointer to member picks the extension column, which lets one loop check the three kinds
    // against the same table.
    const char16_t* SCntlrModel::*ext;
    const std::map<int, int>* shared;
  };
  const Kind kinds[] = {{ModelExt::Pnt, &SCntlrModel::ExtPnt, &kSharedPnt},
                        {ModelExt::Para, &SCntlrModel::ExtPara, &kSharedPara},
                        {ModelExt::Bkup, &SCntlrModel::ExtBkup, &kSharedBkup}};
  for (const Kind& k : kinds) {
    // Row 54 stays out of this loop because its own extensions follow other rules, checked in the
    // next test.
    for (int row = 0; row <= 53; ++row) {
      const QString ext = QString::fromUtf16(CntlrModelTbl[row].*k.ext);
      const int expect = FirstRow(*k.shared, row);
      EXPECT_EQ(FindModelRowByExt(k.kind, ext), expect) << ext.toStdString();
      EXPECT_EQ(FindModelRowByExt(k.kind, ext.toUpper()), expect) << ext.toStdString();
      // The dot and the first character keep their case and the rest is raised, so .ptx06 becomes
      // .pTX06. This catches a search that merely tries the all-lower and all-upper forms.
      EXPECT_EQ(FindModelRowByExt(k.kind, ext.left(2) + ext.mid(2).toUpper()), expect) << ext.toStdString();
    }
  }
}

// The failure value depends on the kind: point tables and parameters give -1, while backups fall
// back to row 54. A caller that tests for a negative row therefore never sees an unknown backup
// extension.
TEST(ModelExtTest, UnknownExtensionsAndTheUndefinedRow) {
  // Row 54's own extensions are never matched.
  EXPECT_EQ(FindModelRowByExt(ModelExt::Pnt, QString::fromUtf16(CntlrModelTbl[54].ExtPnt)), -1);
  EXPECT_EQ(FindModelRowByExt(ModelExt::Para, QString::fromUtf16(CntlrModelTbl[54].ExtPara)), -1);
  EXPECT_EQ(FindModelRowByExt(ModelExt::Bkup, QString::fromUtf16(CntlrModelTbl[54].ExtBkup)), 54);
  // .$$prx12 is unknown to this search although PlanOpenFileAuto opens it as row 14, so the plan
  // has to recognise the second extensions by itself.
  for (const char* ext : {".xyz", "", ".", ".$$prx12", ".bsmks"}) {
    EXPECT_EQ(FindModelRowByExt(ModelExt::Pnt, QString::fromLatin1(ext)), -1) << ext;
    EXPECT_EQ(FindModelRowByExt(ModelExt::Para, QString::fromLatin1(ext)), -1) << ext;
    EXPECT_EQ(FindModelRowByExt(ModelExt::Bkup, QString::fromLatin1(ext)), 54) << ext;
  }
}

// The extension keeps its dot and its case, and a dot in a folder name does not count:
// /data/a.b/noext has none. The folder keeps its closing slash, so a file name can be appended
// directly.
TEST(ModelExtTest, ExtensionAndFolderOfAPath) {
  EXPECT_EQ(FileExtOf("/data/a.b/table.PTX06"), ".PTX06");
  EXPECT_EQ(FileExtOf("/data/a.b/noext"), "");
  EXPECT_EQ(FileExtOf("name.$$prx12"), ".$$prx12");
  EXPECT_EQ(FolderOfPath("/data/a.b/table.ptx06"), "/data/a.b/");
  EXPECT_EQ(FolderOfPath("table.ptx06"), "");
}

TEST(ModelExtTest, OpenFileAutoPlans) {
  using S = FileOpenPlan::Step;
  struct Row {
    const char* path;
    S step;
    WinKind kind;
    int row;
    // Compared for point tables alone; the zeros in the other rows are fillers.
    int colSet;
  };
  const Row rows[] = {
      {"/d/a.ptx00", S::Pnt, WinKind::EditPnt, 0, 0},         // rows 0 and 1 share it: the lower row
      {"/d/a.PTX06", S::Pnt, WinKind::EditPnt, 8, 1},
      {"/d/a.ptx10", S::Pnt, WinKind::EditPntDova, 12, 1},
      {"/d/a.ptx52", S::Pnt, WinKind::EditPntQV, 53, 1},
      {"/d/a.pmx00", S::Para, WinKind::EditPara, 0, 0},
      {"/d/a.PMX03", S::Para, WinKind::EditPara, 4, 0},
      {"/d/a.pmx04", S::Para, WinKind::EditParaModbus, 5, 0},
      {"/d/a.prx06", S::Para, WinKind::EditParaModbus, 8, 0},
      {"/d/a.$$prx12", S::Para, WinKind::EditParaModbus, 14, 0},
      {"/d/a.$$PRX32", S::Para, WinKind::EditParaModbus, 34, 0},
      {"/d/a.$$prx38", S::Para, WinKind::EditParaModbus, 40, 0},
      {"/d/a.prg", S::PrssPrg, WinKind::PrgrmTblSrvPrss, 37, 0},
      {"/d/a.PRG", S::PrssPrg, WinKind::PrgrmTblSrvPrss, 37, 0},
      {"/d/a.bsmks", S::Monitor, WinKind::MonitSrvBuf, -1, 0},
      {"/d/a.psmks", S::Monitor, WinKind::DspMonitSrvPrs, -1, 0},
      {"/d/a.BSMKS", S::NoMatch, WinKind::EditPnt, -1, 0},   // recordings only in the exact case
      {"/d/a.Psmks", S::NoMatch, WinKind::EditPnt, -1, 0},
      {"/d/a.bkx06", S::NoMatch, WinKind::EditPnt, -1, 0},   // backups are not opened by extension
      {"/d/a.xyz", S::NoMatch, WinKind::EditPnt, -1, 0},
      {"/d.x/noext", S::NoMatch, WinKind::EditPnt, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    const FileOpenPlan p = PlanOpenFileAuto(QString::fromLatin1(r.path));
    EXPECT_EQ(p.step, r.step);
    // For NoMatch the kind and row in the table are fillers, so nothing beyond the step is
    // compared.
    if (r.step == S::NoMatch) continue;
    EXPECT_EQ(p.kind, r.kind);
    EXPECT_EQ(p.row, r.row);
    if (r.step == S::Pnt) {
      EXPECT_EQ(p.colSet, r.colSet);
      // The model word carries the row in its upper half and the column set in the lower: a.PTX06
      // gives (8 << 16) | 1 = 524289.
      EXPECT_EQ(p.model, (r.row << 16) | r.colSet);
    }
  }
}

// Two digits are a minimum width, not a limit, so 255 prints in full.
TEST(ModelExtTest, NewFileCaptionNumbersWithTwoDigits) {
  EXPECT_EQ(NewFileCaption(0), "NewFile00");
  EXPECT_EQ(NewFileCaption(7), "NewFile07");
  EXPECT_EQ(NewFileCaption(255), "NewFile255");
  // The cast wraps 256 to 0, so numbering starts again at 00 after 255.
  EXPECT_EQ(NewFileCaption(uint8_t(255 + 1)), "NewFile00");
}

TEST(ModelExtTest, OpenFilterKeepsEveryParameterMaskApart) {
  const QString f = FileOpenFilter();
  // The last mask of the parameter list and the three second extensions
  // each stay a mask of their own.
  EXPECT_TRUE(f.contains("*.prx52;*.$$prx12;*.$$prx32;*.$$prx38;|")) << f.toStdString();
  // Without the semicolon between them, *.prx52 and *.$$prx12 would merge into one mask that
  // matches neither extension.
  EXPECT_FALSE(f.contains("prx52*")) << f.toStdString();
  EXPECT_TRUE(f.contains("(*.prg)|*.prg|")) << f.toStdString();
  EXPECT_TRUE(f.endsWith("(*.bsmks)|*.bsmks|ﾌﾟﾚｽﾓﾆﾀﾃﾞｰﾀ(*.psmks)|*.psmks|")) << f.toStdString();
}

}  // namespace
}  // namespace tavi::test
