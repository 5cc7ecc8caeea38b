// Screenshots of the two load-cell dialogs for a person (loadcell.sh runs
// it under a virtual display):
//   loadcell_screens <folder>
// Each dialog waits on an axis whose requests nobody answers; the picture
// is taken while it waits, then the axis goes off line and it ends.
#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "press/loadcell/LoadCellForms.h"
#include "tests/link/LinkTestUtil.h"

using namespace tavi;

namespace {

bool Save(QWidget* w, const QString& path) {
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

// Shows the dialog modally, saves it after 300 ms (before its first tick)
// and then lets it end.
template <class Form>
bool Shot(Form* form, int axis, const QString& path) {
  bool ok = false;
  QTimer::singleShot(300, form, [form, axis, path, &ok] {
    ok = Save(form, path);
    SetAxisCnct(axis, 0);
  });
  form->ShowModal();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: loadcell_screens <folder>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  test::ResetLinkState();
  int rc = 0;
  SetAxisCnct(0, 1);
  if (!Shot(new TClbLoadCellForm(nullptr, 0), 0, dir + QStringLiteral("/loadcell-calibration.png"))) rc = 1;
  CommUnit().ClearQueues();
  SetAxisCnct(2, 1);
  if (!Shot(new TInvalidLCForm(nullptr, 2), 2, dir + QStringLiteral("/loadcell-invalidation.png"))) rc = 1;
  return rc;
}
