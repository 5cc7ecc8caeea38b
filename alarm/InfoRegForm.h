#pragma once
// The register information window (modal, register controllers): every
// register address of one axis with its name, size, access and live value,
// the named bits of the selected register, writing a register or one bit,
// jumping, searching and the CSV list (Shift+Ctrl click on the top panel).
#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

#include "alarm/InfoReg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QScrollBar;
class QTableWidget;
class QTimer;
class QWidget;

namespace tavi {

struct SInfoRegEnv {
  // The save dialog (default extension, filter); false when cancelled.
  std::function<bool(QWidget* owner, const QString& ext, const QString& filter, QString* path)> saveDialog;
  // One line of input (caption, prompt, max length, input kind, text in
  // and out); false when cancelled. Empty: the program's input dialog.
  std::function<bool(QWidget* owner, const QString& caption, const QString& prompt, int maxLen, int kind,
                     QString* text)>
      input;
  // True while the axis's position or parameter editor is open (such an
  // axis is not offered).
  std::function<bool(int axis)> axisBusy;
};
SInfoRegEnv& InfoRegEnv();

class TInfoRegForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kGridRows = 16;

  explicit TInfoRegForm(QWidget* owner);
  ~TInfoRegForm() override;

  // The state and the actions as the controls run them, for the window's
  // own handlers and for tests.
  int Axis() const { return axis_; }
  const std::vector<SInfoRegRow>& Rows() const { return rows_; }
  int Position() const;
  int SelectedGridRow() const;  // 1..16
  QTableWidget* Grid() const { return grid_; }
  QTableWidget* LowBits() const { return lBits_; }
  QTableWidget* HighBits() const { return hBits_; }
  QComboBox* AxisList() const { return cmbAxis_; }
  QComboBox* RadixList() const { return cmbRadix_; }
  QComboBox* OrderList() const { return cmbEndn_; }
  QCheckBox* UndefDW() const { return cbUndefDW_; }
  QLineEdit* AddressField() const { return memo1_; }
  QWidget* TopPanel() const { return top_; }

  void SetPosition(int pos, int gridRow = 1);
  void JumpRegAddr();
  void Search(const QString& text, bool forward);
  void SearchAsk(bool forward);
  void EditValue(int gridRow);
  void ToggleBit(int bitRow, bool high);
  void SaveRegisterCsv();
  int SaveCsvTo(const QString& path);
  void RefreshNow();  // one live-reading tick
  // Ends the modal run; the options are kept for the next opening.
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void SelectAxis(int axis);
  void Rebuild();
  void ShowRegRows(bool all);
  void ShowRegBits(bool names);
  void Tick();
  void QueueReads();
  uint16_t ImgReg(uint32_t a) const;
  int RowIndexOfGridRow(int gridRow) const;
  bool Ask(const QString& caption, const QString& prompt, int maxLen, int kind, QString* text);

  int axis_ = 0;
  int radix_ = kRadixHex;
  int order_ = 0;
  bool restored_ = false;
  SInfoRegMap map_;
  std::vector<SInfoRegRow> rows_;
  int bitsRow_ = -1;
  QWidget* top_ = nullptr;
  QComboBox* cmbAxis_ = nullptr;
  QLineEdit* memo1_ = nullptr;
  QComboBox* cmbRadix_ = nullptr;
  QComboBox* cmbEndn_ = nullptr;
  QCheckBox* cbUndefDW_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QTableWidget* lBits_ = nullptr;
  QTableWidget* hBits_ = nullptr;
  QTimer* timer_ = nullptr;
};

extern QPointer<TInfoRegForm> InfoRegForm;

}  // namespace tavi
