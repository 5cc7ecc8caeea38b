#pragma once
// The axis selection dialog of the off-board tuning tool: online work on a
// connected axis in MANU mode, or offline work for a motor category whose
// attribute data is present. On OK it hands back the axis (-1 offline), the
// motor kind and the driver variant.
#include <QDialog>
#include <QFont>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavi {

namespace tune {
class ITuneAxis;
}

struct SSlctAxisEnv {
  const tune::ITuneAxis* axes = nullptr;
  // The library's name of the standard attribute-data file of a kind and
  // variant; empty when it names none.
  std::function<QString(int kind, int variant)> atrFileName;
  QString dataFolder;                                // the program's "DB_VOZAZU/" folder
  std::function<bool(const QString&)> fileExists;
  std::function<int()> modeManu;                     // the main window's MANU operation mode
  std::function<void(int)> setModeManu;              // sets it and the main window's mode combo
};

class TSlctAxisRavEriZeviForm : public QDialog {
  Q_OBJECT
 public:
  TSlctAxisRavEriZeviForm(QWidget* owner, int16_t* variantDrv, int16_t* kindMotor, int32_t* axis, const QFont& font,
                          SSlctAxisEnv env);

  QLabel* lblMsg = nullptr;
  QRadioButton* rbOnLine = nullptr;
  QLabel* lblNoAxis = nullptr;
  QComboBox* cmbNoAxis = nullptr;
  QRadioButton* rbOffLine = nullptr;
  QLabel* lblSlctCtgryMotor = nullptr;
  QComboBox* cmbSlctCtgryMotor = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void rbOnLineClick();
  void btnOkClick();
  void btnCancelClick();

 private:
  void Fill();
  void Place();
  int16_t* variantDrv_;
  int16_t* kindMotor_;
  int32_t* axis_;
  SSlctAxisEnv env_;
};

}  // namespace tavi
