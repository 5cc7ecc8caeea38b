#pragma once
// Shared pieces of the position tests: a fake axis whose map items and
// old-protocol values are set by the test, a recorder that answers the
// boxes of the position logic, a fake of the main window's file dialogs,
// and small helpers for tables and files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "platform/CodePage.h"
#include "position/PntAsk.h"
#include "position/PntAxis.h"
#include "position/PntFileOps.h"
#include "position/PntTable.h"

namespace tavi::test {

// An axis whose items and values the test sets. Items not set are absent.
struct SFakeAxis {
  int axis = 0;
  bool connected = true;
  int model = 8;
  uint32_t ctlId = 0;
  std::map<std::pair<int, int>, uint32_t> items;
  int posDecimals = 2;
  bool rotIdx = false;
  bool oldFw = false;
  uint32_t mvptModes = 0x3;  // MVPT bits 8 and 9 as stop-mode support (bit 0 bit 8, bit 1 bit 9)
  int32_t pntCount = 64;
  double lead = 10.0;
  int32_t encPls = 800;
  int32_t maxRpm = 3000;
  int32_t rawPara[48] = {};
  int32_t dirSign = 1;
  int32_t paraDsp[189] = {};
  int32_t curPos = 0;
  uint8_t rplyStat = 0;
  int32_t almCode = 0;
  int32_t errRplyCode = 0;
  bool errRplyPending = false;

  void Set(MapItemRef r, uint32_t v) { items[{r.Area, r.Item}] = v; }
};

class CFakePntAxis final : public IPntAxis {
 public:
  explicit CFakePntAxis(std::shared_ptr<SFakeAxis> s) : s_(std::move(s)) {}
  int Axis() const override { return s_->axis; }
  bool IsConnected() const override { return s_->connected; }
  int ModelRow() const override { return s_->model; }
  uint32_t CntlrId() const override { return s_->ctlId; }
  bool HasItem(MapItemRef r) const override { return s_->items.count({r.Area, r.Item}) != 0; }
  uint32_t Item(MapItemRef r) const override {
    const auto it = s_->items.find({r.Area, r.Item});
    return it == s_->items.end() ? 0 : it->second;
  }
  uint16_t AreaFormat(int) const override { return 0x0100; }
  int PosDecimals() const override { return s_->posDecimals; }
  bool IsRotIndexMode() const override { return s_->rotIdx; }
  bool IsOldFirmware() const override { return s_->oldFw; }
  bool PntModeSupported(int32_t mode) const override {
    if ((mode & 3) && !(s_->mvptModes & 1)) return false;
    if ((mode & 4) && !(s_->mvptModes & 2)) return false;
    return true;
  }
  int32_t PntCount() const override { return s_->pntCount; }
  double Lead() const override { return s_->lead; }
  int32_t EncPls() const override { return s_->encPls; }
  int32_t MaxRpm() const override { return s_->maxRpm; }
  int32_t RawPara(int i) const override { return i >= 0 && i < 48 ? s_->rawPara[i] : 0; }
  int32_t DirSign() const override { return s_->dirSign; }
  int32_t ParaDspVal(int row) const override { return row >= 0 && row < 189 ? s_->paraDsp[row] : 0; }
  int32_t CurPosVal() const override { return s_->curPos; }
  uint8_t RplyStat() const override { return s_->rplyStat; }
  int32_t AlmCode() const override { return s_->almCode; }
  int32_t ErrRplyCode() const override { return s_->errRplyCode; }
  bool ErrRplyPending() const override { return s_->errRplyPending; }

 private:
  std::shared_ptr<SFakeAxis> s_;
};

// A register controller with a usable position table: soft limits
// 0..100 mm, 9999.99 mm/s, 1.00 G, push up to 70 %, every record item.
inline std::shared_ptr<SFakeAxis> RegisterAxis() {
  auto s = std::make_shared<SFakeAxis>();
  s->Set(mi::MAXP, 64);
  s->Set(mi::LIMM, 10000);
  s->Set(mi::LIML, 0);
  s->Set(mi::MAXV, 999999);
  s->Set(mi::MAXA, 100);
  s->Set(mi::MAXD, 100);
  s->Set(mi::MXPP, 70);
  s->Set(mi::SUPT, 1u << 11);
  s->Set(mi::MVPT, 0x0F | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11));
  s->Set(mi::VCMD, 10000);
  s->Set(mi::ACMD, 30);
  s->Set(mi::INP, 10);
  s->Set(mi::CTLF, 0);
  for (int k = 0; k < 8; ++k) s->Set(MapItemRef{kAreaPnt, k}, 0);
  return s;
}

