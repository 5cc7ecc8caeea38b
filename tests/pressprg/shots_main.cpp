// Draws the single press program editor for the screenshots of
// docs/screenshots: the simulated servo press's program 3 from a program
// file in display modes 0, 1 and 2, the press stage lit, and the link
// chain window filtered on a program. Writes press-program-<mode>.png and
// press-links.png into the folder given.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"
#include "press/prg/ui/DspPrgLinkForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "sim/SimStation.h"

using namespace tavi;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPointSize(9);
  QApplication::setFont(font);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  sim::CSimAxis ctl(cfg);
  std::vector<uint16_t> words(kQntPrgFileWord);
  for (int i = 0; i < kQntPrgFileWord; ++i) words[size_t(i)] = ctl.Reg(uint32_t(0x1000 + i));
  // A few links: 0 -> 1 -> 2 -> 0, 3 -> 4, 5 -> 5.
  const auto link = [&](int p, int to) { words[size_t(p * 128 + 119)] = uint16_t(to); };
  link(0, 1);
  link(1, 2);
  link(2, 0);
  link(3, 4);
  link(5, 5);
  QTemporaryDir dir;
  const QString path = dir.filePath("press.prg");
  if (WritePressProgramFilePart(path, -1, 0, words.data(), 16) != 0) return 1;

  auto* form = new TProgramSrvPrssForm(nullptr, false, -1, -1);
  if (form->ReadFilePrg(path, 3) != 0) return 1;
  form->show();
  QApplication::processEvents();
  // The press speed typed as a user does: marked red, the next row current.
  QTableWidget* press = form->Grid(kGrdPress);
  press->setFocus();
  press->setCurrentCell(0, 1);
  QTest::keyClicks(press, QStringLiteral("12.5"));
  QTest::keyClick(press, Qt::Key_Return);
  const auto shoot = [&](const QString& name, QWidget* w) {
    w->adjustSize();
    QApplication::processEvents();
    const QString file = QStringLiteral("%1/%2.png").arg(out, name);
    if (!w->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  };
  for (int mode = 0; mode < 3; ++mode) {
    if (mode == 1) form->spbClickDspChng();
    if (mode == 2) form->btnChgDspAdcClick(true);
    form->activateWindow();
    form->Grid(kGrdPress)->setFocus();
    QApplication::processEvents();
    shoot(QStringLiteral("press-program-%1").arg(mode), form);
  }
  form->spbDspLinkPrgClick();
  TDspPrgLinkForm* links = form->LinkForm();
  if (!links) return 1;
  links->SearchBox()->setCurrentIndex(1);
  links->cmbSlctNoPrgChange(1);
  links->FilterBox()->setChecked(true);
  links->cbHideNoSlctPrgClick();
  links->resize(760, 260);
  QApplication::processEvents();
  const QString file = QStringLiteral("%1/press-links.png").arg(out);
  if (!links->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  delete form;
  return 0;
}
