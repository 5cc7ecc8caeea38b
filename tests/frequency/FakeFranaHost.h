/*
 * Lets a test play the main window: it sets public fields such as axes, modbus, sup2 and answers,
 * runs the tool, and reads what the calls left in asked, shown, printed and the counters. Nothing
 * is reset between calls, so a reused host keeps adding to its records.
 */
#pragma once
// A main window for the frequency tool's windows: axes as set, file
// dialogs answered from a queue, the built analysis library.
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <set>
#include <vector>

#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaPrt.h"
#include "tests/frequency/FranaLib.h"

namespace tavi::test {

// The sets hold axis numbers; an axis in none of them is unconnected and has no parameter editor
// open.
class FakeFranaAxes : public IFranaAxisInfo {
 public:
  bool IsConnected(int axis) const override { return connected.count(axis) > 0; }
  bool IsParaEditOpen(int axis) const override { return paraOpen.count(axis) > 0; }
  int32_t Mvpt(int) const override { return 1 << 10; }
  int32_t ModelCode(int axis) const override { return noFrana.count(axis) ? kModelCodeNoFrana : 0xAC36; }
  std::set<int> connected, paraOpen, noFrana;
};

class FakeFranaHost : public IFranaHost {
 public:
  explicit FakeFranaHost(const QString& folder) : folder_(folder) {}
  QWidget* MainWindow() override { return nullptr; }
  void AddChild(QWidget* window) override {
    window->show();
    ++children;
    // QPointer turns null when its window is deleted, which is how Remaining() counts survivors.
    // children only counts up.
    shown.emplace_back(window);
  }
  bool Modbus() const override { return modbus; }
  const IFranaAxisInfo& Axes() const override { return axes; }
  int32_t Sup2(int) const override { return sup2; }
  bool AskFile(bool save, const QString& filter, const QString& defaultExt, bool, QString* path) override {
    // Recorded before the queue is looked at, so a request that gets no answer is still seen.
    asked.push_back({save, filter, defaultExt});
    // An empty queue acts as Cancel. So does a queued empty string, but that one is used up.
    if (answers.empty()) return false;
    *path = answers.front();
    answers.pop_front();
    return !path->isEmpty();
  }
  void SetFolderDat(const QString& folder) override { folderDat = folder; }
  // Settings and program folder are the same here.
  SFranaFolders Folders() const override { return {folder_, folder_}; }
  const FranaFnTbl& Fns() const override { return BuiltFrana(); }
  void NotAvailable() override { ++notAvailable; }
  void OpenEditPnt(int axis) override { editPntOpened = axis; }
  void PrintFrana(TFranaMainForm&, const SPrtOptFrana& opt) override { printed.push_back(opt); }

  struct Asked {
    bool save;
    QString filter, ext;
  };
  FakeFranaAxes axes;
  bool modbus = true;
  int32_t sup2 = 2;
  std::deque<QString> answers;
  std::vector<Asked> asked;
  QString folderDat;
  int children = 0, notAvailable = 0;
  std::vector<QPointer<QWidget>> shown;  // the windows added
  // The windows added that are still there.
  int Remaining() const { return int(std::count_if(shown.begin(), shown.end(), [](const auto& w) { return !w.isNull(); })); }
  int editPntOpened = -1;
  std::vector<SPrtOptFrana> printed;

 private:
  QString folder_;
};

}  // namespace tavi::test
