#pragma once
// TSelectForm: the modal dialog with which a feature asks which connected
// axes to work on. The selection type (SlctAxis.h) decides which axes are
// offered, whether one or several may be chosen, and the notice above the
// lists. The result is an axis mask (bit n = axis n).
//
// The constructor writes the mask of the offered axes into the caller's
// variable at once, so the caller can decide before showing the dialog;
// SelectAxes runs the whole calling protocol:
//
//   const int32_t mask = SelectAxes(this, kSlctMonitAxis);
//   for (int n = 0; n < 16; ++n) if (mask >> n & 1) OpenMonitor(n);
#include <QDialog>

#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace tavi {

class TSelectForm : public QDialog {
  Q_OBJECT

 public:
  // Computes the offered axes, lists them and writes their mask into
  // *pAxisMask. The form deletes itself when it closes.
  TSelectForm(QWidget* owner, int type, int32_t* pAxisMask);
  ~TSelectForm() override;

  // Shows the dialog modally: 1 OK (the caller's mask holds the chosen
  // axes), 2 Cancel (mask 0). The form is gone when it returns.
  int ShowModal();

  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void bSelectOneClick(bool toChosen);
  void bSelectAllClick(bool toChosen);
  void bOKClick();
  void bCancelClick();
  // Right/Left arrow as the move buttons; true when the key was taken.
  bool HandleArrowKey(QKeyEvent* event);
  void LayoutForm(int notice);

  QWidget* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* Label4 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QWidget* Panel3 = nullptr;
  QPushButton* bSelectOne = nullptr;
  QPushButton* bSelectAll = nullptr;
  QPushButton* bCancelOne = nullptr;
  QPushButton* bCancelAll = nullptr;
  QLabel* Label5 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bCancel = nullptr;

  uint8_t MultiSlct = 1;
  int32_t* pAxisMask = nullptr;
};

// The open instance, empty while none is.
extern TSelectForm* SelectForm;

// The calling protocol: no offered axis -> information box "選択可能な軸が
// ありません。" and 0; one offered axis (types other than the two editor
// transfers) -> that axis without asking; otherwise the dialog, whose
// Cancel gives 0.
int32_t SelectAxes(QWidget* owner, int type);

}  // namespace tavi
