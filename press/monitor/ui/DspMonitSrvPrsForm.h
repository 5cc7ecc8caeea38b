#pragma once
// The press monitor viewer: one press recording in detail, either a copy of
// a press run window's recording (live viewer) or a ".psmks" file. The four
// channels over time or, for channels 2-4, over channel 1 (position view),
// their peaks, the settings the recording was made with, and up to eight
// PIO bit traces. It sends nothing to the controller (a live viewer reads
// the axis's port functions from the register image once); it saves a live
// copy again (".psmks" and CSV), exports a file to CSV in maker mode and
// prints the chart.
//
// The window is static once filled: no timer, no link. Construction throws
// PrssViewRefused when it cannot show the recording (the reason has been
// shown to the user); a file is loaded with ReadFileMonit afterwards.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "record/ui/MonitRecForm.h"
#include "record/SrvBufCatalog.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace tavi {

class CMonitSrvPrs;
class CPrssMonitCore;
struct SMonitPrssDat;

class PrssViewRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the viewer reaches what lies outside it (the main window sets them).
struct SPrssViewHooks {
  // The print settings dialog, its layout disabled: true to print.
  std::function<bool(QWidget* owner)> printDialog;
  // A ".psmks" written: its path for the file history.
  std::function<void(const QString& path)> addHistory;
  // Puts a new viewer into the main window (an MDI child) and shows it;
  // without it the viewer is shown as a window of its own.
  std::function<void(QWidget* viewer)> showChild;
};
SPrssViewHooks& PrssViewHooks();

class TDspMonitSrvPrsForm : public TMonitRecForm {
  Q_OBJECT

 public:
  // fileName "0" with live data and its axis: a copy of a run window's
  // recording; else a file to load with ReadFileMonit (live null, axis -1).
  TDspMonitSrvPrsForm(QWidget* owner, const QString& fileName, const SMonitPrssDat* live, int axis);
  ~TDspMonitSrvPrsForm() override;

  // Loads the file: 0, or -1 after the file read error (the caller closes
  // the window).
  int ReadFileMonit(const QString& path);

  int Axis() const { return Axis_; }
  CMonitSrvPrs* Engine() const { return Engine_; }
  CPrssMonitCore* Core() const;

  // Handlers (public for tests).
  void tbtnSaveFileClick();
  void cmbSwitchXSelect();
  void PageControl1Change();
  void chkChClick(int ch);
  void sbtnRadixClick(bool mask);
  void chkDspPioClick(int row);
  void cmbSetInOutSelect(int row);
  void chkChAllClick();
  void btnSetScaleClick();
  void bBtnOffsetClick(int sign);
  void chkDspLegendClick();
  // Whether row r draws a trace now (checked and with a port).
  bool PioRowDrawn(int row) const { return PioDrawn_[row]; }
  // The port codes the PIO page uses (0 none, -1 listed by number).
  const int16_t* PioFncIn() const { return PioFncIn_; }
  const int16_t* PioFncOut() const { return PioFncOut_; }

  // ---- Controls --------------------------------------------------------------------------
  QComboBox* cmbSwitchX = nullptr;
  QCheckBox* chkCh[4] = {};
  QComboBox* cmbCh[4] = {};  // hidden: the item names of the channel
  QLabel* pnlCh[4] = {};
  QGroupBox* gbCycleBuf = nullptr;
  QLabel* lblCycleBuf = nullptr;
  QLabel* lblMntrTime = nullptr;
  QLabel* lblFileCut = nullptr;  // the recording was cut
  QCheckBox* chkLinkStart = nullptr;
  QGroupBox* gbSetTrigger = nullptr;
  QLabel* lblDataType = nullptr;
  QLabel* lblValDataType = nullptr;
  QLabel* lblTrgrType = nullptr;
  QLabel* lblValTrgrType = nullptr;
  QLabel* lblSignal = nullptr;
  QLabel* lblValSignal = nullptr;
  QLabel* lblRgstr = nullptr;
  QLabel* lblValRgstr = nullptr;
  QLabel* lblMask = nullptr;
  QLabel* lblValMask = nullptr;
  QPushButton* sbtnRadixMask = nullptr;
  QLabel* lblData = nullptr;
  QLabel* lblValData = nullptr;
  QPushButton* sbtnRadix = nullptr;
  QLabel* lblTime = nullptr;
  QLabel* lblUnitTime = nullptr;
  QLabel* lblBeforeTrgr = nullptr;
  QLabel* lblValBfrTrgr = nullptr;
  QLabel* lblBeforeTrgrRcrd = nullptr;
  QLabel* lblOccrdTime = nullptr;
  QLabel* lblValOcrTime = nullptr;
  QCheckBox* chkDspDtctTrgr = nullptr;
  QCheckBox* chkDspMinorGrid = nullptr;
  QLabel* pnlPeakMin[4] = {};
  QLabel* pnlPeakMax[4] = {};
  // PIO page.
  QWidget* pnlPio[8] = {};
  QCheckBox* chkPio[8] = {};
  QComboBox* cmbPioInOut[8] = {};
  QComboBox* cmbPioBit[8] = {};
  QSpinBox* spnPioScale[8] = {};
  QSpinBox* spnPioOfs[8] = {};

 protected:
  bool eventFilter(QObject* obj, QEvent* event) override;

 private:
  CCustomChart* RecChart() const override;
  CMonitRecCore* RecCore() const override;
  const std::function<bool(QWidget*)>& PrintDialog() const override;
  void BuildToolBar() override;
  void BuildChannelPage();
  void BuildInfoGroup(QWidget* page);
  void BuildPeakPage();
  void BuildPioPage();
  void FillItemLists();
  void ShowChannels();
  void DspPeakVal(int ch);
  void DspInfoMonit();
  void FillPioRows();
  void UpdateTabPio();
  void ShowPioList(int row, const QStringList& list, int pos);
  bool PositionView() const;

  int Axis_ = -1;
  CMonitSrvPrs* Engine_ = nullptr;
  std::vector<SMonitChItem> ItemList_;
  std::vector<int> ItemCodeOfIndex_;
  int ChItem_[4] = {};
  int16_t PioFncIn_[16] = {};
  int16_t PioFncOut_[16] = {};
  bool PioDrawn_[8] = {};
  uint32_t TrgData_ = 0, TrgMask_ = 0;
  int SpnValEnter_ = 0;
};

// ---- Entry points ----------------------------------------------------------------------------

// A viewer on a copy of a live recording of axis (the run window's record):
// the one live viewer, replacing one that is open (the caller asks first).
// Null when the viewer cannot show it (the reason has been shown).
TDspMonitSrvPrsForm* OpenPrssMonitViewer(QWidget* owner, const SMonitPrssDat& live, int axis);
// The live viewer that is open, or null.
TDspMonitSrvPrsForm* LivePrssMonitViewer();
// Closes the live viewer (its run window closes).
void ClosePrssMonitViewer();
// A new viewer of a ".psmks" file: the window, or null when the file cannot
// be shown (the reason has been shown; no window remains).
TDspMonitSrvPrsForm* OpenPrssMonitFile(QWidget* owner, const QString& path);

}  // namespace tavi
