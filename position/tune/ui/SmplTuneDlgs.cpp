/*
 * Builds the four modal dialogs of the simple tuning on pointers to their caller's values. The
 * actuator dialog is a chain: the data kind loads a data file, the models come from that data, the
 * leads depend on the model and the postures on model and lead, so a change at one link rebuilds
 * the links after it. The load dialog takes its upper limit from the model, lead, stroke and
 * posture already set, and the distance dialog reads either two position numbers or a length.
 * Edits are filtered key by key through a field format and parsed again with the same format when
 * the dialog is confirmed.
 */
#include "position/tune/ui/SmplTuneDlgs.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

#include "common/FrmtVal.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/SelectOnClick.h"
#include "common/TextUtil.h"
#include "position/PntAsk.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

namespace {

constexpr unsigned kInfo = kMbOk | kMbIconInformation;
constexpr unsigned kWarn = kMbOk | kMbIconWarning;
constexpr int kLenTypeMax = 64;  // half-width columns of a typed model name

// The table pointer is dereferenced unchecked, so the library has to be loaded before the actuator
// or the load dialog is built. The distance and method dialogs do not use it.
const RavEriZeviFnTbl& Fn() { return *SmplTuneLib().fn; }

// The pointer is into the string's own data. With a temporary such as currentText() it lives until
// the end of the full expression, so use it inside the call and do not store it.
const char16_t* U16(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// Filters the keys of a numeric edit by its field format and re-formats it
// when left.
class CFrmtFilter final : public QObject {
 public:
  // The edit is the parent and deletes the filter with itself. The format is kept as a pointer, so
  // it must outlive the edit; a local SFrmtVal would dangle.
  CFrmtFilter(QLineEdit* e, const SFrmtVal* f, bool reformat) : QObject(e), edit_(e), f_(f), reformat_(reformat) {}
  bool eventFilter(QObject*, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        const QString t = k->text();
        // Backspace, arrows and control combinations carry no single printable character and go on
        // to the edit unchecked. That is one reason why the texts are parsed again on
        // confirmation.
        if (t.size() != 1 || !t[0].isPrint()) return false;
        // A typed character replaces the selection, so the check gets the selection's start and
        // length instead of the cursor. With "123" and "23" selected, typing 4 is checked at
        // position 1 with length 2.
        const int selStart = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
        return !ChkKeyFrmt(*f_, t[0], edit_->text(), selStart, int(edit_->selectedText().size()));
      }
      // The text is rewritten first and false is returned, so that the edit still handles its own
      // loss of focus.
      case QEvent::FocusOut:
        if (reformat_) edit_->setText(ReFrmtText(*f_, edit_->text()));
        return false;
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

 private:
  QLineEdit* edit_;
  const SFrmtVal* f_;
  bool reformat_;
};

class CListKeyFilter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* ev) override {
    if (ev->type() != QEvent::KeyPress) return false;
    // ChkKeyNavi takes a pointer, so it gets a local copy of the key; whatever it writes there
    // does not reach the event. A refused key is swallowed by returning true.
    int key = static_cast<QKeyEvent*>(ev)->key();
    return !ChkKeyNavi(&key);
  }
};

// The sample text sets the minimum width in the font the parent has now, plus 20 pixels. A longer
// value still fits in the edit, it only scrolls.
QLineEdit* NumEdit(QWidget* parent, const char* name, const QString& sample) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAlignment(Qt::AlignRight);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(sample) + 20);
  return e;
}

QLabel* Label(QWidget* parent, const char* name, int msg) {
  auto* l = new QLabel(MsgTextAbs(msg), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, int msg) {
  auto* b = new QPushButton(MsgTextAbs(msg), parent);
  b->setObjectName(QString::fromLatin1(name));
  // In a QDialog push buttons are auto-default and would take Enter pressed in an edit. With this
  // off, Enter confirms only where a dialog sets a default button itself.
  b->setAutoDefault(false);
  return b;
}

// OK and Cancel centred in a row, 10 pixels apart.
QHBoxLayout* OkCancelRow(QWidget* parent, QPushButton** ok, QPushButton** cancel) {
  *ok = Button(parent, "btnOk", 69);
  *cancel = Button(parent, "btnCancel", 70);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(*ok);
  row->addSpacing(10);
  row->addWidget(*cancel);
  row->addStretch(1);
  return row;
}

// Motion type 0 has a lead, other types a gear ratio, and both go into the same double. Returns
// the library's status, 0 for success; when the type cannot be read, *lead is left alone.
int LeadOrRatio(int model, int noLead, double* lead) {
  int32_t type = 0;
  if (const int s = Fn().GetTypeMotionRavEriZevi(model, &type)) return s;
  return type == 0 ? Fn().GetLeadFromNoAtrDatLeadRavEriZevi(noLead, lead)
                   : Fn().GetRatioGearFromNoAtrDatLeadRavEriZevi(noLead, lead);
}

}  // namespace

