#pragma once
// Shared pieces of the backup-action tests: a main window stand-in whose
// file and folder dialogs answer from the test, message boxes and
// five-button questions answered by script and recorded, and a driver that
// answers the batch result window and closes the comparison table while the
// actions wait in them.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "app/BackupActions.h"
#include "app/YesNoAllBox.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/DataHooks.h"
#include "parameter/ui/BackupForm.h"
#include "parameter/ui/DispResultForm.h"
#include "parameter/ui/InfoCtgryForm.h"

namespace tavi::test {

// The main window as the actions see it.
struct TestHost : IBackupHost {
  struct Prep {
    int save;
    QString folder, defaultExt, filter;
    int filterIndex;
    QString fileName;
  };

  QWidget* Owner() override { return nullptr; }
  int CloseFormAxis(int axis) override {
    closed.push_back(axis);
    return refuseClose & (1u << axis) ? -1 : 0;
  }
  int SoftRstCntlr(int axis) override {
    restarts.push_back(axis);
    return 0;
  }
  QString GetFolderDat() override { return folderDat; }
  void SetFolderDat(const QString& folder) override { folderDat = folder; }
  void PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter,
                   int filterIndex, const QString& fileName) override {
    preps.push_back({save, folder, defaultExt, filter, filterIndex, fileName});
  }
  int ExecFileDlg(int save, QString* path) override {
    ++fileDlgRuns;
    const QString& p = save ? savePath : openPath;
    if (p.isEmpty()) return -1;
    *path = p;
    return 0;
  }
  QString SlctFolderDlg(const QString& startFolder, bool save) override {
    folderStarts.push_back(startFolder);
    folderSaveFlags.push_back(save);
    return folder;
  }
  void PrepBackupForm(TBackupForm* form) override {
    form->SetTickMs(20);
    form->SetStallLimitMs(stallMs);
  }

  // How long the backup window waits for its controller to move on: short,
  // for the tests of a controller that stops answering.
  uint32_t stallMs = 3000;
  QString folderDat = QStringLiteral("/start/");
  QString savePath, openPath;  // the file dialogs' answers; empty: cancelled
  QString folder;              // the folder browser's answer; empty: cancelled
  uint32_t refuseClose = 0;
  std::vector<Prep> preps;
  int fileDlgRuns = 0;
  std::vector<QString> folderStarts;
  std::vector<bool> folderSaveFlags;
  std::vector<int> closed;
  std::vector<int> restarts;
};

// Message boxes answered by their text (OK or Yes when not scripted) and
// five-button questions answered from a queue (Yes when it is empty); both
// recorded in one list in the order asked.
struct Answers {
  struct Box {
    bool fiveButtons;
    QString caption;
    QString text;
    unsigned flags;
  };
  Answers() {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back({false, r.caption, r.text, r.flags});
      const auto it = byText.find(r.text);
      if (it != byText.end()) return it->second;
      const unsigned buttons = r.flags & 0x0F;
      return buttons == kMbYesNo || buttons == kMbYesNoCancel ? int(kIdYes) : int(kIdOk);
    });
    SetYesNoAllHook([this](const YesNoAllRequest& r) {
      boxes.push_back({true, r.caption, r.text, r.cancel ? 1u : 0u});
      if (fiveButtons.empty()) return int(kIdYes);
      const int a = fiveButtons.front();
      fiveButtons.pop_front();
      return a;
    });
  }
  ~Answers() {
    SetMsgBoxHook(nullptr);
    SetYesNoAllHook(nullptr);
  }
  void Answer(int msg, int answer) { byText[MsgText(msg)] = answer; }
  // Texts of the boxes, in order.
  std::vector<QString> Texts() const {
    std::vector<QString> t;
    for (const Box& b : boxes) t.push_back(b.text);
    return t;
  }
  bool Asked(const QString& text) const {
    for (const Box& b : boxes)
      if (b.text == text) return true;
    return false;
  }

  std::map<QString, int> byText;
  std::deque<int> fiveButtons;
  std::vector<Box> boxes;
};

// Saves a backup of the one offered axis through the action, every box
// answered OK; the box texts.
inline std::vector<QString> SaveBackup(TestHost& host, const QString& path) {
  host.savePath = path;
  Answers a;
  FileBackupDExecute(host);
  return a.Texts();
}

// Answers the batch result window (OK, or Cancel while cancelResult is set)
// and closes the comparison table, recording what they showed.
struct ModalDriver {
  struct Table {
    int kind;
    std::vector<std::vector<QString>> rows;  // axis rows 0..15, columns after the axis number
  };
  ModalDriver() {
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start(5);
  }
  void Poll() {
    if (DispResultForm && DispResultForm->isVisible()) {
      auto* g = DispResultForm->findChild<QTableWidget*>(QStringLiteral("Grid"));
      Table t;
      t.kind = g->columnCount() == 2 ? kDspRsltBkup
               : g->columnCount() == 3 ? kDspRsltRstr
               : g->columnCount() == 4 ? kDspRsltSlctBkup
                                       : kDspRsltSlctRstr;
      for (int r = 1; r < g->rowCount(); ++r) {
        std::vector<QString> cols;
        for (int c = 1; c < g->columnCount(); ++c) cols.push_back(g->item(r, c)->text());
        t.rows.push_back(cols);
      }
      tables.push_back(t);
      DispResultForm->findChild<QPushButton*>(cancelResult ? QStringLiteral("btnCancel") : QStringLiteral("btnOK"))
          ->click();
    }
    if (InfoCtgryForm && InfoCtgryForm->isVisible()) {
      ++infoTables;
      InfoCtgryForm->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    }
  }
  // The table of a kind (the last one shown).
  const Table* Of(int kind) const {
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }

  QTimer timer;
  bool cancelResult = false;
  std::vector<Table> tables;
  int infoTables = 0;
};

// The data store reads the protocol and highest axis from the settings
// record, as under the main window.
struct EnvDataSettings final : IDataSettings {
  EnvDataSettings() { SetDataSettings(this); }
  ~EnvDataSettings() override { SetDataSettings(nullptr); }
  int Prt() const override { return EnvSetting.Prt; }
  int AxisMax() const override { return EnvSetting.Axis; }
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A backup file without the lines that date it.
inline QByteArray Undated(const QString& path) {
  QByteArray out;
  for (const QByteArray& line : ReadAll(path).split('\n'))
    if (!line.startsWith(";DATE") && !line.startsWith(";TIME") && !line.startsWith(";AXIS:")) out += line + '\n';
  return out;
}

inline bool WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

}  // namespace tavi::test
