// Draws the position editor for the screenshots of docs/screenshots: a
// table of an extended-format file in the full and the compact view, and
// the two-end window of a second-family axis (a fake axis stands in for
// the controller), and a small controller's table of pattern 3. Writes
// position-full.png, position-compact.png, position-two-end.png and
// position-dova.png into the folder given.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/EditPntForm.h"
#include "tests/position/PntTestUtil.h"

using namespace tavi;

namespace {

// Shows the widget and lets pending events run first, so that layout and painting are done before
// grab() takes the picture. A file that cannot be written is reported on stderr and the run goes
// on, so main still returns 0.
void Save(QWidget* w, const QString& path) {
  w->show();
  w->raise();
  QApplication::processEvents();
  if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Fills the first six rows through SetCell. Table columns count from 1 while the arrays count from
// 0, hence rows[p][c - 1]: "Home side" at index 15 goes into column 16.
void FillTable(TEditPntForm* f) {
  CPntTable& t = f->Table();
  const char* rows[][16] = {
      {"0.000", "200.00", "0.30", "0.30", "0", "0", "0.100", "0.000", "0.000", "0", "", "0", "0", "0", "0", "Home side"},
      {"150.000", "500.00", "0.50", "0.50", "0", "0", "0.100", "160.000", "140.000", "1", "", "0", "1", "0", "0",
       "Pick"},
      {"152.500", "20.00", "0.10", "0.10", "50", "30", "2.000", "0.000", "0.000", "0", "", "0", "1", "3", "1",
       "Press, slow"},
      {"80.000", "400.00", "0.50", "0.50", "0", "0", "0.100", "0.000", "0.000", "2", "", "0", "0", "0", "0", "Wait"},
      {"10.000", "100.00", "0.30", "0.30", "0", "0", "0.050", "0.000", "0.000", "0", "", "1", "0", "0", "0",
       "Step +10"},
      {"300.000", "800.00", "0.80", "0.60", "0", "0", "0.200", "0.000", "0.000", "0", "", "0", "2", "0", "0", "Place"},
  };
  // The decimals are set before the cells, to match the three-decimal position texts below.
  t.SetPosDecimals(3);
  t.UpdateColumnLimits();
  for (int p = 0; p < 6; ++p)
    for (int c = 1; c <= 16; ++c) t.SetCell(c, p, QString::fromUtf8(rows[p][c - 1]));
  f->Grid()->Relayout();
  f->Grid()->ShowCell(kColPos, 0);  // the cursor's text as it is now
  t.SetChgPnt(3, true);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The font is set before a window is built, because the window sizes fitted below depend on its
  // metrics. The first argument is the output folder, the current one when absent; the second is
  // the point size, 10 when absent.
  QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
  font.setPointSize(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10);
  QApplication::setFont(font);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  EnvSetting.Prt = 1;
  EnvSetting.Flg0 = kFlg0PosViewNormal;
  EnvSetting.DecimalPoint = QStringLiteral(".");

  test::CFakeFileUi ui;
  // The shift binds tighter than the bitwise or, so this is 0x00080001: 8 in the high half and 1
  // in the low one.
  auto* f = new TEditPntForm(nullptr, 8 << 16 | 1, nullptr, &ui);
  f->setWindowTitle(QStringLiteral("/home/user/line2/press.ptx06"));
  FillTable(f);
  f->FitSize();
  f->resize(f->width(), 330);
  f->show();
  QApplication::processEvents();
  f->Grid()->SelectCell(kColVel, 2);
  Save(f, out + QStringLiteral("/position-full.png"));
  f->SetViewCompact();
  // Fitted again because the compact view may need another width; the height is then put back to
  // 330 as in the full view.
  f->FitSize();
  f->resize(f->width(), 330);
  Save(f, out + QStringLiteral("/position-compact.png"));

  auto s = test::RegisterAxis();
  s->model = 53;
  // The registers are filled before the editor is built on this axis. The model 53 is also the
  // high half of the editor's code.
  s->Set(mi::PNOW, 4250);
  s->Set(mi::DSS1, (1u << 12) | (1u << 4));
  s->Set(mi::ALMC, 0);
  auto* qv = new TEditPntForm(nullptr, 53 << 16 | 1, std::make_unique<test::CFakePntAxis>(s), &ui);
  CPntTable& t = qv->Table();
  for (int p = 0; p < 2; ++p) {
    t.PntDat[p].Pos = p ? 5000 : 0;
    t.PntDat[p].Vel = p ? 20000 : 15000;
    t.PntDat[p].Acc = 30;
    t.PntDat[p].Dcl = 30;
    t.PntDat[p].Push = p ? 40 : 0;
  }
  // The values above went straight into PntDat and not through SetCell, so the grid's texts must
  // be made from them before the picture is taken.
  t.PntDatToGridAll();
  // app.exec() is not called in this program, so this is called by hand.
  qv->Timer2Timer();
  qv->adjustSize();
  Save(qv, out + QStringLiteral("/position-two-end.png"));

  auto* dv = new TEditPntDovaForm(nullptr, 20 << 16, nullptr, 3, &ui);
  dv->setWindowTitle(QStringLiteral("/home/user/line2/gripper.p20"));
  const char* dvRows[][10] = {
      {"0.00", "100.00", "0", "0.10", "0.30", "0.30", "0", "0.00", "0.00", "open"},
      {"25.00", "50.00", "40", "5.00", "0.20", "0.20", "1", "0.00", "0.00", "grip"},
      {"12.50", "100.00", "0", "0.10", "0.30", "0.30", "0", "0.00", "0.00", "half"},
  };
  for (int p = 0; p < 3; ++p)
    for (int c = 1; c <= 10; ++c) dv->Table().SetCell(c, p, QString::fromUtf8(dvRows[p][c - 1]));
  dv->Grid()->ShowCell(1, 0);
  dv->resize(dv->width(), 200);
  Save(dv, out + QStringLiteral("/position-dova.png"));
  // The editors were built without a parent, so they are deleted here, while ui, whose address
  // they were given, still exists.
  delete dv;
  delete qv;
  delete f;
  return 0;
}
