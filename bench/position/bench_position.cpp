// Times what a user of the position editor waits for, with a full table of
// 768 extended rows: opening the file into a new window up to a painted
// grid (bound 100 ms), the repaint after one keystroke and one screen of
// scrolling (bound 16 ms each); and opening a small controller's table of
// 256 rows into its window (bound 100 ms). Prints each figure beside its
// bound; runs on any Qt platform (offscreen by default).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "data/files/PntFile.h"
#include "position/PntTable.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/EditPntForm.h"

using namespace tavi;

namespace {

constexpr int kRuns = 20;

// Best and mean of the runs in ms, beside the bound.
void Report(const char* what, std::vector<double> ms, double bound) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  const double worst = ms.back();
  std::printf("%-46s best %7.2f ms  mean %7.2f ms  worst %7.2f ms  bound %5.1f ms  %s\n", what, ms.front(),
              sum / ms.size(), worst, bound, worst < bound ? "within" : "OVER");
}

// Paints a part of the grid's viewport as a repaint would (also where the
// platform exposes no window).
void Paint(QWidget* viewport, const QRect& r) {
  static QImage img;
  if (img.size() != viewport->size()) img = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  viewport->render(&img, r.topLeft(), QRegion(r));
}

std::vector<double> Times(int runs, const std::function<void()>& run) {
  std::vector<double> out;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    run();
    out.push_back(t.nsecsElapsed() / 1e6);
  }
  return out;
}

// A small controller's file of 256 rows in pattern 6.
QString DovaFile(const QString& path) {
  std::vector<SPntDat> recs(256);
  std::vector<int32_t> nos(256);
  for (int i = 0; i < 256; ++i) {
    recs[i] = SPntDat{};
    recs[i].Pos = 100 * i;
    recs[i].Vel = 10000;
    recs[i].Acc = recs[i].Dcl = 30;
    recs[i].Band = 10;
    recs[i].CtlWord = kPntCtlBandUnsigned;
    nos[i] = i;
  }
  SPntFileKeys keys;
  keys.QntPos = 256;
  keys.HasPattern = true;
  keys.Pattern = 6;
  WritePositionFile(path, -1, 0, keys, recs.data(), nos.data(), 256, true, 2);
  return path;
}

// A file of 768 extended rows with three decimals and comments.
QString FullFile(const QString& path) {
  std::vector<SPntDat> recs(kQntPntMax);
  std::vector<int32_t> nos(kQntPntMax);
  for (int i = 0; i < kQntPntMax; ++i) {
    SPntDat& r = recs[i];
    r.Pos = 1000 * i + 123;
    r.Vel = 10000 + i;
    r.Acc = 30;
    r.Dcl = 20;
    r.Band = 100;
    r.Push = i % 5 == 0 ? 40 : 0;
    r.PushThr = 10;
    r.ZoneP = 5000;
    r.ZoneM = -5000;
    r.CtlWord = r.Push ? kPntCtlPush | kPntCtlPushDir : 0;
    const QString c = QStringLiteral("Position %1").arg(i);
    for (int k = 0; k < c.size(); ++k) r.Cmnt[k] = c[k].unicode();
    nos[i] = i;
  }
  SPntFileKeys keys;
  keys.QntPos = kQntPntMax;
  keys.LenDec = 3;
  WritePositionFile(path, -1, 0, keys, recs.data(), nos.data(), kQntPntMax, true, 3);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = FullFile(dir.filePath(QStringLiteral("full.ptx06")));
  const int32_t model = 8 << 16 | 1;

  // Opening: a new window, the file read and shown, the grid painted. The
  // first window of a process also sets up fonts and styles (the main
  // window has done so before any editor opens): shown apart.
  std::vector<TEditPntForm*> forms;
  {
    QElapsedTimer t;
    t.start();
    auto* f = new TEditPntForm(nullptr, model, nullptr, nullptr);
    f->ReadFilePnt(path, true);
    f->show();
    Paint(f->Grid()->viewport(), f->Grid()->viewport()->rect());
    std::printf("%-46s %7.2f ms (not bounded)\n", "first window of the process", t.nsecsElapsed() / 1e6);
    forms.push_back(f);
  }
  Report("open 768-row file and fill the grid", Times(kRuns, [&] {
           auto* f = new TEditPntForm(nullptr, model, nullptr, nullptr);
           f->ReadFilePnt(path, true);
           f->show();
           Paint(f->Grid()->viewport(), f->Grid()->viewport()->rect());
           forms.push_back(f);
         }),
         100.0);
  for (TEditPntForm* f : forms) delete f;

  auto* f = new TEditPntForm(nullptr, model, nullptr, nullptr);
  f->ReadFilePnt(path, true);
  f->show();
  CEditGrid* g = f->Grid();
  Paint(g->viewport(), g->viewport()->rect());

  // One keystroke: the key through the filter into the cell, then the
  // repaint it asked for.
  g->SelectCell(kColVel, 300);
  int n = 0;
  Report("keystroke and its repaint", Times(kRuns, [&] {
           const QChar ch = QChar(u'1' + (n++ % 9));
           QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QString(ch));
           QApplication::sendEvent(g, &press);
           Paint(g->viewport(), g->visualRect(g->model()->index(300, kColVel)));
         }),
         16.0);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(g, &esc);

  // One screen of scrolling, down and back, each a repaint of new rows.
  QScrollBar* bar = g->verticalScrollBar();
  const int page = std::max(1, bar->pageStep());
  bar->setValue(0);
  bool down = true;
  Report("one screen of scrolling", Times(kRuns, [&] {
           if (bar->value() + page > bar->maximum()) down = false;
           if (bar->value() - page < 0) down = true;
           bar->setValue(bar->value() + (down ? page : -page));
           Paint(g->viewport(), g->viewport()->rect());
         }),
         16.0);
  std::printf("(%d rows, %d visible, platform %s)\n", f->Table().QntPnt, page,
              qPrintable(QGuiApplication::platformName()));
  delete f;

  const QString dova = DovaFile(dir.filePath(QStringLiteral("full.ptx18")));
  std::vector<TEditPntDovaForm*> dovaForms;
  Report("open 256-row small-controller table", Times(kRuns, [&] {
           auto* d = new TEditPntDovaForm(nullptr, int32_t(20u << 16 | 1u), nullptr, -1, nullptr);
           d->ReadFilePnt(dova, true);
           d->show();
           Paint(d->Grid()->viewport(), d->Grid()->viewport()->rect());
           dovaForms.push_back(d);
         }),
         100.0);
  std::printf("(%d rows)\n", dovaForms.empty() ? 0 : dovaForms.back()->Table().QntPnt);
  for (TEditPntDovaForm* d : dovaForms) delete d;
  return 0;
}