void InstallListKeyFilter(QComboBox* list) { list->installEventFilter(new CListKeyFilter(list)); }

// The format must outlive the edit, because only its address is kept. With reformatOnExit false
// the text stays exactly as typed until the dialog parses it.
void InstallFrmtFilter(QLineEdit* edit, const SFrmtVal* f, bool reformatOnExit) {
  edit->installEventFilter(new CFrmtFilter(edit, f, reformatOnExit));
  SelectAllOnEnteringClick(edit);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
}

// ---- Actuator -------------------------------------------------------------------------------------

TSetActuator_SmplTuneForm::TSetActuator_SmplTuneForm(QWidget* owner, int variant, int kind, SDatActuator* setting,
                                                     IPntAsk& ask)
    : QDialog(owner), variant_(variant), kind_(kind), setting_(setting), ask_(ask) {
  setObjectName(QStringLiteral("SetActuator_SmplTuneForm"));
  setWindowTitle(MsgTextAbs(1165));
  cmbTypeDat = new QComboBox(this);
  cmbTypeDat->setObjectName(QStringLiteral("cmbTypeDat"));
  cmbTypeActuator = new QComboBox(this);
  cmbTypeActuator->setObjectName(QStringLiteral("cmbTypeActuator"));
  cmbTypeActuator->setEditable(true);
  // A typed name must not become a list entry: the list holds just the names of the loaded data.
  cmbTypeActuator->setInsertPolicy(QComboBox::NoInsert);
  cmbLead = new QComboBox(this);
  cmbLead->setObjectName(QStringLiteral("cmbLead"));
  edtStroke = NumEdit(this, "edtStroke", QStringLiteral("012345"));
  InstallFrmtFilter(edtStroke, &FrmtStroke(), false);
  cmbDir = new QComboBox(this);
  cmbDir->setObjectName(QStringLiteral("cmbDir"));
  lblLead = Label(this, "lblLead", 1146);
  lblStroke = Label(this, "lblStroke", 1148);
  btnSet = Button(this, "btnSet", 1155);
  auto* btnCancel = Button(this, "btnCancel", 1154);

  int32_t len = Fn().GetMaxLenStrTypeActuatorRavEriZevi();
  const QFontMetrics fm = fontMetrics();
  // Room for the longest model name, but for no fewer than 20 digits: a length of 12 gives 20
  // zeros, 35 gives 35. A negative length means the library gave none and 30 digits are used.
  const QString sample = len < 0 ? QStringLiteral("012345678901234567890123456789")
                                 : QString(std::max(len, int32_t(20)), QLatin1Char('0'));
  cmbTypeActuator->setMinimumWidth(fm.horizontalAdvance(sample) + 30);
  // The model box is left out since it is editable and needs its letters and digits.
  for (QComboBox* list : {cmbTypeDat, cmbLead, cmbDir}) InstallListKeyFilter(list);
  cmbLead->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("012345")) + 30);
  cmbDir->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("01234567")) + 30);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  const std::pair<QLabel*, QWidget*> cols[] = {
      {Label(this, "lblTypeDat", 1215), cmbTypeDat}, {Label(this, "lblTypeActuator", 1145), cmbTypeActuator},
      {lblLead, cmbLead}, {lblStroke, edtStroke}, {Label(this, "lblDir", 1150), cmbDir}};
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(cols[i].first, 0, i);
    grid->addWidget(cols[i].second, 1, i);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnSet);
  buttons->addWidget(btnCancel);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->addLayout(grid);
  top->addSpacing(10);
  top->addLayout(buttons);

  cmbTypeDat->addItem(MsgTextAbs(1216));
  QString custom;
  // The second data kind is offered only when its file exists. With at most these two entries, the
  // rest of the class tells custom data by comparing the entry's text with message 1216.
  if (NameFileAtrDatActuator(kind_, variant_, 1, &custom) == 0 && QFileInfo(custom).isFile())
    cmbTypeDat->addItem(MsgTextAbs(1217));
  // Thrown from the constructor, so the caller gets no dialog and has to catch an int. The widgets
  // made so far are children and go with the QDialog base.
  if (BuildModels() != 0) throw -1;
  LoadCurrent();

  // The signals are connected after the first fill, so that fill runs no handler. Later refills of
  // the model box from code rely on building_ instead.
  connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // activated fires only for a choice by the user, so setCurrentIndex in SelectDataKind does not
  // call back here. The model box needs currentTextChanged to follow typing, and that also fires
  // for changes made by code.
  connect(cmbTypeDat, &QComboBox::activated, this, [this](int i) { SelectDataKind(i); });
  connect(cmbTypeActuator, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (building_) return;
    // Upper case, no wider than its columns.
    QString up = t.toUpper();
    while (WidthTextHalf(up) > kLenTypeMax) up.chop(1);
    // setEditText raises this signal again with the corrected text, and that nested call selects
    // the model. Typing "ab" gives "AB" here, then a second pass with "AB" that reaches
    // SelectModel; without the return the model would be selected twice.
    if (up != t) {
      cmbTypeActuator->setEditText(up);
      return;
    }
    SelectModel(up);
  });
  // The lead is an input of the maximum load that decides which postures exist, so a new lead
  // rebuilds the postures.
  connect(cmbLead, &QComboBox::activated, this, [this] { Warn1962(BuildPostures()); });
}

