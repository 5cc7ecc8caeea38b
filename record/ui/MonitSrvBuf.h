#pragma once
// CMonitSrvBuf: the waveform sampling engine as the chart that shows its
// channels. It is a chart view (16 series: channels 1-8, then the eight
// PIO traces) over a CSrvBufCore, which does the work; the windows place
// the chart (SetParentCtrl), start runs and poll the flags through Core().
//
//   auto* engine = new CMonitSrvBuf(window, axis, QStringLiteral("0"));
//   engine->SetParentCtrl(panel);
//   engine->Core().SetChannels(items);   // then wait for IsDoneOk
//
// Construction throws SrvBufError where the core does; before an online
// engine is made, the low-speed warning may be shown (ShowLowSpeedWarning).
#include <QDialog>

#include <memory>

#include "chart/CustomChart.h"
#include "record/SrvBufCore.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavi {

class CMonitSrvBuf : public TSrvBufChart<CCustomChart> {
 public:
  // owner: the window; axis 0..15 online or -1 offline; fileName: a
  // recording to take the model and decimals from, or "0".
  CMonitSrvBuf(QWidget* owner, int axis, const QString& fileName);
  ~CMonitSrvBuf() override;

  CSrvBufCore& Core() { return *core_; }
  const CSrvBufCore& Core() const { return *core_; }

 private:
  std::unique_ptr<CSrvBufCore> core_;
};

// The warning shown before an online engine is made while the block read
// may be used: the acquisition method must be "low speed" where a gateway
// unit is linked. Yes stores the "do not show again" box into Flg0.
class TLowSpeedWarnForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLowSpeedWarnForm(QWidget* owner);

  QLabel* lblText = nullptr;
  QCheckBox* chkNoWarn = nullptr;
  QLabel* lblNote = nullptr;
  QPushButton* btnYes = nullptr;
};

// Shows the warning modally, centred over the owner's window; while that
// is still being made (not shown), over the window in front.
void ShowLowSpeedWarning(QWidget* owner);

}  // namespace tavi
