#pragma once
// The three small dialogs around a position table: the equal division
// between two positions, the format of a new position table, and clearing
// all positions of a connected controller.
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "position/InitPosSeq.h"
#include "position/PntDivide.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tavi {

class CRadioGroup;

// ---- Division ---------------------------------------------------------------------------------

class TDivPosForm : public QDialog {
  Q_OBJECT

 public:
  // The record in and (on OK) out; positions pntMin..pntMax are accepted.
  TDivPosForm(QWidget* owner, SDivPos* rec, int pntMax, int pntMin = 0);
  ~TDivPosForm() override;

  void OKBtnClick();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  CRadioGroup* RadioGroup1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  SDivPos* rec_;
  int pntMin_, pntMax_;
};

// The open division dialog, or null.
extern QPointer<TDivPosForm> DivPosForm;

// ---- Format of a new table ------------------------------------------------------------------------

class TSlctPosFrmtForm : public QDialog {
  Q_OBJECT

 public:
  // frmt: model row << 16 | column set, the last choice.
  TSlctPosFrmtForm(QWidget* owner, uint32_t frmt);

  void Button1Click();
  // The choice (row << 16 | column set) after OK.
  uint32_t Frmt() const { return frmt_; }

  QLabel* Label1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  std::vector<int> RowFrmt;
  std::vector<int> ColSetFrmt;

 private:
  uint32_t frmt_;
};

// ---- Clearing a controller's positions ---------------------------------------------------------------

class TInitPosForm : public QDialog {
  Q_OBJECT

 public:
  // env: how the sequence reports and closes the axis's position windows.
  TInitPosForm(QWidget* owner, CInitPosSeq::Env env);
  ~TInitPosForm() override;

  void btnOKClick();
  void Timer1Timer();
  // Cancel: refused while the controller's answer is awaited.
  void reject() override;
  CInitPosSeq& Seq() { return *seq_; }

  QLabel* Label1 = nullptr;
  QLabel* lblNoAxis = nullptr;
  QComboBox* cmbNoAxis = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void SetControls(bool on);
  std::unique_ptr<CInitPosSeq> seq_;
};

// The open clearing dialog, or null.
extern QPointer<TInitPosForm> InitPosForm;

}  // namespace tavi
