// Small handlers of the tuning window: the carrier-load unit of the
// actuator's motion type, the attribute data loaded again on activation,
// the key filters of its combo boxes, the gauge-pair widths and the face
// of the record-step buttons.
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include "common/ComboKeys.h"
#include "common/FrmtVal.h"
#include "common/MsgBoxFlags.h"
#include "tunelib/RavDataFolder.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/TuneIndicator.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {

namespace {

constexpr int kCapStandard = 99, kCapCustom = 100;
constexpr int kCapLoadLinear = 36, kCapLoadRotary = 166;
constexpr int kTagLoadLinear = 7, kTagLoadRotary = 16;

// The drop-down lists whose change handlers a typed key must not run.
constexpr const char* kDropDownLists[] = {
    "cmbSelectModelNewKindData", "cmbSelectModelNewKindModelLead", "cmbSelectModelNewKindModelTypeDirInstll",
    "cmbSelectModelLogKindData", "cmbSelectModelLogKindModelLead", "cmbSelectModelLogKindModelTypeDirInstll",
    "cmbNoGainAdjsting",         "cmbTuningMethodTuningRule",      "cmbTuningMethodBaseGain",
    "cmbTuningMethodDirectionality", "cmbManualTuningContents",    "cmbSlctFinPosSysIdentify",
    "cmbNoGainTestRun",          "cmbTestRunGainDsp",              "cmbSlctFinPosTestRun",
    "cmbAccMode",                "cmbNoGain"};

// The two model combos (editable): a typed letter a..z enters its capital.
constexpr const char* kModelCombos[] = {"cmbSelectModelNewKindModel", "cmbSelectModelLogKindModel"};

// Key filters of the window's combo boxes. A drop-down list keeps Enter,
// Esc and the arrows; for any other key its signals are held from the key
// going down until it comes up, so a selection the list makes from a
// typed letter runs no change handler.
class CComboKeyFilter final : public QObject {
 public:
  explicit CComboKeyFilter(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    auto* combo = qobject_cast<QComboBox*>(o);
    if (!combo || combo->isEditable()) return false;
    if (e->type() == QEvent::KeyPress) {
      int key = k->key();
      if (!ChkKeyNavi(&key) && !held_) {
        held_ = combo;
        heldWasBlocked_ = combo->blockSignals(true);
      }
    } else if (held_ == combo) {
      combo->blockSignals(heldWasBlocked_);
      held_ = nullptr;
    }
    return false;
  }

 private:
  QPointer<QComboBox> held_;
  bool heldWasBlocked_ = false;
};

}  // namespace

void TVozAzuTuningForm::InstallKeyFilters() {
  auto* filter = new CComboKeyFilter(this);
  for (const char* n : kDropDownLists) Ctrl(n)->installEventFilter(filter);
  for (const char* n : kModelCombos) {
    auto* c = Ctrl<QComboBox>(n);
    FilterComboKeys(c, {[c](QKeyEvent* k) { return TypeCapital(c, k); }, {}});
  }
}

void TVozAzuTuningForm::SetUnitCrrierLoad(int32_t noModel) {
  int32_t type = -1;
  const auto fn = RavFns().GetTypeMotionRavEriZevi;
  if (!fn || fn(noModel, &type) != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, 17);
  if (type != 0 && type != 1) ThrowInfoErrRavEriZevi(kRavErrSrcTool, 27);
  ApplyUnitCrrierLoad(type);
}

void TVozAzuTuningForm::ApplyUnitCrrierLoad(int typeMotion) {
  const bool linear = typeMotion == 0;
  const QString caption = RavCaption(linear ? kCapLoadLinear : kCapLoadRotary);
  for (const char* n : {"lblMassTransportAssignment", "lblTestRunMassTransport", "lblMassTransport_MassTransport"}) {
    auto* l = Ctrl<QLabel>(n);
    l->setText(caption);
    l->adjustSize();
  }
  for (const char* n : {"edtMassTransportAssignment", "edtTestRunMassTransport", "edtMassTransport_MassTransport"})
    Ctrl(n)->setProperty("tag", linear ? kTagLoadLinear : kTagLoadRotary);
  // The label ends 2 pixels left of its edit.
  auto* l = Ctrl<QLabel>("lblMassTransport_MassTransport");
  l->move(Ctrl("edtMassTransport_MassTransport")->x() - 2 - l->width(), l->y());
}

void TVozAzuTuningForm::FormActivate() {
  try {
    try {
      const bool isNew = Ctrl<QRadioButton>("rdbSelectModelNewTuningModel")->isChecked();
      const QString t = Ctrl<QComboBox>(isNew ? "cmbSelectModelNewKindData" : "cmbSelectModelLogKindData")->currentText();
      int kind = -1;
      if (t == RavCaption(kCapStandard)) kind = 0;
      else if (t == RavCaption(kCapCustom)) kind = 1;
      else ThrowInfoErrRavEriZevi(kRavErrSrcTool, 4);
      // Other windows may have loaded other attribute data into the library.
      char16_t buf[256] = {};
      const auto name = RavFns().GetDfltNameFileAtrDatActuatorRavEriZevi;
      if (!name || name(buf, 255, KindMotor, VariantDrv, kind) != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, 21);
      const QString file = QString::fromUtf16(buf);
      if (!tune::IsPlainFileName(file)) ThrowInfoErrRavEriZevi(kRavErrSrcTool, 21);
      const std::u16string path = DbVozAzuFile(env_.programFolder, file).toStdU16String();
      const auto read = RavFns().ReadFileAtrDatActuatorRavEriZevi;
      if (!read || read(path.c_str()) != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, 21);
    } catch (const SInfoErrRavEriZeviTool&) {
      throw;
    } catch (...) {
      ThrowInfoErrRavEriZevi(kRavErrSrcTool, 4);
    }
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, CodeLang, 0x30);
  }
}

void TVozAzuTuningForm::SetWidthGaugePair(TTuneIndicator* a, TTuneIndicator* b, int width) {
  const auto w = tune::WidthGaugePair(int64_t(a->Maximum()) - a->Minimum(), int64_t(b->Maximum()) - b->Minimum(), width);
  a->resize(w[0], a->height());
  b->resize(w[1], b->height());
}

void TVozAzuTuningForm::SetFaceRecordStep() {
  if (RavLangBlock(CodeLang) != 1) return;
  for (const char* n : {"bitbtnSelectModelDoubleDecrement", "bitbtnSelectModelDecrement", "bitbtnSelectModelIncrement",
                        "bitbtnSelectModelDoubleIncrement"}) {
    QFont f = Ctrl(n)->font();
    f.setFamily(QStringLiteral("Symbol"));
    Ctrl(n)->setFont(f);
  }
}

// ---- Safety speed, saving, candidates -------------------------------------------------

void TVozAzuTuningForm::ChkSafetySpeed() {
  if (!env_.modeManu || env_.modeManu() == 1) return;
  if (MsgBoxRavEriZevi(RavConfText(31), kMbYesNo | kMbIconQuestion) == kIdYes && env_.setModeManu)
    env_.setModeManu(1);
}

void TVozAzuTuningForm::bitbtnSaveDataSaveClick(QObject* sender) {
  if (!Wizard || sender != Ctrl("bitbtnSaveDataSave")) return;
  Wizard->SaveClick(false);
}

void TVozAzuTuningForm::ClearListRcrdAdjsted() {
  if (Wizard) Wizard->Cands.clear();
}

}  // namespace tavi