void TSetActuator_SmplTuneForm::Warn1962(int rc) {
  if (rc != 0) ask_.Box(MsgTextAbs(1962), kWarn);
}

// Falls back to the first data kind and the first model when the current setting cannot be shown.
// building_ keeps the index change from running SelectModel, and the two dependent lists are then
// built once by hand, without a message if that fails.
void TSetActuator_SmplTuneForm::ResetFields() {
  building_ = true;
  cmbTypeDat->setCurrentIndex(0);
  cmbTypeActuator->setCurrentIndex(0);
  cmbLead->clear();
  edtStroke->clear();
  cmbDir->clear();
  building_ = false;
  // The lists of the model shown, as when it is picked.
  if (BuildLeads() == 0) BuildPostures();
}

// Refills the model list from the data file loaded last, so LoadFileAtrDatActuator has to come
// before it when the kind changes. Lead, stroke and posture are cleared too because they belong to
// the old model. Returns 0, also for an empty list, or -1.
int TSetActuator_SmplTuneForm::BuildModels() {
  building_ = true;
  cmbTypeActuator->clear();
  cmbLead->clear();
  edtStroke->clear();
  cmbDir->clear();
  const int32_t n = Fn().GetQntAtrDatActuatorRavEriZevi();
  const int32_t size = Fn().GetSizBuffStrTypeActuatorRavEriZevi();
  // Both numbers come from the library and are checked before they size a buffer and a loop. Each
  // way out has to reset building_, or the model box would stop reacting to the user.
  if (n < 0 || size <= 0 || size > 4096) {
    building_ = false;
    return -1;
  }
  // One unit more than the library is told about, so a name that fills the whole size is still
  // followed by a zero, where fromUtf16 stops.
  std::vector<char16_t> buf(size_t(size) + 1, u'\0');
  for (int32_t i = 0; i < n; ++i) {
    if (Fn().GetStrTypeActuatorRavEriZevi(i, buf.data(), size) != 0) {
      building_ = false;
      return -1;
    }
    const QString name = QString::fromUtf16(buf.data());
    // A name carried by several records is listed once. The list index is therefore no record
    // number, and the other methods look the model up by its name.
    if (cmbTypeActuator->findText(name, Qt::MatchExactly) < 0) cmbTypeActuator->addItem(name);
  }
  cmbTypeActuator->setCurrentIndex(0);
  building_ = false;
  return 0;
}

