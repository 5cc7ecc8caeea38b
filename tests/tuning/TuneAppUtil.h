#pragma once
// The main window's tuning action in tests: a program folder holding the
// built tuning library and its data folder, the axis dialog answered from a
// timer, and the tuning window found among the child windows.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTimer>

#include <vector>

#include "app/MainForm.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {

// All files, or all but the attribute data of kind 0, variant 3.
inline void MakeProgramFolder(const QString& folder, bool withAtrM0D3) {
  const QString db = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/");
  QDir dir(folder);
  QFile::link(QStringLiteral(TAVI_RAV_DIR "/libRavEriZevi.so"), dir.filePath(QStringLiteral("libRavEriZevi.so")));
  dir.mkpath(QStringLiteral("DB_VOZAZU"));
  for (const QString& f : QDir(db).entryList(QDir::Files)) {
    if (!withAtrM0D3 && f == QStringLiteral("AtrDatActuator_M0_D3.csv")) continue;
    QFile::link(db + f, dir.filePath(QStringLiteral("DB_VOZAZU/") + f));
  }
}

// Answers the axis dialog: online with the axis, or Cancel; counts it.
struct AxisDialogAnswerer {
  explicit AxisDialogAnswerer(int axis) {
    QObject::connect(&timer, &QTimer::timeout, [this, axis] {
      auto* d = qobject_cast<TSlctAxisRavEriZeviForm*>(QApplication::activeModalWidget());
      if (!d) return;
      ++shown;
      listed.clear();
      for (int i = 0; i < d->cmbNoAxis->count(); ++i) listed.push_back(d->cmbNoAxis->itemText(i).toInt());
      if (axis < 0) {
        d->btnCancelClick();
        return;
      }
      d->rbOnLine->setChecked(true);
      d->cmbNoAxis->setCurrentText(QString::number(axis));
      d->btnOkClick();
    });
    timer.start(5);
  }
  QTimer timer;
  int shown = 0;
  std::vector<int> listed;
};

inline TVozAzuTuningForm* TuningWindow(TMainForm& w) {
  for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
    if (auto* f = qobject_cast<TVozAzuTuningForm*>(sub->widget())) return f;
  return nullptr;
}

}  // namespace tavi::test
