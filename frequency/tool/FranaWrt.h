#pragma once
// CFranaWrt: the frequency tool's resonance write without widgets. It
// checks the chosen set, axis and peak, writes round(Hz x 1000) into the
// natural frequency of the vibration-suppression set through the
// parameter write job (which also stores it), and on success offers the
// controller restart. The write continues from the job's end; the job's
// deadline and a lost axis end it with message 70.
#include <QString>

#include <cstdint>
#include <memory>

class QObject;

namespace tavi {

class CPara;

// What the write asks of its window and of the main window.
class IFranaWrtWin {
 public:
  virtual ~IFranaWrtWin() = default;
  // A tool text with the error icon; a main-table message as a warning.
  virtual void ErrText(int text) = 0;
  virtual void MainMsg(int msg) = 0;
  // A tool text / a main-table message as a Yes/No question, No default.
  virtual bool AskText(int text) = 0;
  virtual bool AskMain(int msg) = 0;
  // The peak combo shows its last accepted text again.
  virtual void RestorePeak() = 0;
  virtual bool ParaEditorOpen(int axis) = 0;
  virtual bool PntEditorOpen(int axis) = 0;
  virtual void EnblCtrl(bool on) = 0;
  virtual void RestartCntlr(int axis) = 0;
};

// The natural-frequency items of sets 1..3 (region 8), and the value a
// frequency is written as (mHz, half away from zero).
int FrqNatVibItem(int set);
int32_t FrqToMilliHz(double hz);

class CFranaWrt {
 public:
  // owner: parent of the job (the window).
  CFranaWrt(QObject* owner, IFranaWrtWin& win);
  ~CFranaWrt();

  // The button: 0 when the write runs, else the message shown (71, 72,
  // 73, 75, 76, 77, 215) or -1 (bad set or axis text, No to 69, nothing
  // started).
  int Start(const QString& setText, const QString& axisText, const QString& peakText);
  bool Writing() const { return job_ != nullptr; }
  // The job's deadline (tests shorten it).
  void SetDeadlineMs(uint32_t ms) { deadlineMs_ = ms; }

 private:
  void End(bool ok);

  QObject* owner_;
  IFranaWrtWin& win_;
  std::unique_ptr<CPara> job_;
  int axis_ = -1;
  uint32_t deadlineMs_ = 0;
};

}  // namespace tavi