// Fills the leads, or gear ratios, of the model whose name stands in the model box, and sets the
// two captions to match. Returns the first library status that is not 0; the entries added before
// it stay in the list.
int TSetActuator_SmplTuneForm::BuildLeads() {
  cmbLead->clear();
  int32_t model = -1;
  if (const int s = Fn().GetNoAtrDatActuatorRavEriZevi(U16(cmbTypeActuator->currentText()), &model)) return s;
  int32_t type = 0;
  // An unreadable type counts as 0, so the captions and the look-up below fall back to leads.
  if (Fn().GetTypeMotionRavEriZevi(model, &type) != 0) type = 0;
  lblLead->setText(MsgTextAbs(type == 1 ? 1147 : 1146));
  lblStroke->setText(MsgTextAbs(type == 1 ? 1149 : 1148));
  // Only the low 16 bits count, as the setting keeps the model in 16 bits: -1 and 65535 both give
  // -1 here. Such a model is no error, it just has no leads.
  if (int16_t(model) < 0) return 0;
  const int32_t n = Fn().GetQntDatAryNoAtrDatLeadStrokeRavEriZevi();
  for (int32_t i = 0; i < n; ++i) {
    int32_t v = 0;
    const int s = type == 0 ? Fn().GetLeadSptedRavEriZevi(model, i, &v) : Fn().GetRatioGearSptedRavEriZevi(model, i, &v);
    if (s != 0) return s;
    // Empty slots are skipped, so the list index is not the slot number. btnSetClick finds the
    // lead number again from the value.
    if (v <= 0) continue;
    QString text, cut;
    CnvValToTextFrmt(v, FrmtLead(), &text);
    CutZeroDecimal(text, &cut);
    cmbLead->addItem(cut);
  }
  cmbLead->setCurrentIndex(0);
  return 0;
}

// Offers the postures in which the model can carry a load with the chosen lead. An empty model or
// lead text ends the call with 0 before the list is touched; otherwise the list is rebuilt from
// nothing.
int TSetActuator_SmplTuneForm::BuildPostures() {
  if (cmbTypeActuator->currentText().isEmpty() || cmbLead->currentText().isEmpty()) return 0;
  cmbDir->clear();
  int32_t leadVal = 0, model = -1, strokeMin = 0;
  // The text is read back in thousandths, the unit the list was written from, and handed to the
  // library as a plain number: 12000 becomes 12.0.
  if (CnvTextToValFrmt(cmbLead->currentText(), FrmtLead(), &leadVal) != 0) return -1;
  if (const int s = Fn().GetNoAtrDatActuatorRavEriZevi(U16(cmbTypeActuator->currentText()), &model)) return s;
  // The shortest stroke the model has stands for any stroke here.
  if (const int s = Fn().GetMinStrokeRavEriZevi(model, &strokeMin)) return s;
  for (int posture = 0; posture < 2; ++posture) {
    // Starts at -1 so that a call which reports success without giving a load does not add the
    // posture. A maximum load of 0 still counts as possible.
    int32_t maxLoad = -1;
    if (Fn().GetMaxMassCrrierRavEriZevi(model, leadVal / 1000.0, strokeMin, posture, &maxLoad) == 0 && maxLoad >= 0)
      cmbDir->addItem(MsgTextAbs(posture == 0 ? 1152 : 1153));
  }
  cmbDir->setCurrentIndex(0);
  return 0;
}

// Shows the caller's setting. The data file named by its custom flag is loaded first, because the
// texts are looked up by model and lead number. If the file, the look-up or the type text fails,
// the dialog starts from the first entries instead.
void TSetActuator_SmplTuneForm::LoadCurrent() {
  const ActWords w = ActToWords(*setting_);
  SActTexts t;
  if (LoadFileAtrDatActuator(kind_, variant_, (setting_->Flags & kActFlagCustom) ? 1 : 0) != 0 ||
      GetTextActuatorSet(w[0], w[1], &t) != 0 || t.Type.isEmpty()) {
    ResetFields();
    return;
  }
  // Under building_ the new model text does not run SelectModel, which would build the lists once
  // more and might show a warning while the dialog is still opening.
  building_ = true;
  const int kindIdx = cmbTypeDat->findText(t.Product);
  cmbTypeDat->setCurrentIndex(kindIdx < 0 ? 0 : kindIdx);
  cmbTypeActuator->setCurrentIndex(cmbTypeActuator->findText(t.Type));
  building_ = false;
  // The order matters: the leads need the model text, the postures need the lead text, and an
  // entry can be selected only once its list is filled. A text not found gives index -1, an empty
  // choice that btnSetClick refuses.
  BuildLeads();
  cmbLead->setCurrentIndex(cmbLead->findText(t.Lead));
  edtStroke->setText(t.Stroke);
  BuildPostures();
  cmbDir->setCurrentIndex(cmbDir->findText(t.Posture));
}

