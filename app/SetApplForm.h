#pragma once
// TSetApplForm: the application and communication settings. The main
// window opens it from its settings action and, when the settings file could
// not be read at start, in a communication-only variant (port, baud rate and
// last axis number). OK stores the values into the settings record; when a
// setting that only takes effect at connection changed, it offers to
// connect again at once. Nothing is written to the settings file here.
#include <QDialog>
#include <QPointer>

#include <cstdint>

#include "app/SerialPorts.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace tavi {

class TMainForm;

class TSetApplForm : public QDialog {
  Q_OBJECT

 public:
  // commOnly: the communication-only variant. dirs: where serial devices
  // are looked for (tests give a folder of their own).
  TSetApplForm(TMainForm* main, bool commOnly, const SerialScanDirs& dirs = {});
  ~TSetApplForm() override;

  bool IsCommOnly() const { return commOnly_; }

 public slots:
  // Cancel, Escape and closing the window: nothing is stored (a file format
  // changed through its sub-dialog is put back).
  void reject() override;

 private:
  void FillPortList();
  void FillBaudList();
  void chkDispAllClick();
  void BitBtn1Click();
  void BitBtn2Click();
  void btChngPassClick();
  void btnSetFileSav_MonitSrvBufClick();
  void btSlctDspNameAxisClick();
  QString SelectedPort() const;
  void AddRow(QLabel* label, QWidget* control, QWidget* extra = nullptr);

  TMainForm* main_;
  bool commOnly_;
  SerialScanDirs dirs_;
  uint32_t setFileSav1AtOpen_ = 0;
  QString configuredPort_;
  QGridLayout* grid_ = nullptr;
  int row_ = 0;

  QComboBox* cbPort = nullptr;
  QCheckBox* chkDispAll = nullptr;
  QComboBox* cbPortDS = nullptr;
  QComboBox* cbBaud = nullptr;
  QComboBox* cbProtocol = nullptr;
  QComboBox* cbNoAxis = nullptr;
  QComboBox* cbUnitPosNow = nullptr;
  QComboBox* cbStartStepProg = nullptr;
  QComboBox* cbDspPosDat = nullptr;
  QComboBox* cbDspWarnInput = nullptr;
  QComboBox* cbDispPnt = nullptr;
  QComboBox* cbMode_Move = nullptr;
  QLabel* lSpdUpMonitSrv = nullptr;
  QComboBox* cbAccrcyUpTimrPC = nullptr;
  QComboBox* cbMthodAcqDatMonit = nullptr;
  QLabel* lWrningMthodAcqDatMonit = nullptr;
  QCheckBox* chkSetShowWrningMthodAcqDatMonit = nullptr;
  QComboBox* cbTimeExtendJdgRcvCmplt = nullptr;
  QComboBox* cbDspPrsPrgrm = nullptr;
  QPushButton* btnSetFileSav_MonitSrvBuf = nullptr;
  QPushButton* btSlctDspNameAxis = nullptr;
  QLabel* Label7 = nullptr;
  QPushButton* btChngPass = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
};

// The open settings dialog, or null.
extern QPointer<TSetApplForm> SetApplForm;

}  // namespace tavi
