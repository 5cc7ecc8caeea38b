/*
 * Lets the window actions run with no real window, dialog or message box behind them. A test sets
 * plain answer fields first and calls an action with the host; the action's requests are appended
 * to vectors or copied into fields, which the test reads afterwards. The spy does the same for the
 * window factories, and the fixture adds the recorded message boxes. The factory registry, the
 * axis windows, the settings and the box hook are shared by the whole process, so the fixture
 * fills them in SetUp and empties the registries and the hook in TearDown.
 */
#pragma once
// Shared pieces of the action tests: a stand-in main window (host) that
// records what the actions ask of it, and stand-in window factories that
// record every request and answer as a test tells them to.
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "app/AxisWindows.h"
#include "app/FileActions.h"
#include "app/WindowOpeners.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "tests/data/DataTestUtil.h"

namespace tavi::test {

struct FakeHost : IFileHost {
  // IWindowHost
  QWidget* DlgOwner() override { return nullptr; }
  bool AnyChildOpen() const override { return anyChild; }
  uint8_t GetModePara() const override { return modePara; }
  void SetModePara(uint8_t k) override { modePara = k; }
  int32_t SelectAxes(int type) override {
    selectTypes.push_back(type);
    // With realSelect the interface's own SelectAxes runs; otherwise the mask set by the test is
    // the answer. The type is recorded either way.
    return realSelect ? IWindowHost::SelectAxes(type) : selectMask;
  }
  bool AskPassword(int kind) override {
    passAsks.push_back(kind);
    // Runs before passOk is read, so a callback can still change the answer or other state, as if
    // it happened while the password was being asked.
    if (onAsk) onAsk();
    return passOk;
  }
  // The deferred action is dropped and not run later. With ioOk false a test sees just that the
  // check was made for this axis.
  bool OpenNowAfterIoCheck(int axis, Deferred) override {
    ioChecks.push_back(axis);
    return ioOk;
  }
  bool IsTuneBlockedNotice(int) override { return tuneBlocked; }
  void ShowEditPntDova(int axis) override { dovaCalls.push_back(axis); }

  // IFileHost
  void PrepFileDlg(int save, const QString& f, const QString& ext, const QString& filter, int index,
                   const QString& name) override {
    prepSave = save;
    prepFolder = f;
    prepExt = ext;
    prepFilter = filter;
    prepIndex = index;
    prepName = name;
  }
  int ExecFileDlg(int, QString* path) override {
    // An empty path plays the cancelled dialog: the result is -1 and *path stays untouched.
    if (chosen.isEmpty()) return -1;
    *path = chosen;
    return 0;
  }
  QString GetFolderDat() const override { return folder; }
  void SetFolderDat(const QString& f) override {
    folder = f;
    // Counts calls, not changes, so setting the same folder again still shows.
    ++folderSets;
  }
  void AddFileHis(const QString& path) override { history.push_back(path); }
  uint8_t GetCntNewFile() const override { return cntNewFile; }
  void SetCntNewFile(uint8_t n) override { cntNewFile = n; }

  bool anyChild = false;
  uint8_t modePara = 0;
  bool realSelect = false;
  int32_t selectMask = 0;
  std::vector<int> selectTypes;
  bool passOk = true;
  std::function<void()> onAsk;
  std::vector<int> passAsks;
  bool ioOk = true;
  std::vector<int> ioChecks;
  bool tuneBlocked = false;
  std::vector<int> dovaCalls;

  // The open actions pass 0 for save, so -1 shows that no dialog has been prepared yet.
  int prepSave = -1, prepIndex = 0;
  QString prepFolder, prepExt, prepFilter, prepName;
  QString chosen;
  QString folder = QStringLiteral("/start/");
  int folderSets = 0;
  std::vector<QString> history;
  uint8_t cntNewFile = 0;
};

// Factories for every kind that record the requests; a kind answers with
// its entry of `answers` (default: rc 0), windows with a transfer button
// that counts its clicks.
struct OpenerSpy {
  std::vector<WinOpenArgs> calls;
  std::map<WinKind, WinOpenResult> answers;
  int presses = 0;

  void InstallAll() {
    for (int k = 0; k < kQntWinKind; ++k) Install(WinKind(k));
  }
  void Install(WinKind kind) {
    // The factory keeps a pointer to this spy. The registry has to be cleared before the spy goes
    // away, which the fixture's TearDown does.
    Openers().Register(kind, [this](const WinOpenArgs& a) {
      calls.push_back(a);
      // The answer is looked up at the moment of the request, so Answer() may be called before or
      // after Install().
      auto it = answers.find(a.kind);
      WinOpenResult r;
      r.rc = 0;
      if (it != answers.end()) r = it->second;
      // Only a result of 0 gets the button; after a failed request there is nothing to press that
      // would count.
      if (r.rc == 0) r.pressSaveCtl = [this] { ++presses; };
      return r;
    });
  }
  // The answer stays in force for later requests of the kind until it is replaced or erased. In a
  // selection window, value is the choice made.
  void Answer(WinKind kind, int rc, int value = 0) {
    WinOpenResult r;
    r.rc = rc;
    r.value = value;
    answers[kind] = r;
  }
  std::vector<WinOpenArgs> Of(WinKind kind) const {
    std::vector<WinOpenArgs> out;
    for (const WinOpenArgs& a : calls)
      if (a.kind == kind) out.push_back(a);
    return out;
  }
  std::vector<int> Axes(WinKind kind) const {
    std::vector<int> out;
    for (const WinOpenArgs& a : Of(kind)) out.push_back(a.axis);
    return out;
  }
};

// Fresh data store and settings, message boxes recorded, registries empty.
class ActionsTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    DefaultSettings();
    EnvSetting.ModeMaker = 0;
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      // Read when the box appears, so a test can change the answer between two boxes.
      return boxAnswer;
    });
  }
  void TearDown() override {
    // The show callbacks of these windows point into the fixture, so they must leave the registry
    // before it is destroyed.
    for (int id : winIds) AxisWins().Remove(id);
    Openers().Clear();
    SetMsgBoxHook(nullptr);
    DataTest::TearDown();
  }
  static void Connect(std::initializer_list<int> axes, int model = 8) {
    for (int a : axes) {
      SetAxisModel(a, model);
      SetAxisCnct(a, 1);
    }
  }
  // An open window of the registry; counts the raises.
  void OpenWin(AxisWinKind kind, int axis) {
    AxisWinOps ops;
    ops.show = [this] { ++raises; };
    winIds.push_back(AxisWins().Add(kind, axis, 0, ops));
  }
  std::vector<QString> BoxTexts() const {
    std::vector<QString> t;
    for (const MsgBoxRequest& r : boxes) t.push_back(r.text);
    return t;
  }

  FakeHost host;
  OpenerSpy spy;
  std::vector<MsgBoxRequest> boxes;
  int boxAnswer = kIdOk;
  std::vector<int> winIds;
  int raises = 0;
};

}  // namespace tavi::test