// Loads the data file of the chosen kind and rebuilds everything below it, since models, leads and
// postures all come from that file. The index is set here too so that a direct call works like a
// choice in the list.
void TSetActuator_SmplTuneForm::SelectDataKind(int index) {
  cmbTypeDat->setCurrentIndex(index);
  LoadFileAtrDatActuator(kind_, variant_, cmbTypeDat->currentText() != MsgTextAbs(1216) ? 1 : 0);
  if (BuildModels() != 0) {
    Warn1962(-1);
    return;
  }
  int rc = BuildLeads();
  if (rc == 0) rc = BuildPostures();
  Warn1962(rc);
}

void TSetActuator_SmplTuneForm::SelectModel(const QString& name) {
  // From the signal handler the text already matches. For a direct call it is set under building_,
  // so that the handler does not run this method a second time.
  if (cmbTypeActuator->currentText() != name) {
    building_ = true;
    cmbTypeActuator->setEditText(name);
    building_ = false;
  }
  int rc = BuildLeads();
  if (rc == 0) rc = BuildPostures();
  Warn1962(rc);
}

// Entry errors return with the dialog still open, so the user can correct them. Failed look-ups of
// the lead or the stroke limits close it through reject(). The setting is written at the very end,
// after the last question, so each earlier way out leaves it unchanged.
void TSetActuator_SmplTuneForm::btnSetClick() {
  if (cmbTypeDat->currentText().isEmpty() || cmbTypeActuator->currentText().isEmpty() ||
      cmbLead->currentText().isEmpty() || edtStroke->text().isEmpty() || cmbDir->currentText().isEmpty()) {
    ask_.Box(MsgTextAbs(1964), kInfo);
    return;
  }
  const bool custom = cmbTypeDat->currentText() != MsgTextAbs(1216);
  int32_t model = -1;
  if (Fn().GetNoAtrDatActuatorRavEriZevi(U16(cmbTypeActuator->currentText()), &model) != 0) {
    ask_.Box(MsgTextAbs(1986), kInfo);
    return;
  }
  int32_t leadVal = 0, noLead = -1;
  // The lead goes back to its number in the library's data, which is what the setting stores. The
  // value is divided as in BuildPostures, so both ask for the same lead.
  if (CnvTextToValFrmt(cmbLead->currentText(), FrmtLead(), &leadVal) != 0 ||
      Fn().GetNoAtrDatLeadRavEriZevi(model, leadVal / 1000.0, &noLead) != 0) {
    ask_.Box(MsgTextAbs(1957), kWarn);
    reject();
    return;
  }
  int32_t stroke = 0;
  if (CnvTextToValFrmt(edtStroke->text(), FrmtStroke(), &stroke) != 0) {
    ask_.Box(MsgTextAbs(1967), kInfo);
    return;
  }
  int32_t hi = 0, lo = 0;
  if (Fn().GetMaxStrokeRavEriZevi(model, &hi) != 0 || Fn().GetMinStrokeRavEriZevi(model, &lo) != 0) {
    ask_.Box(MsgTextAbs(1957), kWarn);
    reject();
    return;
  }
  // The limits themselves are allowed: with 50 to 800, both 50 and 800 pass and 801 is refused.
  if (stroke < lo || stroke > hi) {
    ask_.Box(MsgTextAbs(1963), kInfo);
    return;
  }
  const bool vertical = cmbDir->currentText() != MsgTextAbs(1152);
  // The question comes only when model, lead, posture or data kind differ from the setting. The
  // stroke is not part of the comparison, so changing it alone asks nothing. Any answer but Yes
  // keeps the dialog open.
  const ActWords w = ActToWords(*setting_);
  if (IsActuatorSetChanged(w[0], w[1], model, noLead, vertical, custom) &&
      ask_.Box(MsgTextAbs(1985), kMbYesNo | kMbIconQuestion) != kIdYes)
    return;
  setting_->Stroke = int16_t(stroke);
  // Only the posture and data kind bits are replaced. The other bits, among them those of the four
  // loads, pass through unchanged.
  setting_->Flags = uint8_t((setting_->Flags & ~(kActFlagVertical | kActFlagCustom)) | (vertical ? kActFlagVertical : 0) |
                            (custom ? kActFlagCustom : 0));
  setting_->NoModel = uint16_t(model);
  setting_->NoLead = uint16_t(noLead);
  accept();
}

