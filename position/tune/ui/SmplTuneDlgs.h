#pragma once
// The dialogs of the simple tuning: the actuator (data kind, model, lead,
// stroke, posture), the carrier loads of the four patterns, the travel
// distance of a run and the fill method. Each edits its caller's values only
// when it closes with OK.
#include <QDialog>

#include <array>
#include <cstdint>

#include "position/tune/ActSet.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavi {

class IPntAsk;
struct SFrmtVal;

// Typing in a numeric edit goes through the field format's key filter; the
// click that enters it selects its whole text (common/SelectOnClick.h).
void InstallFrmtFilter(QLineEdit* edit, const SFrmtVal* f, bool reformatOnExit);
// A drop-down list keeps only Enter, Esc and the arrows (ChkKeyNavi): typing
// does not change its choice.
void InstallListKeyFilter(QComboBox* list);

class TSetActuator_SmplTuneForm : public QDialog {
 public:
  // Throws -1 when the model list cannot be built.
  TSetActuator_SmplTuneForm(QWidget* owner, int variant, int kind, SDatActuator* setting, IPntAsk& ask);

  // The button's checks in order; on success the caller's setting is
  // changed and the dialog accepted.
  void btnSetClick();
  void SelectDataKind(int index);
  void SelectModel(const QString& name);

  QComboBox* cmbTypeDat = nullptr;
  QComboBox* cmbTypeActuator = nullptr;
  QComboBox* cmbLead = nullptr;
  QLineEdit* edtStroke = nullptr;
  QComboBox* cmbDir = nullptr;
  QLabel* lblLead = nullptr;
  QLabel* lblStroke = nullptr;
  QPushButton* btnSet = nullptr;

 private:
  void ResetFields();
  int BuildModels();
  int BuildLeads();
  int BuildPostures();
  void LoadCurrent();
  void Warn1962(int rc);

  int variant_, kind_;
  SDatActuator* setting_;
  IPntAsk& ask_;
  bool building_ = false;
};

class TSetLoadCrrier_SmplTuneForm : public QDialog {
 public:
  // Throws -1 when the model's motion type, lead or maximum load is not
  // found.
  TSetLoadCrrier_SmplTuneForm(QWidget* owner, SDatActuator* setting, IPntAsk& ask);
  // Checks the four edits; all good: the caller's loads change together.
  void btnOkClick();

  std::array<QLineEdit*, 4> edtLoadCrrier{};
  QGroupBox* gpbSettingLoadCrrier = nullptr;
  int32_t MaxLoad() const { return maxLoad_; }

 private:
  SDatActuator* setting_;
  IPntAsk& ask_;
  bool rotary_ = false;
  int32_t maxLoad_ = 0;
};

class TSetRng_SmplTuneForm : public QDialog {
 public:
  TSetRng_SmplTuneForm(QWidget* owner, int decimals, int16_t* kind, int32_t* distance, int16_t* end, int16_t* start,
                       IPntAsk& ask);
  void btnOkClick();
  void SetKind(int kind);

  QRadioButton* rdbSlct2Position = nullptr;
  QRadioButton* rdbAssignDistnc = nullptr;
  QLineEdit* edtNoPos_Start = nullptr;
  QLineEdit* edtNoPos_End = nullptr;
  QLineEdit* edtDistnc = nullptr;

 private:
  int decimals_;
  int16_t* kind_;
  int32_t* distance_;
  int16_t* end_;
  int16_t* start_;
  IPntAsk& ask_;
};

class TSlctMethod_CTOptimzForm : public QDialog {
 public:
  TSlctMethod_CTOptimzForm(QWidget* owner, int16_t* method);
  void btnOKClick();

  QRadioButton* rdbSetAccFromVel = nullptr;
  QRadioButton* rdbSetAccVelFromDistance = nullptr;

 private:
  int16_t* method_;
};

}  // namespace tavi
