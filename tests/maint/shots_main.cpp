// Draws the PIO assignment dialog for the screenshots of docs/screenshots
// (not a test): a simulated free-assignment controller with 8 points, its
// ports read over the in-process line. Writes pio-assignment.png into the
// folder named by TAVI_SHOTS_DIR.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "parameter/ui/PioCustomForm.h"
#include "tests/maint/MaintRig.h"

namespace tavi {
namespace {

class Shots : public test::MaintSimRig {};

TEST_F(Shots, PioAssignment) {
  sim::SAxisConfig c;
  c.TypeCode = 0xAC3E;
  sim::CSimAxis& a = bus.AddAxis(c);
  const uint32_t in[4] = {0x0102030B, 0x0E0F1000, 0, 0}, out[4] = {0x0102030B, 0x10000E0F, 0, 0};
  for (int i = 0; i < 4; ++i) {
    a.SetItemLong(7, 24 + i, 0, in[i]);
    a.SetItemLong(7, 28 + i, 0, out[i]);
  }
  test::InstallSimMap(0, a);
  StartLink();
  auto* f = new TPioCustomForm(nullptr, 0);
  QTimer::singleShot(0, [f] {
    ASSERT_TRUE(test::PumpUntil([f] { return !f->Busy(); }, 5000));
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("TAVI_SHOTS_DIR", QStringLiteral("."));
    const QString path = QDir(dir).filePath(QStringLiteral("pio-assignment.png"));
    if (!f->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    f->done(2);
  });
  f->ShowModal();
}

}  // namespace
}  // namespace tavi
