// Draws the maintenance information window (with its pages) and the
// manufacturing information editor for the screenshots of docs/screenshots
// (not a test): a simulated controller over the in-process line. Writes
// the PNG files into the folder named by TAVI_SHOTS_DIR.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>

#include "alarm/mainte/MainteInfoForm.h"
#include "axis/EditInfoProductForm.h"
#include "tests/mainte/MainteRig.h"

namespace tavi {
namespace {

class Shots : public test::MainteRig {};

void Save(QWidget* w, const char* name) {
  QApplication::processEvents();
  const QString dir = qEnvironmentVariable("TAVI_SHOTS_DIR", QStringLiteral("."));
  const QString path = QDir(dir).filePath(QString::fromLatin1(name));
  if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

TEST_F(Shots, MainteWindows) {
  EnvSetting.EnbMainteExt = 1;
  sim::SAxisConfig c;
  c.Station = 1;
  c.MainteValues = true;
  sim::CSimAxis& a = bus.AddAxis(c);
  a.SetItemLong(17, 1, 0, 12345678);
  a.SetItemLong(5, 0, 0, 0x534E2D32u);
  a.SetItemLong(5, 1, 0, 0x30323630u);
  a.SetItemLong(5, 2, 0, 0x31352020u);
  test::InstallSimMap(0, a);
  StartLink();
  auto* f = new TMainteInfoForm(nullptr, 0);
  f->show();
  ASSERT_TRUE(test::PumpUntil([f] { return !f->Seq().Busy(); }, 5000));
  auto* pages = f->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  const char* names[] = {"mainte-page1.png", "mainte-page2.png", "mainte-page3.png",
                         "mainte-page4.png", "mainte-page5.png", "mainte-page6.png"};
  for (int p = 0; p < 6; ++p) {
    pages->setCurrentIndex(p);
    Save(f, names[p]);
  }
  delete f;
  TEditInfoProductForm d(nullptr, 0, 0);
  d.show();
  Save(&d, "mainte-product.png");
}

}  // namespace
}  // namespace tavi
