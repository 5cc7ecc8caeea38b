#pragma once
// TBackupForm: the small modal progress window of a backup or restore of
// whole controllers (modes: BkupMode in parameter/BkupSeq.h). It never
// opens a file: callers read a backup into memory before and write the
// file from the axis record after the window has closed with OK.
//
// The work is the backup sequence (CBkupSeq): the window shows its gauge
// and texts, closes itself at its end and shows the alarm box for a
// failure the link has not reported. Calling it:
//
//   auto* f = new TBackupForm(this, kBkupRead, limit, axis);   // deletes itself
//   if (f->ShowModal() != 1) return;          // 2: failed, lost or nothing to do
//   WriteRegDumpFile(axis, path);
//
// ShowModal gives 1 only for a run that completed (see parameter/BkupSeq.h
// for what fails a run and which codes are shown).
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <memory>

#include "parameter/BkupSeq.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tavi {

class TBackupForm : public QDialog, private IBkupUi {
  Q_OBJECT

 public:
  // As the sequence's constructors (parameter/BkupSeq.h): by axis (mode 0,
  // 1 or 3), by dump (mode 1 or 3; the dump kept until the window has
  // closed) and by mask (mode 2).
  TBackupForm(QWidget* owner, int mode, int pntLimit, int axis);
  TBackupForm(QWidget* owner, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis);
  TBackupForm(QWidget* owner, int mode, uint32_t* maskResult, uint32_t axisMask);
  ~TBackupForm() override;

  // Runs the window modally: 1 when the run completed, 2 otherwise. The
  // window is gone when it returns.
  int ShowModal();

  // One tick of the run.
  void Timer1Timer();

  // Tick interval (200 ms) and the longest time a run may stand without
  // progress (30 s); tools and tests may change them before ShowModal.
  void SetTickMs(int ms);
  void SetStallLimitMs(uint32_t ms);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InitBackupDialog();
  void LayoutForm();

  // ---- IBkupUi ------------------------------------------------------------------------------
  void SetCaption(const QString& text) override;
  void SetText(const QString& text) override;
  void ShowGauge(int maximum) override;
  void SetGauge(int value) override;
  void HideGauge() override;
  void ShowEnd() override;
  void Finished(bool completed, int errCode, int axis) override;

  // ---- Window parts ---------------------------------------------------------------------
  QFrame* Panel1 = nullptr;
  QProgressBar* CGauge = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* bOK = nullptr;

  std::unique_ptr<CBkupSeq> seq_;
  bool prepared_ = false;
};

// The open backup window, or null.
extern QPointer<TBackupForm> BackupForm;

}  // namespace tavi
