// Draws the press program table for the screenshots of docs/screenshots:
// the simulated servo press's 64 programs, one value typed and one mode
// chosen (red), at the font size given. Writes press-table-<size>.png into
// the folder given. With a third argument "tree" it draws the axis tree's
// comment, copy and delete dialog instead (press-tree-<mode>.png), over
// the simulator's registers as a connected axis 0.
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "press/tree/EditPrgTreeViewForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "sim/SimStation.h"

using namespace tavi;

namespace {

// The three modes of the tree's dialog for program 3 of axis 0.
int TreeShots(const QString& out) {
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  sim::CSimAxis ctl(cfg);
  InitAxisDataLocks();
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, static_cast<int>(a), ctl.Reg(a));
  if (BuildMapDirectory(0) != 0 || BuildMapItems(0) != 0) return 1;
  SetCntlrId(0, ctl.ControllerId());
  SetAxisModel(0, CntlrTypeToModel(static_cast<uint16_t>(ctl.ControllerId() >> 16)));
  SetAxisCnct(0, 1);
  const char* names[] = {"comment", "copy", "delete"};
  for (int mode = 0; mode < 3; ++mode) {
    TEditPrgTreeViewForm dlg(nullptr, 0, 3, mode);
    dlg.show();
    QApplication::processEvents();
    const QString file = QStringLiteral("%1/press-tree-%2.png").arg(out, QString::fromLatin1(names[mode]));
    if (!dlg.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int size = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
  QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
  font.setPointSize(size);
  QApplication::setFont(font);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("tree")) return TreeShots(out);

  // The simulator's programs, through a program file.
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  sim::CSimAxis ctl(cfg);
  std::vector<uint16_t> words(kQntPrgFileWord);
  for (int i = 0; i < kQntPrgFileWord; ++i) words[size_t(i)] = ctl.Reg(uint32_t(0x1000 + i));
  QTemporaryDir dir;
  const QString path = dir.filePath("press.prg");
  if (WritePressProgramFile(path, -1, 0, words.data()) != 0) return 1;

  auto* form = new TPrgrmTblSrvPrssForm(nullptr, false, -1);
  if (form->ReadFilePrg(path) != 0) return 1;
  form->setWindowTitle(QStringLiteral("press.prg"));
  CPrssPrgTbl& t = form->Table();
  t.Cell[1][kPiOrg] = QStringLiteral("1.000");
  t.MarkPrssCellChg(1, kPiOrg, true);
  t.ChooseMode(48, 1);
  form->resize(size <= 10 ? 900 : 1260, size <= 10 ? 700 : 880);
  form->show();
  form->Grid(0)->setFocus();
  form->Grid(0)->setCurrentIndex(form->Grid(0)->model()->index(2, 1));
  QApplication::processEvents();
  const QString file = QStringLiteral("%1/press-table-%2.png").arg(out).arg(size);
  if (!form->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  delete form;
  return 0;
}
