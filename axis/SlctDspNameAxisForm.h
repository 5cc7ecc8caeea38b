#pragma once
// TSlctDspNameAxisForm: where the program shows the axis number, the axis
// name or both (axis tree, window captions, default names of saved files)
// and whether the tree shows the controller type and the run time. OK
// writes the choices into the settings word Flg0 at once; Cancel changes
// nothing. The settings dialog opens it with ShowSlctDspNameAxisForm.
#include <QDialog>
#include <QFont>
#include <QPointer>

class QCheckBox;
class QPushButton;
class QWidget;

namespace tavi {

class CRadioGroup;

class TSlctDspNameAxisForm : public QDialog {
  Q_OBJECT

 public:
  TSlctDspNameAxisForm(QWidget* owner, const QFont& font);

 private:
  void btnOkClick();
  void btnCancelClick();

  CRadioGroup* rgDspNameAxisTV = nullptr;
  QCheckBox* chkShowTypeCtlTV = nullptr;
  QCheckBox* chkShowTimeTV = nullptr;
  CRadioGroup* rgDspNameAxisCaption = nullptr;
  CRadioGroup* rgDspNameAxisFileName = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

// The instance while it is shown, or null.
extern QPointer<TSlctDspNameAxisForm> SlctDspNameAxisForm;

// Shows the dialog modally and frees it (the settings dialog's entry).
void ShowSlctDspNameAxisForm(QWidget* owner, const QFont& font);

}  // namespace tavi