// ---- Loads ---------------------------------------------------------------------------------------

TSetLoadCrrier_SmplTuneForm::TSetLoadCrrier_SmplTuneForm(QWidget* owner, SDatActuator* setting, IPntAsk& ask)
    : QDialog(owner), setting_(setting), ask_(ask) {
  setObjectName(QStringLiteral("SetLoadCrrier_SmplTuneForm"));
  setWindowTitle(MsgTextAbs(1166));
  int32_t type = 0;
  // The type and the load limit are needed before any edit can be built, because they choose the
  // load format and the highest value accepted. The exception leaves the caller's setting
  // untouched.
  if (Fn().GetTypeMotionRavEriZevi(setting->NoModel, &type) != 0) throw -1;
  rotary_ = type == 1;
  double lead = 0;
  if (LeadOrRatio(setting->NoModel, setting->NoLead, &lead) != 0 ||
      Fn().GetMaxMassCrrierRavEriZevi(setting->NoModel, lead, setting->Stroke,
                                      (setting->Flags & kActFlagVertical) ? 1 : 0, &maxLoad_) != 0)
    throw -1;
  auto* info = Label(this, "lblInfo", 1161);
  gpbSettingLoadCrrier = new QGroupBox(MsgTextAbs(rotary_ ? 1163 : 1162), this);
  gpbSettingLoadCrrier->setObjectName(QStringLiteral("gpbSettingLoadCrrier"));
  auto* rows = new QGridLayout(gpbSettingLoadCrrier);
  rows->setVerticalSpacing(15);
  for (int i = 0; i < 4; ++i) {
    auto* l = new QLabel(FormatMsg(MsgTextAbs(1164), {i}), gpbSettingLoadCrrier);
    l->setObjectName(QStringLiteral("lblNoLoadCrrier_%1").arg(i));
    QLineEdit* e = NumEdit(gpbSettingLoadCrrier, "", QStringLiteral("01234567"));
    e->setObjectName(QStringLiteral("edtLoadCrrier_%1").arg(i));
    // These edits, unlike those of the other dialogs, are re-formatted when left.
    InstallFrmtFilter(e, &FrmtLoad(rotary_), true);
    // Loads the tuning window set show in blue.
    if (setting->Flags & (1u << i)) {
      // A label draws its text with WindowText and an edit with Text, so both roles are set on
      // both widgets.
      for (QWidget* w : {static_cast<QWidget*>(l), static_cast<QWidget*>(e)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        p.setColor(QPalette::Text, Qt::blue);
        w->setPalette(p);
      }
    }
    QString text;
    // A negative load means not set and is shown as the maximum. With a load of -1 and a maximum
    // of 5000 the edit shows 5000, and OK then stores 5000 as a real load.
    CnvValToTextFrmt(setting->Load[size_t(i)] < 0 ? maxLoad_ : setting->Load[size_t(i)], FrmtLoad(rotary_), &text);
    e->setText(text);
    rows->addWidget(l, i, 0);
    rows->addWidget(e, i, 1);
    edtLoadCrrier[size_t(i)] = e;
  }
  QPushButton *ok = nullptr, *cancel = nullptr;
  QHBoxLayout* buttons = OkCancelRow(this, &ok, &cancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(info);
  top->addSpacing(10);
  top->addWidget(gpbSettingLoadCrrier);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetLoadCrrier_SmplTuneForm::btnOkClick() {
  // The values are collected here first; the loop returns at the first bad edit, with the focus on
  // it.
  std::array<int32_t, 4> loads{};
  for (int i = 0; i < 4; ++i) {
    QLineEdit* e = edtLoadCrrier[size_t(i)];
    int msg = 0;
    int32_t v = 0;
    // The order of the tests picks the message: empty, then unreadable or negative, then above the
    // maximum. A load equal to the maximum passes.
    if (e->text().isEmpty())
      msg = 1964;
    else if (CnvTextToValFrmt(e->text(), FrmtLoad(rotary_), &v) != 0 || v < 0)
      msg = 1966;
    else if (v > maxLoad_)
      msg = 1965;
    if (msg) {
      ask_.Box(MsgTextAbs(msg), kInfo);
      e->setFocus();
      e->selectAll();
      return;
    }
    loads[size_t(i)] = v;
  }
  // All four or none: a refused edit keeps every load as it was.
  setting_->Load = loads;
  accept();
}

// ---- Distance -------------------------------------------------------------------------------------

namespace {
// Entries 0 and 1 are for the start and end numbers. Entry 2 reads a distance in 0.01 mm and entry
// 3 in 0.001 mm; the table's position decimals choose between them. The table is static, so the
// filters may keep pointers into it.
const SFrmtVal kFrmtRng[] = {
    {0, 999, 3, 0, kFrmtDec, 0}, {0, 999, 3, 0, kFrmtDec, 0}, {0, 999999, 4, 2, kFrmtDec, 0},
    {0, 9999999, 4, 3, kFrmtDec, 0}};
}

// The end pointer comes before the start pointer, while ICTOptimzUi::SetRng has start first. Both
// have the same type, so a swap compiles without a word.
TSetRng_SmplTuneForm::TSetRng_SmplTuneForm(QWidget* owner, int decimals, int16_t* kind, int32_t* distance,
                                           int16_t* end, int16_t* start, IPntAsk& ask)
    : QDialog(owner), decimals_(decimals), kind_(kind), distance_(distance), end_(end), start_(start), ask_(ask) {
  setObjectName(QStringLiteral("SetRng_SmplTuneForm"));
  setWindowTitle(MsgTextAbs(1170));
  rdbSlct2Position = new QRadioButton(MsgTextAbs(1172), this);
  rdbSlct2Position->setObjectName(QStringLiteral("rdbSlct2Position"));
  rdbAssignDistnc = new QRadioButton(MsgTextAbs(1175), this);
  rdbAssignDistnc->setObjectName(QStringLiteral("rdbAssignDistnc"));
  edtNoPos_Start = NumEdit(this, "edtNoPos_Start", QStringLiteral("012345"));
  edtNoPos_End = NumEdit(this, "edtNoPos_End", QStringLiteral("012345"));
  edtDistnc = NumEdit(this, "edtDistnc", QStringLiteral("01234567"));
  const SFrmtVal& fd = kFrmtRng[decimals == 3 ? 3 : 2];
  InstallFrmtFilter(edtNoPos_Start, &kFrmtRng[0], false);
  InstallFrmtFilter(edtNoPos_End, &kFrmtRng[1], false);
  InstallFrmtFilter(edtDistnc, &fd, false);
  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "lblInfo", 1171), 0, 0, 1, 3);
  grid->addWidget(rdbSlct2Position, 1, 0, 1, 3);
  grid->addWidget(Label(this, "lblNoPos_Start", 1173), 2, 1);
  grid->addWidget(edtNoPos_Start, 2, 2);
  grid->addWidget(Label(this, "lblNoPos_End", 1174), 3, 1);
  grid->addWidget(edtNoPos_End, 3, 2);
  grid->addWidget(rdbAssignDistnc, 4, 0, 1, 3);
  grid->addWidget(Label(this, "lblDistnc", 1176), 5, 1);
  grid->addWidget(edtDistnc, 5, 2);
  grid->setColumnMinimumWidth(0, 30);
  QPushButton *ok = nullptr, *cancel = nullptr;
  QHBoxLayout* buttons = OkCancelRow(this, &ok, &cancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addSpacing(10);
  top->addLayout(buttons);
  // A negative value means none and leaves the edit empty.
  auto show = [](QLineEdit* e, int32_t v, const SFrmtVal& f) {
    QString t;
    if (v >= 0 && CnvValToTextFrmt(v, f, &t) == 0) e->setText(t);
  };
  show(edtNoPos_Start, *start, kFrmtRng[0]);
  show(edtNoPos_End, *end, kFrmtRng[1]);
  show(edtDistnc, *distance, fd);
  connect(rdbSlct2Position, &QRadioButton::clicked, this, [this] { SetKind(0); });
  connect(rdbAssignDistnc, &QRadioButton::clicked, this, [this] { SetKind(1); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because it enables edits and sets the focus, so they must exist. A kind other than
  // 1 is taken as 0.
  SetKind(*kind == 1 ? 1 : 0);
}

// Keeps the buttons, the enabled edits and the kind word in step; btnOkClick reads the word, not
// the buttons. setChecked does not raise clicked, so there is no recursion.
void TSetRng_SmplTuneForm::SetKind(int kind) {
  (kind == 0 ? rdbSlct2Position : rdbAssignDistnc)->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(edtNoPos_Start), static_cast<QWidget*>(edtNoPos_End)})
    w->setEnabled(kind == 0);
  edtDistnc->setEnabled(kind == 1);
  QLineEdit* focus = kind == 0 ? edtNoPos_Start : edtDistnc;
  focus->setFocus();
  focus->selectAll();
  *kind_ = int16_t(kind);
}

void TSetRng_SmplTuneForm::btnOkClick() {
  int32_t a = 0, b = 0, d = 0;
  bool ok = true;
  // Only the side in use is parsed. Position numbers must fit int16_t, hence 32767.
  if (*kind_ == 0) {
    ok = CnvTextToValFrmt(edtNoPos_Start->text(), kFrmtRng[0], &a) == 0 &&
         CnvTextToValFrmt(edtNoPos_End->text(), kFrmtRng[1], &b) == 0 && a >= 0 && b >= 0 && a <= 32767 && b <= 32767;
  } else {
    // The distance may be multiplied by 10 below, so it is held to 214748364, whose tenfold,
    // 2147483640, still fits int32_t.
    ok = CnvTextToValFrmt(edtDistnc->text(), kFrmtRng[decimals_ == 3 ? 3 : 2], &d) == 0 && d >= 0 &&
         d <= 2147483647 / 10;
  }
  // Unlike in the load dialog, a bad entry closes the dialog, and the caller sees the same result
  // as for Cancel.
  if (!ok) {
    ask_.Box(MsgTextAbs(1970), kWarn);
    reject();
    return;
  }
  // A start or a distance of -1 marks the way that was not used. Distances leave in 0.001 mm:
  // 12.34 typed with two decimals is read as 1234 and stored as 12340.
  if (*kind_ == 0) {
    *start_ = int16_t(a);
    *end_ = int16_t(b);
    *distance_ = -1;
  } else {
    *start_ = -1;
    *distance_ = decimals_ == 3 ? d : d * 10;
  }
  accept();
}

// ---- Method --------------------------------------------------------------------------------------

TSlctMethod_CTOptimzForm::TSlctMethod_CTOptimzForm(QWidget* owner, int16_t* method)
    : QDialog(owner), method_(method) {
  setObjectName(QStringLiteral("SlctMethod_CTOptimzForm"));
  setWindowTitle(MsgTextAbs(1193));
  rdbSetAccFromVel = new QRadioButton(MsgTextAbs(1195), this);
  rdbSetAccFromVel->setObjectName(QStringLiteral("rdbSetAccFromVel"));
  rdbSetAccVelFromDistance = new QRadioButton(MsgTextAbs(1196), this);
  rdbSetAccVelFromDistance->setObjectName(QStringLiteral("rdbSetAccVelFromDistance"));
  (*method != 0 ? rdbSetAccVelFromDistance : rdbSetAccFromVel)->setChecked(true);
  auto* ok = Button(this, "btnOK", 69);
  auto* cancel = Button(this, "btnCancel", 70);
  // Button() switched auto-default off, so OK has to be made the default for Enter to confirm.
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Label(this, "lblNotice", 1194));
  top->addWidget(rdbSetAccFromVel);
  top->addWidget(rdbSetAccVelFromDistance);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The caller's word becomes 0 or 1 here and nowhere else, so Cancel keeps the previous method.
void TSlctMethod_CTOptimzForm::btnOKClick() {
  *method_ = rdbSetAccFromVel->isChecked() ? 0 : 1;
  accept();
}

}  // namespace tavi