inline std::unique_ptr<CPntTable> AxisTable(const std::shared_ptr<SFakeAxis>& s, int colSet = 1) {
  return std::make_unique<CPntTable>(colSet, s->model, std::make_unique<CFakePntAxis>(s));
}

// One box as the logic asked it.
struct SAsked {
  enum Kind { Box, AxisPnt, Err } kind;
  QString text;  // Box
  int n = 0, m = 0, axis = -1, pnt = -1;  // AxisPnt: messages; Err: n = code
  unsigned flags = 0;
};

// Records every box and answers from a queue (default: OK / Yes).
class CRecordAsk final : public IPntAsk {
 public:
  int Box(const QString& text, unsigned flags) override {
    asked.push_back({SAsked::Box, text, 0, 0, -1, -1, flags});
    return Next(flags);
  }
  int BoxAxisPnt(int n, int m, int axis, int pnt, unsigned flags) override {
    asked.push_back({SAsked::AxisPnt, {}, n, m, axis, pnt, flags});
    return Next(flags);
  }
  int ErrBox(int code, int axis, int pnt) override {
    asked.push_back({SAsked::Err, {}, code, 0, axis, pnt, 0});
    return kIdOk;
  }
  void Answer(int id) { answers.push_back(id); }
  // Codes of the alarm boxes, in order.
  std::vector<int> Errs() const {
    std::vector<int> v;
    for (const SAsked& a : asked)
      if (a.kind == SAsked::Err) v.push_back(a.n);
    return v;
  }
  bool AskedText(const QString& text) const {
    for (const SAsked& a : asked)
      if (a.kind == SAsked::Box && a.text == text) return true;
    return false;
  }

  std::vector<SAsked> asked;
  std::deque<int> answers;

 private:
  int Next(unsigned flags) {
    if (!answers.empty()) {
      const int id = answers.front();
      answers.pop_front();
      return id;
    }
    const unsigned buttons = flags & 0xF;
    return (buttons == kMbYesNo || buttons == kMbYesNoCancel) ? kIdYes : kIdOk;
  }
};

// The main window's save dialog: answers with a path and filter entry.
class CFakeFileUi final : public IPntFileUi {
 public:
  int SaveDialog(const QString& f, int index, const QString& folder, const QString& name, const QString& ext,
                 QString* path, int* chosen) override {
    filter = f;
    offeredIndex = index;
    offeredName = name;
    offeredExt = ext;
    (void)folder;
    if (answerPath.isEmpty()) return -1;
    *path = answerPath;
    *chosen = answerIndex > 0 ? answerIndex : index;
    return 0;
  }
  QString FolderDat() const override { return folder; }
  void SetFolderDat(const QString& f) override { folder = f; }
  void AddFileHis(const QString& p) override { history << p; }
  QDateTime Now() const override { return QDateTime(QDate(2017, 2, 3), QTime(9, 5, 7)); }

  QString answerPath;  // empty: cancelled
  int answerIndex = 0;
  QString filter, offeredName, offeredExt, folder;
  int offeredIndex = 0;
  QStringList history;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Text in the file code page with CR LF line ends.
inline QByteArray FileBytes(const QStringList& lines) {
  return EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

inline QString PntFixture(const char* name) {
  return QStringLiteral(TAVI_POSITION_FIXTURES "/") + QString::fromUtf8(name);
}

// The settings the rules read, as a test starts them.
inline void ResetPntSettings() {
  EnvSetting.Prt = 1;
  EnvSetting.Flg0 = 0;
  EnvSetting.Axis = 15;
  EnvSetting.DecimalPoint = QStringLiteral(".");
}

}  // namespace tavi::test
