/*
 * Runs the pages of the tuning wizard: it wires the form's controls, fills the model and record
 * choices, and carries one adjustment record from page to page. Next runs the step for the page
 * being left; when that step passes, it hides the panel, sets NoPage and lets EnterPage prepare
 * the new page. The steps hand on their results in members such as DatRcrdAdjsted, Lead,
 * TypeMotion, InrtiaTotal and Tuned, so a later page relies on the earlier ones having run.
 * Library queries name no file, so the matching attribute or record file has to be read before
 * them. Failures travel as thrown tool codes.
 */
#include "tuning/wizard/ui/TuneWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTemporaryFile>

#include <new>

#include "common/MsgBoxFlags.h"
#include "common/SelectOnClick.h"
#include "tunelib/RavDataFolder.h"
#include "tunelib/RcrdFile.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/wizard/WizardEdit.h"
#include "tuning/wizard/WizardNav.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/xfer/GainXfer.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {

namespace {

using wiz::EBrowse;

// Characters a library name may take. The buffers are one longer, so the last place can be set to
// 0 whatever the library wrote.
constexpr int kLenNameBuf = 255;
// KindOf and DirChange recognise a choice by comparing the combo's text with these captions, so
// the entries must carry exactly the caption text.
constexpr int kCapStandard = 99, kCapCustom = 100, kCapHorizontal = 110;
constexpr unsigned kColorGrey = 0x808080;
constexpr int kRcrdNotRead = -1;  // ReadFileRcrdAdjsted: the file could not be read

// Being noreturn, it lets KindOf end on this call without a return value after it.
[[noreturn]] void ToolErr(int32_t code) { ThrowInfoErrRavEriZevi(kRavErrSrcTool, code); }
// The page stays without a message (the user declined, or the step has
// shown its own).
struct SStay {};
// Turns the status code of a step into the exception that Guard and Next show; 0 passes through.
void Raise(int32_t code) {
  if (code != 0) ToolErr(code);
}

const RavEriZeviFnTbl& Fn() { return RavFns(); }

// A null entry in the function table gives -1. Callers that test for 0 then see a failure, and
// loops that run up to a count do not run at all.
template <class F, class... A>
int32_t Call(F f, A... a) {
  return f ? int32_t(f(a...)) : -1;
}

// The record-side notice when stored records name models the data lack.
QString TextRcrdLeftOut() {
  if (RavLangBlock(RavLang()) == 0)
    return QStringLiteral(
        "使用中のｱｸﾁｭｴｰﾀ属性ﾃﾞｰﾀﾌｧｲﾙでは表示できない調整記録ﾃﾞｰﾀが存在します。\n表示可能な調整記録ﾃﾞｰﾀのみ表示します。");
  return QStringLiteral(
      "Some adjustment records cannot be shown with the actuator attribute data in use.\nOnly the records that can "
      "be shown are listed.");
}

// Texts of the record display's method panels.
constexpr int kCapRule[4] = {101, 102, 103, 104};
// DspGainBeforeAfter names the manual contents with these captions too, so a change here shows in
// both panels.
constexpr int kCapDir[4] = {106, 107, 108, 109};
// Indexed by CodeMethod 0..6. NextModel searches the base-gain combo for the caption, so each
// entry has to be one that FillBaseGain can add.
constexpr int kCapBaseGain[7] = {17, 105, 224, 220, 221, 222, 223};
// The base-gain list after the gains before tuning.
constexpr int kCapBaseGainItems[5] = {224, 220, 221, 222, 223};
// Lead (0) and stroke (1) captions of a linear (0) and a rotary (1) actuator.
constexpr int kCapLeadStroke[2][2] = {{2, 191}, {3, 192}};
// The record display names the base gain of CodeMethod 0..6 shortly: the
// rated base band by the part of caption 224 in parentheses ("基準ｹﾞｲﾝ"),
// the simple-tuning gains by their rule's caption.
constexpr int kCapBaseGainShort[7] = {17, 105, 224, 101, 102, 103, 104};

// The caller has to keep codeMethod within 0..6, as it indexes the table unchecked.
QString BaseGainShort(int codeMethod) {
  const QString t = RavCaption(kCapBaseGainShort[codeMethod]);
  // The last pair of parentheses counts. In "X (abc)" open is 2 and close is 6, so mid(3, 3) gives
  // "abc"; a caption without such a pair is returned whole.
  const qsizetype open = t.lastIndexOf(u'('), close = t.lastIndexOf(u')');
  return open >= 0 && close > open ? t.mid(open + 1, close - open - 1).trimmed() : t;
}

// Endings of the six gain labels. The texts given to SetGains have to follow this order, as the
// index alone ties a value to its label.
const char* const kGainSfx[6] = {"PG", "FSG", "PrptnlLoopVel", "IntgrlLoopVel", "TimeFiltrTrq", "NoBandCntrlCrrnt"};

QString Num(int64_t v) { return QString::number(v); }

// A value with d decimals (units of 10^-d).
QString Fixed(int64_t v, int d) {
  QString t;
  SFrmtVal f{0, 0x7fffffff, 10, uint8_t(d), kFrmtDec, 0};
  // The lower limit follows a negative value down, so that the value lies inside the format's own
  // range; otherwise the limit is 0.
  f.Min = v < 0 ? int32_t(v) : 0;
  if (CnvValToTextFrmt(int32_t(v), f, &t) != 0) return {};
  return t;
}

void SetGroupColor(QWidget* g, bool on) {
  QPalette p = g->palette();
  // The normal colour is taken from the parent's palette, so g needs a parent and switching on
  // again brings back the surrounding colour.
  p.setColor(QPalette::WindowText, on ? g->parentWidget()->palette().color(QPalette::WindowText) : QColor(kColorGrey));
  g->setPalette(p);
}

}  // namespace

template <class T>
T* TTuneWizard::C(const char* name) const {
  // Controls are found by object name at run time. A name that does not exist, or belongs to
  // another widget type, ends in tool error 17 instead of a null pointer.
  T* w = form_->Ctrl<T>(QString::fromLatin1(name));
  if (!w) ToolErr(17);
  return w;
}

// Reads edits, combos and labels alike, so callers need not know which one a name stands for.
// Another widget type gives an empty text.
QString TTuneWizard::Text(const char* name) const {
  QWidget* w = C(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

bool TTuneWizard::Checked(const char* name) const {
  auto* b = C<QAbstractButton>(name);
  return b->isChecked();
}

// Sets edits and labels. A combo passed here keeps its entry; combos are set by index instead.
void TTuneWizard::SetText(const char* name, const QString& t) {
  QWidget* w = C(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
}

// A negative axis number means there is no controller axis: the gain writes, the S-motion check
// and the choice of a gain set are then passed over.
bool TTuneWizard::Online() const { return form_->NoAxis >= 0; }

void TTuneWizard::ShowErr(int code) {
  DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, code), form_->CodeLang, 0x30);
}

// Wraps the body of a slot so that its exceptions do not run on into Qt's event handling. Tool
// errors show their own code and lack of memory shows 23. Nothing is rolled back: what body
// changed before it threw stays changed.
void TTuneWizard::Guard(int catchAll, const std::function<void()>& body) {
  try {
    body();
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, form_->CodeLang, 0x30);
  } catch (const std::bad_alloc&) {
    ShowErr(23);
  } catch (...) {
    // With catchAll 0, exceptions of other types end here without a message.
    if (catchAll) ShowErr(catchAll);
  }
}

TTuneWizard::TTuneWizard(TVozAzuTuningForm* form, const SVozAzuTuningEnv& env)
    : QObject(form), form_(form), axes_(env.axes), programFolder_(env.programFolder), dataFolder_(env.dataFolder) {
  Call(Fn().GetDatRcrdAdjstedIntlizedRavEriZevi, &DatRcrdAdjsted);
  // The copy keeps the state from before the user picks other gains. EnterPage and NoGainChange go
  // back to it.
  DatRcrdAdjstedOrg = DatRcrdAdjsted;
  // The controller calls go through replaceable members. They read NoAxis when they are called, so
  // a later change of the axis is followed.
  QntGainSet = [this] { return xfer::GetQntGainSetAxis(form_->NoAxis); };
  OfferRestart = [this] { return xfer::OfferRestartCntlr(form_->NoAxis); };
  WrtParaList = [this](const wiz::SParaList& l, uint8_t* pend) {
    return xfer::WrtParaListRavEriZevi(int(l.Addr.size()), form_->NoAxis, l.Addr.data(), l.Val.data(), pend);
  };
  ValSMotionNow = [this] {
    // Without axes_ the five values stay 0.
    wiz::SValSMotion v{};
    if (axes_) xfer::GetValSMotionAll(*axes_, form_->NoAxis, v.data());
    return v;
  };
  const auto click = [this](const char* name, auto fn) {
    // clicked comes from a user's click and not from setChecked, so code that checks one of the
    // side radios has to call SideClick itself.
    connect(C<QAbstractButton>(name), &QAbstractButton::clicked, this, fn);
  };
  click("spdbtnNext", [this] { Next(); });
  click("spdbtnBack", [this] { Back(); });
  click("bitbtnSaveDataOverWrt", [this] { SaveClick(true); });
  click("rdbSelectModelNewTuningModel", [this] { Guard(5, [this] { SideClick(); }); });
  click("rdbSelectModelLogTuningModel", [this] { Guard(5, [this] { SideClick(); }); });
  const std::pair<const char*, EBrowse> browse[4] = {{"bitbtnSelectModelDecrement", EBrowse::Prev},
                                                     {"bitbtnSelectModelIncrement", EBrowse::Next},
                                                     {"bitbtnSelectModelDoubleDecrement", EBrowse::First},
                                                     {"bitbtnSelectModelDoubleIncrement", EBrowse::Last}};
  // The operation is captured by value, because the loop variable is gone by the time the button
  // is clicked.
  for (const auto& [name, op] : browse) click(name, [this, op = op] { SelectRcrd(op); });
  for (int side : {0, 1}) {
    const char* kind = side ? "cmbSelectModelLogKindData" : "cmbSelectModelNewKindData";
    const char* model = side ? "cmbSelectModelLogKindModel" : "cmbSelectModelNewKindModel";
    const char* dir = side ? "cmbSelectModelLogKindModelTypeDirInstll" : "cmbSelectModelNewKindModelTypeDirInstll";
    // activated is emitted for a user's choice and not when code fills a combo or sets its index.
    // Filling the lists therefore starts no handler, and code that needs ModelChange or DirChange
    // calls it directly.
    connect(C<QComboBox>(kind), &QComboBox::activated, this, [this, side] { Guard(15, [=, this] { KindChange(side); }); });
    connect(C<QComboBox>(model), &QComboBox::activated, this, [this, side] { Guard(16, [=, this] { ModelChange(side); }); });
    connect(C<QComboBox>(dir), &QComboBox::activated, this, [this, side] { DirChange(side); });
  }
  // Only the record side reacts to its lead, since it narrows the list there. The new side's lead
  // is simply read when NextModel runs.
  connect(C<QComboBox>("cmbSelectModelLogKindModelLead"), &QComboBox::activated, this,
          [this] { FilterRcrdAdjsted(); });
  auto* stroke = C<QLineEdit>("edtSelectModelLogKindModelStroke");
  connect(stroke, &QLineEdit::editingFinished, this, [this, stroke] {
    stroke->setText(ReFrmtText(wiz::kFrmtStroke, stroke->text()));
    FilterRcrdAdjsted();
  });
  auto* num = C<QLineEdit>("edtSelectModelNumerator");
  connect(num, &QLineEdit::editingFinished, this, [this] { SelectRcrd(EBrowse::Select); });
  // A switch emits toggled for the radio going off as well as for the one going on.
  // SelectTuningMethod reads the radios afresh, so the last call leaves the right fields enabled.
  for (const char* r : {"rdbTuningMethodSetStandardControlZone", "rdbTuningMethodSimpleTuning",
                        "rdbTuningMethodSimpleManual"})
    connect(C<QAbstractButton>(r), &QAbstractButton::toggled, this, [this] { SelectTuningMethod(); });
  connect(C<QComboBox>("cmbTuningMethodTuningRule"), &QComboBox::currentTextChanged, this, [this](const QString& t) {
    SetText("pnlSelectModelTuningRule", t);
    SetText("pnlTestRunTuningRule", t);
  });
  // Load method: typed or identified.
  for (const char* r : {"rdbMassTransportAssignment", "rdbMassTransportSystemIdentification"})
    connect(C<QAbstractButton>(r), &QAbstractButton::toggled, this, [this](bool on) {
      // Both radios report a switch; acting on the one turned on avoids handling the same change
      // twice.
      if (on) Guard(28, [this] { SelectMethodMassTransport(); });
    });
  // The manual choices are shown on the manual and test-run pages.
  connect(C<QComboBox>("cmbTuningMethodBaseGain"), &QComboBox::currentTextChanged, this,
          [this](const QString& t) { SetText("pnlManualTuningBaseGain", t); });
  connect(C<QComboBox>("cmbTuningMethodDirectionality"), &QComboBox::currentTextChanged, this,
          [this](const QString& t) {
            SetText("pnlManualTuningDirectionality", t);
            SetText("pnlTestRunDirectionality", t);
          });
  connect(C<QComboBox>("cmbManualTuningContents"), &QComboBox::activated, this, [this] {
    Guard(61, [this] {
      if (ManualContentsChange) Raise(ManualContentsChange());
    });
  });
  connect(C<QComboBox>("cmbNoGain"), &QComboBox::activated, this, [this] { Guard(0, [this] { NoGainChange(); }); });
  // The gain set the user chooses for the tuned gains (online only); the
  // save page offers its gains as the ones before tuning.
  connect(C<QComboBox>("cmbNoGainAdjsting"), &QComboBox::activated, this, [this](int index) {
    if (Online()) NoGainSet = index;
  });
  click("spdbtnOpenFileDatRcrdAdjsted", [this] { OpenFileDatRcrdAdjsted(); });
  // Shared edit handling: key filter, canonical form on leaving; the click
  // that enters an edit selects its text.
  for (QLineEdit* e : form_->findChildren<QLineEdit*>()) {
    e->installEventFilter(this);
    if (wiz::SelAllOnClick(e->objectName())) SelectAllOnEnteringClick(e);
  }
  C("rdbMassTransportSystemIdentification")->setEnabled(Online() && tune::CapTune().CapSysIdentify);
  // Comes last, when the handlers are connected. The guard turns a failure into a message, so the
  // window is still built.
  Guard(11, [this] { InitPageSelectModel(); });
}

// Sees the events of the form's edits before the edits do. Returning true swallows the event;
// false lets the edit handle it as usual.
bool TTuneWizard::eventFilter(QObject* o, QEvent* e) {
  auto* edit = qobject_cast<QLineEdit*>(o);
  if (!edit) return false;
  const QString name = edit->objectName();
  switch (e->type()) {
    // Runs ahead of the edit's own focus handling, so handlers of editingFinished already find the
    // text in its canonical form.
    case QEvent::FocusOut:
      if (wiz::ReFrmtOnExit(name))
        if (const SFrmtVal* f = wiz::FrmtEdit(edit->property("tag").toInt()))
          edit->setText(ReFrmtText(*f, edit->text()));
      break;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // Enter in the record side's stroke edit applies the filter.
        if (name == u"edtSelectModelLogKindModelStroke") {
          edit->setText(ReFrmtText(wiz::kFrmtStroke, edit->text()));
          FilterRcrdAdjsted();
          // Swallowing the key keeps the edit from emitting editingFinished for it as well, which
          // would apply the same filter a second time.
          return true;
        }
        if (name == u"edtSelectModelNumerator") {
          SelectRcrd(EBrowse::Select);
          return true;
        }
        // Enter in the other edits goes on to the edit and skips the character check below.
        return false;
      }
      const SFrmtVal* f = wiz::KeyFiltered(name) ? wiz::FrmtEdit(edit->property("tag").toInt()) : nullptr;
      // Drops a printable character that the field's format refuses. Typing replaces a selection,
      // so the check gets the start and length of the selection: with "23" marked in "1234" that
      // is position 1 and length 2. Without a selection selectionStart() is -1 and the cursor
      // position counts. Keys without printable text, such as Backspace, pass.
      if (f && !k->text().isEmpty() && k->text()[0].isPrint() &&
          !ChkKeyFrmt(*f, k->text()[0], edit->text(), edit->selectionStart() < 0 ? edit->cursorPosition()
                                                                                 : edit->selectionStart(),
                      int(edit->selectedText().size())))
        return true;
      break;
    }
    default: break;
  }
  return false;
}

// ---- Model page ----------------------------------------------------------------------

QString TTuneWizard::LibName(int kind) const {
  // An empty result covers both a failed query and a refused name, and ReadFileAtrDat answers it
  // with 21.
  char16_t buf[kLenNameBuf + 1] = {};
  if (Call(Fn().GetDfltNameFileAtrDatActuatorRavEriZevi, buf, int32_t(kLenNameBuf), int32_t(form_->KindMotor),
           int32_t(form_->VariantDrv), int32_t(kind)) != 0)
    return {};
  buf[kLenNameBuf] = 0;
  const QString name = QString::fromUtf16(buf);
  // Only a plain file name is joined to the folder.
  return tune::IsPlainFileName(name) ? name : QString();
}

// Loads the attribute data of kind 0 (standard) or 1 (custom) into the library. The model queries
// carry no kind, so they refer to whatever was loaded last; whoever needs a certain kind has to
// load it first. Returns 0 or 21.
int TTuneWizard::ReadFileAtrDat(int kind) {
  const QString name = LibName(kind);
  if (name.isEmpty()) return 21;
  const std::u16string path = DbVozAzuFile(programFolder_, name).toStdU16String();
  if (Call(Fn().ReadFileAtrDatActuatorRavEriZevi, path.c_str()) != 0) return 21;
  return 0;
}

// Goes by the text and not by the index, because the custom entry is there only under certain
// conditions. A combo with no entry throws tool error 4.
int TTuneWizard::KindOf(QComboBox* combo) const {
  const QString t = combo->currentText();
  if (t == RavCaption(kCapStandard)) return 0;
  if (t == RavCaption(kCapCustom)) return 1;
  ToolErr(4);
}

// Returns 0 or 77. Trouble with the record file does not count as a failure here, so a caller that
// needs the records has to look at rcrdRead_ too.
int TTuneWizard::InitPageSelectModel() {
  auto* kind = C<QComboBox>("cmbSelectModelNewKindData");
  kind->clear();
  kind->addItem(RavCaption(kCapStandard));
  // The custom kind only when its file is there and loads.
  if (ReadFileAtrDat(1) == 0) kind->addItem(RavCaption(kCapCustom));
  // The standard file is read after the trial of the custom one, so that the standard data is the
  // loaded data when SetListModel(0) lists the models.
  if (ReadFileAtrDat(0) != 0) {
    ShowErr(77);
    return 77;
  }
  SetListModel(0);
  kind->setCurrentIndex(0);
  ModelChange(0);
  // Without usable records the wizard falls back to the new-model side.
  if (ReadFileRcrdAdjsted() != 0) {
    C<QRadioButton>("rdbSelectModelNewTuningModel")->setChecked(true);
    SideClick();
  }
  return 0;
}

// Fills the model combo of one side: side 0 from the loaded attribute data, side 1 from the
// records in recs_. Lead and stroke are emptied because they belonged to the model before; for
// side 0 the callers run ModelChange next to offer the new leads.
void TTuneWizard::SetListModel(int side) {
  auto* models = C<QComboBox>(side ? "cmbSelectModelLogKindModel" : "cmbSelectModelNewKindModel");
  const QString keep = models->currentText();
  models->clear();
  C<QComboBox>(side ? "cmbSelectModelLogKindModelLead" : "cmbSelectModelNewKindModelLead")->clear();
  C<QLineEdit>(side ? "edtSelectModelLogKindModelStroke" : "edtSelectModelNewKindModelStroke")->clear();
  if (side == 0) {
    const int32_t count = Call(Fn().GetQntAtrDatActuatorRavEriZevi);
    // Keeps the length within the buffer: a missing size function gives -1, which becomes 1, and a
    // size above 255 becomes 255.
    const int32_t len = std::clamp(Call(Fn().GetSizBuffStrTypeActuatorRavEriZevi), 1, kLenNameBuf);
    QStringList names;
    for (int32_t m = 0; m < count; ++m) {
      char16_t buf[kLenNameBuf + 1] = {};
      if (Call(Fn().GetStrTypeActuatorRavEriZevi, m, buf, len) != 0) ToolErr(12);
      buf[kLenNameBuf] = 0;
      const QString n = QString::fromUtf16(buf);
      // A name that occurs more than once is listed once. The combo index is therefore not the
      // model number, and ModelChange asks the library for the number by name.
      if (!names.contains(n)) names.append(n);
    }
    models->addItems(names);
  } else {
    bool leftOut = false;
    const int16_t kind = int16_t(KindOf(C<QComboBox>("cmbSelectModelLogKindData")));
    models->addItems(wiz::RcrdModelNames(recs_, kind, Names(), &leftOut));
    if (leftOut) MsgBoxRavEriZevi(TextRcrdLeftOut(), 0x40);
  }
  // The new side returns to the model chosen before if it is still listed. The record side starts
  // at its first entry.
  const int i = models->findText(keep);
  models->setCurrentIndex(side == 0 && i >= 0 ? i : 0);
}

void TTuneWizard::ModelChange(int side) {
  auto* leads = C<QComboBox>(side ? "cmbSelectModelLogKindModelLead" : "cmbSelectModelNewKindModelLead");
  leads->clear();
  // The record side begins with an empty lead, so the filter can be run without choosing one.
  if (side) leads->addItem(QString());
  const QString text = Text(side ? "cmbSelectModelLogKindModel" : "cmbSelectModelNewKindModel");
  // An empty model text on the record side is not looked up, as the lookup would fail; the filter
  // at the end still runs.
  if (!(side && text.isEmpty())) {
    int32_t model = -1;
    const std::u16string t = text.toStdU16String();
    if (Call(Fn().GetNoAtrDatActuatorRavEriZevi, t.c_str(), &model) != 0) ToolErr(16);
    SetCaptionLeadStroke(model, side);
    if (model >= 0) {
      int32_t type = 0;
      if (wiz::TypeMotionOf(Fn(), model, &type) != 0) ToolErr(16);
      const int32_t n = Call(Fn().GetQntDatAryNoAtrDatLeadStrokeRavEriZevi);
      for (int32_t i = 0; i < n; ++i) {
        int32_t v = 0;
        // A linear model (type 0) offers leads, a rotary one gear ratios. Both arrive as integers,
        // which LeadText turns into the entry's text.
        const int32_t s = type == 0 ? Call(Fn().GetLeadSptedRavEriZevi, model, i, &v)
                                    : Call(Fn().GetRatioGearSptedRavEriZevi, model, i, &v);
        if (s != 0) ToolErr(16);
        // The number of places is asked for without naming a model, so it is the same for all of
        // them; places holding 0 or less are not offered.
        if (v > 0) leads->addItem(wiz::LeadText(v));
      }
    }
  }
  if (side == 0) leads->setCurrentIndex(0);
  else FilterRcrdAdjsted();
}

void TTuneWizard::KindChange(int side) {
  auto* kind = C<QComboBox>(side ? "cmbSelectModelLogKindData" : "cmbSelectModelNewKindData");
  const int k = KindOf(kind);
  // Loaded before anything else, because the names and leads queried below come from the loaded
  // file.
  if (ReadFileAtrDat(k) != 0) ToolErr(15);
  if (side == 0) {
    int16_t ver = 0;
    if (Call(Fn().GetVerFileAtrDatActuatorRavEriZevi, &ver) != 0) ToolErr(15);
    DatRcrdAdjsted.VerFileAtr = ver;
    SetText("lblVerAtrDatActuator", RavCaption(178) + Num(ver));
    SetListModel(0);
    C<QComboBox>("cmbSelectModelNewKindModel")->setCurrentIndex(0);
    C<QLineEdit>("edtSelectModelNewKindModelStroke")->clear();
    C<QComboBox>("cmbSelectModelNewKindModelTypeDirInstll")->setCurrentIndex(0);
    DirChange(0);
    ModelChange(0);
  } else {
    C<QComboBox>("cmbSelectModelLogKindModel")->setCurrentIndex(0);
    // Lead and stroke are reset before the filter runs, so that choices made for the other kind do
    // not narrow the list.
    C<QComboBox>("cmbSelectModelLogKindModelLead")->setCurrentIndex(0);
    C<QLineEdit>("edtSelectModelLogKindModelStroke")->clear();
    C<QComboBox>("cmbSelectModelLogKindModelTypeDirInstll")->setCurrentIndex(0);
    FilterRcrdAdjsted();
    SetListModel(1);
  }
}

void TTuneWizard::DirChange(int side) {
  const QString t = Text(side ? "cmbSelectModelLogKindModelTypeDirInstll" : "cmbSelectModelNewKindModelTypeDirInstll");
  // 0 stands for horizontal, 1 for any other text. Both sides share this one member, so SideClick
  // calls DirChange again for the side just chosen.
  Attitude = t == RavCaption(kCapHorizontal) ? 0 : 1;
}

void TTuneWizard::SideClick() {
  const bool isNew = Checked("rdbSelectModelNewTuningModel");
  const char* newCtrls[] = {"cmbSelectModelNewKindData", "cmbSelectModelNewKindModel", "cmbSelectModelNewKindModelLead",
                            "edtSelectModelNewKindModelStroke", "cmbSelectModelNewKindModelTypeDirInstll",
                            "lblSelectModelNewKindData", "lblSelectModelNewKindModel", "lblSelectModelNewKindModelLead",
                            "lblSelectModelNewKindModelStroke", "lblSelectModelNewKindModelTypeDirInstll"};
  auto* g = C("gpbSelectModelTuningLogData");
  if (isNew) {
    ClearDspRcrdAdjsted();
    for (const char* n : newCtrls) C(n)->setEnabled(true);
    SetEnabledLogKind(false);
    // Without a record file read, opening one stays possible.
    C("spdbtnOpenFileDatRcrdAdjsted")->setEnabled(!C("rdbSelectModelLogTuningModel")->isEnabled());
    SetGroupColor(g, false);
    g->setEnabled(false);
  } else if (form_->NameFileRcrdAdjsted.isEmpty()) {
    // No record file: only the open-file button; the new side stays as it was.
    C("spdbtnOpenFileDatRcrdAdjsted")->setEnabled(true);
    // Leaves before the direction and the attribute file are taken from the record side, which has
    // nothing to offer yet.
    return;
  } else {
    for (const char* n : newCtrls) C(n)->setEnabled(false);
    SetEnabledLogKind(true);
    C("spdbtnOpenFileDatRcrdAdjsted")->setEnabled(true);
    SetGroupColor(g, true);
    g->setEnabled(true);
    // SetEnabledLogKind has just cleared the display, so the current candidate is shown anew.
    SelectRcrd(EBrowse::Select);
  }
  DirChange(isNew ? 0 : 1);
  // The two sides may stand on different kinds. The file of the chosen side is loaded here, so
  // that the model numbers used from now on belong to it.
  Raise(ReadFileAtrDat(KindOf(C<QComboBox>(isNew ? "cmbSelectModelNewKindData" : "cmbSelectModelLogKindData"))));
}

// ---- Records -------------------------------------------------------------------------

wiz::SRcrdNames TTuneWizard::Names() const {
  // Lookups into the loaded attribute data. They answer with no value instead of throwing, so that
  // each user decides what an unknown model or lead means; DspGainBeforeAfter makes it tool error
  // 19.
  wiz::SRcrdNames n;
  n.nameOf = [](int m) -> std::optional<QString> {
    char16_t buf[kLenNameBuf + 1] = {};
    const int32_t len = std::clamp(Call(Fn().GetSizBuffStrTypeActuatorRavEriZevi), 1, kLenNameBuf);
    if (Call(Fn().GetStrTypeActuatorRavEriZevi, int32_t(m), buf, len) != 0) return std::nullopt;
    buf[kLenNameBuf] = 0;
    return QString::fromUtf16(buf);
  };
  n.leadOf = [](int no) -> std::optional<int32_t> {
    double v = 0;
    // The number is tried as a lead first and as a gear ratio when that fails, so linear and
    // rotary records share one lookup.
    if (Call(Fn().GetLeadFromNoAtrDatLeadRavEriZevi, int32_t(no), &v) != 0 &&
        Call(Fn().GetRatioGearFromNoAtrDatLeadRavEriZevi, int32_t(no), &v) != 0)
      return std::nullopt;
    // Kept as whole thousandths, rounded: 2.5 becomes 2500. DspGainBeforeAfter divides by 1000
    // again for the library.
    return int32_t(std::llround(v * 1000));
  };
  return n;
}

// Copies the library's records into recs_, so that the lists and the filter work on the copy. It
// has to run again after another file is read.
void TTuneWizard::LoadRecs() {
  recs_.clear();
  const int32_t n = Call(Fn().GetQntRcrdDatRcrdAdjstedRavEriZevi);
  // A missing count function gives -1; max keeps that from becoming a huge size.
  recs_.reserve(size_t(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) {
    SDatRcrdAdjsted r{};
    if (Call(Fn().GetDatRcrdAjstedRavEriZevi, i, &r) != 0) ToolErr(17);
    recs_.push_back(r);
  }
}

// Reads the record file named in the form and rebuilds the record side. Returns 0, kRcrdNotRead
// when nothing was read, or the code of a tool error already shown. The same value stays in
// rcrdRead_ for callers that reach this through InitPageSelectModel.
int TTuneWizard::ReadFileRcrdAdjsted() {
  int result = 0;
  try {
    auto* kinds = C<QComboBox>("cmbSelectModelLogKindData");
    kinds->clear();
    const std::u16string path = form_->NameFileRcrdAdjsted.toStdU16String();
    if (!form_->NameFileRcrdAdjsted.isEmpty() && Call(Fn().ReadFileDatRcrdAdjstedRavEriZevi, path.c_str()) == 0) {
      C("rdbSelectModelLogTuningModel")->setEnabled(true);
      kinds->addItem(RavCaption(kCapStandard));
      LoadRecs();
      for (const SDatRcrdAdjsted& r : recs_) {
        if (r.KindDat != 1) continue;
        // Custom records need the custom attribute data. The new side has two kinds only when that
        // file loaded, so another count ends in tool error 90.
        if (C<QComboBox>("cmbSelectModelNewKindData")->count() != 2) ToolErr(90);
        kinds->addItem(RavCaption(kCapCustom));
        break;
      }
      kinds->setCurrentIndex(0);
      SetListModel(1);
      // Fills the leads of the first model and, for the record side, runs the filter, which shows
      // the first matching record.
      ModelChange(1);
    } else {
      // Nothing read: the library may still hold the records of a file
      // read before; they must not be written into this one.
      // The empty file is the user's alone, made under a name no one can
      // put there first, and removed with its object.
      const std::vector<uint8_t> empty = rav::FormatOksd({});
      QTemporaryFile tmp(QDir::temp().filePath(QStringLiteral("tavi-rcrd-empty-XXXXXX.oksd")));
      // The library gets the file only once its whole content is written and flushed; a cut-off
      // file is not handed over.
      if (tmp.open() &&
          tmp.write(reinterpret_cast<const char*>(empty.data()), qint64(empty.size())) == qint64(empty.size()) &&
          tmp.flush()) {
        // close() leaves the file in place until tmp is destroyed, so the library can still open
        // it by name.
        tmp.close();
        Call(Fn().ReadFileDatRcrdAdjstedRavEriZevi, tmp.fileName().toStdU16String().c_str());
      }
      recs_.clear();
      C("rdbSelectModelLogTuningModel")->setEnabled(false);
      SetEnabledLogKind(false);
      auto* g = C("gpbSelectModelTuningLogData");
      SetGroupColor(g, false);
      g->setEnabled(false);
      result = kRcrdNotRead;
    }
    SetText("lblNameFileDatRcrdAdjsted", form_->NameFileRcrdAdjsted.section(u'/', -1));
    // With or without a file, the record being built starts again from the initial state; results
    // of earlier pages in it are dropped.
    if (Call(Fn().GetDatRcrdAdjstedIntlizedRavEriZevi, &DatRcrdAdjsted) != 0) ToolErr(22);
    DatRcrdAdjstedOrg = DatRcrdAdjsted;
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, form_->CodeLang, 0x30);
    return rcrdRead_ = e.Code;
  }
  return rcrdRead_ = result;
}

// Rebuilds Cands, the numbers of the records that match kind, model, lead and stroke, then shows
// the first of them. With no match, SelectRcrd puts 0 in the position field and clears the
// display.
int TTuneWizard::FilterRcrdAdjsted() {
  try {
    form_->ClearListRcrdAdjsted();
    wiz::SRcrdFilter f;
    f.KindDat = int16_t(KindOf(C<QComboBox>("cmbSelectModelLogKindData")));
    f.Model = Text("cmbSelectModelLogKindModel");
    if (!wiz::ParseRcrdFilter(Text("cmbSelectModelLogKindModelLead"), Text("edtSelectModelLogKindModelStroke"), &f))
      ToolErr(10);
    Cands = wiz::FilterRcrds(recs_, f, Names());
    SetText("lblSelectModelDenominato", RavCaption(16) + Num(qsizetype(Cands.size())));
    SetText("edtSelectModelNumerator", QStringLiteral("1"));
    SelectRcrd(EBrowse::Select);
    return 0;
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, form_->CodeLang, 0x30);
    ClearDspRcrdAdjsted();
    SetText("lblSelectModelDenominato", RavCaption(16) + QStringLiteral("0"));
    return e.Code;
  }
}

void TTuneWizard::SelectRcrd(EBrowse op) {
  Guard(20, [this, op] {
    auto* num = C<QLineEdit>("edtSelectModelNumerator");
    if (Cands.empty()) {
      // With no candidates the browse buttons do nothing; Select alone resets the position and the
      // display.
      if (op == EBrowse::Select) {
        num->setText(QStringLiteral("0"));
        ClearDspRcrdAdjsted();
      }
      return;
    }
    int32_t n = 0;
    SFrmtVal f = wiz::kFrmtNoRcrd;
    f.Min = -2147483647;  // 0 and below clamp to the first candidate
    if (CnvTextToValFrmt(num->text(), f, &n) != 0) ToolErr(24);
    // The field counts from 1, the index from 0. Index 4 shows the fifth candidate and writes "5"
    // back, which also replaces a typed number outside the list.
    const int i = wiz::BrowseIndex(op, n, int(Cands.size()));
    DspRcrdAdjsted(Cands[size_t(i)]);
    num->setText(Num(i + 1));
  });
}

// no is the library's record number as held in Cands, not the position the user sees. The record
// is read from the library again and not taken from recs_.
void TTuneWizard::DspRcrdAdjsted(int no) {
  if (no < 0) {
    ClearDspRcrdAdjsted();
    return;
  }
  Guard(19, [this, no] {
    SDatRcrdAdjsted r{};
    if (Call(Fn().GetDatRcrdAjstedRavEriZevi, int32_t(no), &r) != 0) ToolErr(19);
    SetText("pnlModelLogKindDataNoData", Num(no));
    DspGainBeforeAfter(r);
  });
}

void TTuneWizard::ClearDspRcrdAdjsted() {
  for (const char* n : {"pnlNoGain", "pnlNoGainAdjsted", "pnlModelLogKindDataNoData", "pnlModelLogKindDataSlcted",
                        "pnlLeadLogKindDataSlcted", "pnlStrokeLogKindDataSlcted", "pnlSelectModelMassTransport_JL",
                        "pnlSelectModelTuningRule", "pnlSelectModelBaseGain", "pnlSelectModelTypeDirAdjstManu",
                        "pnlSelectModelTypeCntntAdjstManu", "edtSelectModelComment",
                        "pnlSelectModelSystemIdentification_Jt", "pnlSelectModelSystemIdentification_Bm",
                        "pnlSelectModelSystemIdentification_Dm"})
    SetText(n, {});
  // The empty braces stand for six empty texts, so all gain labels are blanked.
  SetGains("pnlSelectModelGainOut_", {});
  SetGains("pnlSelectModelGainTuned_", {});
}

void TTuneWizard::SetGains(const char* prefix, const std::array<QString, 6>& v) {
  for (size_t i = 0; i < 6; ++i) form_->Ctrl<QLabel>(QLatin1String(prefix) + kGainSfx[i])->setText(v[i]);
}

void TTuneWizard::SetEnabledLogKind(bool on) {
  // The display is cleared when switching on as well, so a caller that enables the record side has
  // to select a record afterwards.
  ClearDspRcrdAdjsted();
  for (const char* n : {"lblNameFileDatRcrdAdjsted", "lblSelectModelLogKindData", "lblSelectModelLogKindModel",
                        "lblSelectModelLogKindModelLead", "lblSelectModelLogKindModelStroke",
                        "lblSelectModelLogKindModelTypeDirInstll", "cmbSelectModelLogKindData",
                        "cmbSelectModelLogKindModel", "cmbSelectModelLogKindModelLead",
                        "edtSelectModelLogKindModelStroke", "cmbSelectModelLogKindModelTypeDirInstll",
                        "bitbtnSelectModelDoubleDecrement", "bitbtnSelectModelDecrement", "bitbtnSelectModelIncrement",
                        "bitbtnSelectModelDoubleIncrement", "lblSelectModelDenominato", "edtSelectModelNumerator"})
    C(n)->setEnabled(on);
}

// Shows one record: model, tuned gains, gains before tuning, identification values and method.
// Errors are shown here and clear the display, so callers get a code and no exception. With tuning
// methods available it also overwrites Tuned with the velocity loop worked out for this record.
int TTuneWizard::DspGainBeforeAfter(const SDatRcrdAdjsted& r) {
  try {
    const int model = r.NoModel;
    const std::optional<QString> name = Names().nameOf(model);
    if (!name) ToolErr(19);
    int32_t type = 0;
    Raise(wiz::TypeMotionOf(Fn(), model, &type));
    const std::optional<int32_t> lead = Names().leadOf(r.NoLead);
    if (!lead) ToolErr(19);
    SetText("pnlModelLogKindDataSlcted", *name);
    SetText("pnlLeadLogKindDataSlcted", wiz::LeadText(*lead));
    SetText("pnlStrokeLogKindDataSlcted", Num(r.Stroke));
    // The lead and stroke captions by the motion type, each placed against
    // its panel by its width.
    struct SCap {
      const char *lbl, *pnl, *prev;
    };
    const SCap caps[2] = {
        {"lblLeadLogKindDataSlcted", "pnlLeadLogKindDataSlcted", "pnlModelLogKindDataSlcted"},
        {"lblStrokeLogKindDataSlcted", "pnlStrokeLogKindDataSlcted", "pnlLeadLogKindDataSlcted"}};
    for (int i = 0; i < 2; ++i) {
      const SCap& c = caps[i];
      auto* l = C<QLabel>(c.lbl);
      QWidget* prev = C(c.prev);
      QWidget* pnl = C(c.pnl);
      l->setText(RavCaption(kCapLeadStroke[i][type == 0 ? 0 : 1]));
      l->adjustSize();
      // Each label starts 10 pixels right of the panel before it and its panel 5 pixels right of
      // the label. With that panel at x 100 and 80 wide, the label goes to 190; if the label is 40
      // wide, its panel goes to 235. The stroke pair builds on the lead panel just moved, so the
      // order of caps matters.
      l->move(prev->x() + prev->width() + 10, l->y());
      pnl->move(l->x() + l->width() + 5, pnl->y());
    }
    const bool cap = tune::CapTune().CapTuningMethod == 1;
    if (cap) {
      // -1 means that no gain set is recorded for the tuned gains; it shows as a dash.
      SetText("pnlNoGainAdjsted", r.NoGainSetTuned == -1 ? QStringLiteral("-") : Num(r.NoGainSetTuned));
      int32_t noGain = 0;
      if (Call(Fn().CalcNoGainSrvRavEriZevi, int32_t(r.GainPosTuned), &noGain) != 0) ToolErr(19);
      // The velocity loop from the record's identification values, else the
      // attribute data at its load.
      double jt = 0, viscs = 0, trq = 0;
      if (!wiz::IsEmptyIdent(r)) {
        // Identified values are stored as whole numbers in units of 1e-9: 1500 stands for
        // 0.0000015.
        jt = r.InrtiaIdent * 1e-9;
        viscs = r.ViscsIdent * 1e-9;
      } else {
        if (Call(Fn().CalcInrtiaEquivalntRavEriZevi, int32_t(model), *lead / 1000.0, r.LoadCrrier, int32_t(r.Stroke),
                 &jt) != 0)
          ToolErr(19);
        if (Call(Fn().GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi, int32_t(model), *lead / 1000.0, &viscs) != 0 ||
            Call(Fn().GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi, int32_t(model), *lead / 1000.0, &trq) != 0)
          ToolErr(17);
      }
      // Viscosity is left out in two cases: a manually tuned record (CodeMethod not -1) whose flag
      // is off, and a record where both NoRule and CodeMethod are -1. A record tuned by a rule
      // keeps it whatever the flag says.
      if ((r.FlgViscs == 0 && r.CodeMethod != -1) || (r.NoRule == -1 && r.CodeMethod == -1)) viscs = 0;
      double p = 0, i = 0;
      if (Call(Fn().CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, int32_t(model), jt, viscs,
               double(r.BandVelTuned), &p) != 0 ||
          Call(Fn().CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, int32_t(model), jt, viscs,
               double(r.BandVelTuned), int32_t(r.RateAttnTuned), &i) != 0)
        ToolErr(19);
      // Rounded to the nearest whole number and capped while still 64 bits wide. Narrowing first
      // could turn a large gain into a wrong small or negative one before the cap sees it.
      Tuned.VelLoopP = int16_t(std::min<int64_t>(std::llround(p), wiz::kMaxVelLoopP));
      Tuned.VelLoopI = int32_t(std::min<int64_t>(std::llround(i), wiz::kMaxVelLoopI));
      SetGains("pnlSelectModelGainTuned_", {Num(noGain), Num(r.GainFfTuned), Num(Tuned.VelLoopP),
                                            Num(Tuned.VelLoopI), Num(r.FilterTrqTuned), Num(r.NoBandCrrntTuned)});
    } else {
      SetText("pnlNoGainAdjsted", {});
      SetGains("pnlSelectModelGainTuned_", {});
    }
    // A record without gains from before tuning leaves that column blank instead of showing zeros.
    if (wiz::IsEmptyGainBefore(r)) {
      SetText("pnlNoGain", {});
      SetGains("pnlSelectModelGainOut_", {});
    } else {
      int32_t noGain = 0;
      if (Call(Fn().CalcNoGainSrvRavEriZevi, int32_t(r.GainPosBefore), &noGain) != 0) ToolErr(19);
      SetText("pnlNoGain", Num(std::max<int16_t>(r.NoGainSetBefore, 0)));
      SetGains("pnlSelectModelGainOut_", {Num(noGain), Num(r.GainFfBefore), Num(r.GainVelPBefore),
                                          Num(r.GainVelIBefore), Num(r.FilterTrqBefore), Num(r.NoBandCrrntBefore)});
    }
    const bool ident = !wiz::IsEmptyIdent(r);
    SetText("pnlSelectModelSystemIdentification_Jt", ident ? Fixed(r.InrtiaIdent, 9) : QString());
    SetText("pnlSelectModelSystemIdentification_Bm", ident ? Fixed(r.ViscsIdent, 9) : QString());
    SetText("pnlSelectModelSystemIdentification_Dm", ident ? Fixed(r.TrqFrctnIdent, 6) : QString());
    // The decimals follow the motion type: a stored load of 1500 means 1.5 on a linear model and
    // 0.0015 on a rotary one.
    SetText("pnlSelectModelMassTransport_JL", Fixed(r.LoadCrrier, type == 0 ? 3 : 6));
    if (cap) {
      QString rule, base, dir, cont;
      // CodeMethod -1 covers two methods told apart by NoRule: -1 for the rated band, 0..3 for a
      // tuning rule. CodeMethod 0..6 is manual tuning and names its base gain. Other values are
      // refused with tool error 19.
      if (r.CodeMethod == -1) {
        if (r.NoRule == -1) rule = RavCaption(51);
        else if (r.NoRule >= 0 && r.NoRule <= 3) rule = RavCaption(kCapRule[r.NoRule]);
        else ToolErr(19);
      } else if (r.CodeMethod >= 0 && r.CodeMethod <= 6) {
        rule = RavCaption(53);
        base = BaseGainShort(r.CodeMethod);
        // Direction and contents come from a stored record, so they are clamped to the four
        // captions before they index the table.
        dir = RavCaption(kCapDir[std::clamp<int>(r.NoDirManual, 0, 3)]);
        cont = RavCaption(kCapDir[std::clamp<int>(r.NoContentsManual, 0, 3)]);
      } else {
        ToolErr(19);
      }
      SetText("pnlSelectModelTuningRule", rule);
      SetText("pnlSelectModelBaseGain", base);
      SetText("pnlSelectModelTypeDirAdjstManu", dir);
      SetText("pnlSelectModelTypeCntntAdjstManu", cont);
    }
    SetText("edtSelectModelComment", wiz::CommentRcrd(r));
    return 0;
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, form_->CodeLang, 0x30);
    ClearDspRcrdAdjsted();
    return e.Code;
  } catch (...) {
    ShowErr(19);
    ClearDspRcrdAdjsted();
    return 19;
  }
}

// Adds or replaces the record in the library's list and then has the library write its list to the
// file. Returns 0 or 39 and shows nothing itself; SaveClick raises the code.
int TTuneWizard::SaveDatRcrdAdjsted(bool overwrite) {
  try {
    wiz::SetCommentRcrd(Text("edtSelectModelComment"), &DatRcrdAdjsted);
    if (!overwrite) {
      const int16_t no = Fn().AddDatRcrdAdjstedRavEriZevi ? Fn().AddDatRcrdAdjstedRavEriZevi(&DatRcrdAdjsted) : -1;
      if (no < 0) return 39;
      // Remembers the new record's number, so that a later overwrite replaces this same record and
      // SaveClick can enable the button for it.
      NoRcrdAdjsted = no;
    } else if (Call(Fn().UpdateDatRcrdAdjstedRavEriZevi, NoRcrdAdjsted, &DatRcrdAdjsted) != 0) {
      return 39;
    }
    char16_t buf[kLenNameBuf + 1] = {};
    if (Call(Fn().GetDfltNameFileDatRcrdAdjstedRavEriZevi, buf, int32_t(kLenNameBuf), int32_t(form_->VariantDrv),
             int32_t(form_->KindMotor)) != 0)
      return 39;
    buf[kLenNameBuf] = 0;
    const QString dflt = QString::fromUtf16(buf);
    if (!tune::IsPlainFileName(dflt)) return 39;
    const QString path = wiz::RcrdSavePath(form_->NameFileRcrdAdjsted, programFolder_, dataFolder_, dflt,
                                           [](const QString& f) { return QDir().mkpath(f); });
    // When the save goes to another path than the open one, for instance because no file was open,
    // the window carries on with that path.
    if (path != form_->NameFileRcrdAdjsted) {
      form_->NameFileRcrdAdjsted = path;
      SetText("lblNameFileDatRcrdAdjsted", dflt);
    }
    if (Call(Fn().WrtFileDatRcrdAdjstedRavEriZevi, path.toStdU16String().c_str(), int32_t(1)) != 0) return 39;
    SetText("pnlModelLogKindDataNoData", Num(NoRcrdAdjsted));
    return 0;
  } catch (...) {
    return 39;
  }
}

void TTuneWizard::SaveClick(bool overwrite) {
  Guard(39, [this, overwrite] {
    if (!overwrite) {
      // Asks first when the record's own gains (caption 182) are chosen as the ones before tuning
      // while they belong to another gain set than the tuned ones. With either set unknown (-1)
      // there is nothing to compare and no question.
      if (Text("cmbNoGain") == RavCaption(182) && DatRcrdAdjsted.NoGainSetTuned != DatRcrdAdjsted.NoGainSetBefore &&
          DatRcrdAdjsted.NoGainSetTuned != -1 && DatRcrdAdjsted.NoGainSetBefore != -1 &&
          MsgBoxRavEriZevi(RavConfText(14), 0x44) != kIdYes)
        return;
      // The library keeps at most as many records as the record-No. field
      // can name.
      if (Call(Fn().GetQntRcrdDatRcrdAdjstedRavEriZevi) >= rav::kQntRcrdAdjstedMax) ToolErr(40);
    }
    Raise(SaveDatRcrdAdjsted(overwrite));
    // Overwriting needs a record number, which exists after the first save or when a stored record
    // was loaded.
    C("bitbtnSaveDataOverWrt")->setEnabled(NoRcrdAdjsted != -1);
  });
}

// ---- Pages -------------------------------------------------------------------------------

void TTuneWizard::EnterPage() {
  // Prepares the page in NoPage, which Next and Back set beforehand: 0 model, 1 load, 2 method, 3
  // manual tuning, 4 test run, 5 save.
  const int n = form_->NoPage;
  form_->ShowPage(n);
  auto* g = C("gpbSelectModelTuningLogData");
  if (n == 0) {
    g->setEnabled(false);
    SetText("lblNameFileDatRcrdAdjsted", form_->NameFileRcrdAdjsted.section(u'/', -1));
    C("spdbtnDspFormTactTimeCalc")->setEnabled(false);
    C("cmbNoGain")->hide();
    C("pnlNoGain")->show();
    // Pages 0 and 5 share one record group. Page 5 moves it into its own panel and keeps the old
    // position in gpbPos_; here it goes back. setParent hides a widget, so show() has to follow.
    if (g->parentWidget() != C("pnlSelectModel")) {
      g->setParent(C("pnlSelectModel"));
      g->move(gpbPos_);
      g->show();
    }
    if (Checked("rdbSelectModelNewTuningModel")) ClearDspRcrdAdjsted();
  } else if (n == 1) {
    // A load chosen anew starts the tuned gains' set over at set 0.
    NoGainSet = 0;
    C("spdbtnDspFormTactTimeCalc")->setEnabled(false);
    // The gain sets whose gains the record may keep; "*" first for the
    // loaded record's own.
    auto* c = C<QComboBox>("cmbNoGain");
    c->clear();
    if (!wiz::IsEmptyGainBefore(DatRcrdAdjstedOrg)) c->addItem(RavCaption(182));
    for (int i = 0; i < QntSets(); ++i) c->addItem(Num(i));
    c->setCurrentIndex(0);
    auto* e = C<QLineEdit>(Checked("rdbMassTransportAssignment") ? "edtMassTransportAssignment"
                                                                 : "edtMassTransportStartPosition");
    e->setFocus();
    e->selectAll();
    if (EnterIdentPage) EnterIdentPage();
  } else if (n == 2 || n == 3) {
    C("spdbtnDspFormTactTimeCalc")->setEnabled(false);
    if (n == 2) {
      auto* c = C<QComboBox>("cmbNoGainAdjsting");
      const int set = DatRcrdAdjsted.NoGainSetTuned;
      // Offline or with a single gain set the choice is 0. Otherwise it is the set recorded for
      // the tuned gains, or set 1 when none is recorded, which keeps set 0 from being preselected.
      c->setCurrentIndex(!Online() || QntSets() < 2 ? 0 : set != -1 ? set : 1);
    }
  } else if (n == 4) {
    // The values to compare with when the page is left. While a restart is pending the earlier
    // ones are kept, so changes made since then are still noticed.
    if (Online() && !FlgRestartPend) form_->ValSMotionInit = ValSMotionNow();
    if (Online() && RefreshGainTestRun) RefreshGainTestRun();
    if (EnterTestRunPage) EnterTestRunPage();
    C("spdbtnDspFormTactTimeCalc")->setEnabled(true);
  } else if (n == 5) {
    if (g->parentWidget() != C("pnlSaveDataLogTuned")) {
      gpbPos_ = g->pos();
      g->setParent(C("pnlSaveDataLogTuned"));
      g->move(g->x(), 5);
      g->show();
    }
    g->setEnabled(true);
    SetGroupColor(g, true);
    C("edtSelectModelComment")->setEnabled(true);
    // Tab order: the record group, then the two save buttons.
    QWidget::setTabOrder(g, C("bitbtnSaveDataSave"));
    QWidget::setTabOrder(C("bitbtnSaveDataSave"), C("bitbtnSaveDataOverWrt"));
    // Online the user picks the gain set whose gains count as the ones before tuning; offline a
    // plain display takes its place.
    C("cmbNoGain")->setVisible(Online());
    C("pnlNoGain")->setVisible(!Online());
    if (Online()) C("lblNoGainSaved")->show();
    C("spdbtnDspFormTactTimeCalc")->setEnabled(true);
  }
}

void TTuneWizard::Next() {
  // The page number is taken once, before the steps run, and decides the step, the following page
  // and the panel to hide.
  const int page = form_->NoPage;
  try {
    switch (page) {
      case 0: NextModel(); break;
      case 1: NextLoad(); break;
      case 2: NextMethod(); break;
      case 3: NextManual(); break;
      case 4:
        if (!NextTestRun()) return;
        break;
      case 5:
        if (!NextSave()) return;
        break;
      default: return;
    }
    const bool manual = Checked("rdbTuningMethodSimpleManual");
    const int cap = tune::CapTune().CapTuningMethod;
    // With CapTuningMethod 0 the gains go to the controller on leaving the load page. Otherwise
    // NextMethod or NextManual writes them, after calculating them.
    if (page == 1 && cap == 0 && Online() && WrtGainToCntlr && WrtGainToCntlr() != 0) return;
    const int next = wiz::NextPageTo(page, cap, manual);
    // The test run is set up while the old page is still showing, so that a failure leaves the
    // user there with a message.
    if (next == 4 && InitTestRunSetting) {
      if (const int code = InitTestRunSetting(); code != 0) {
        ShowErr(code);
        return;
      }
    }
    // Reached when the step's checks have passed; hiding the panel earlier would leave a refused
    // step with no page on screen.
    C(wiz::PageTblRavEriZevi[size_t(page)].Panel)->hide();
    form_->NoPage = next;
    EnterPage();
  } catch (const SStay&) {
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, form_->CodeLang, 0x30);
    // An error drops the manual table. The quiet stay above does not, so a user who declined a
    // question can go on with the same manual entries.
    if (DeleteManualTbl) DeleteManualTbl();
  } catch (...) {
    ShowErr(17);
    if (DeleteManualTbl) DeleteManualTbl();
  }
}

// Takes over the whole result of the model step at once, so that the record, its original and the
// figures derived from it belong to the same model.
void TTuneWizard::ApplyModel(const wiz::SModelOut& o) {
  DatRcrdAdjsted = o.Rec;
  DatRcrdAdjstedOrg = o.Org;
  NoRcrdAdjsted = o.NoRcrd;
  Lead = o.Lead;
  TypeMotion = o.TypeMotion;
  CffcntFrctnViscs = o.CffcntFrctnViscs;
  TrqFrctnDynamic = o.TrqFrctnDynamic;
  InrtiaTotal = o.InrtiaTotal;
  NoGainSet = o.NoGainSet;
}

// Reads DatRcrdAdjsted, so ApplyModel has to run before it. The first two entries depend on the
// record, which shifts the others; NextModel therefore looks an entry up by its text and not by a
// fixed index.
void TTuneWizard::FillBaseGain(bool fromRecord) {
  auto* c = C<QComboBox>("cmbTuningMethodBaseGain");
  c->clear();
  if (!wiz::IsEmptyGainBefore(DatRcrdAdjsted)) c->addItem(RavCaption(17));
  if (fromRecord) c->addItem(RavCaption(105));
  for (int capNo : kCapBaseGainItems) c->addItem(RavCaption(capNo));
  c->setCurrentIndex(0);
  C<QComboBox>("cmbTuningMethodDirectionality")->setCurrentIndex(0);
}

void TTuneWizard::NextModel() {
  const bool isNew = Checked("rdbSelectModelNewTuningModel");
  wiz::SModelOut o;
  if (isNew) {
    wiz::SModelNewIn in;
    in.Model = Text("cmbSelectModelNewKindModel");
    in.Stroke = Text("edtSelectModelNewKindModelStroke");
    in.Lead = Text("cmbSelectModelNewKindModelLead");
    in.KindDat = int16_t(Text("cmbSelectModelNewKindData") == RavCaption(kCapStandard) ? 0 : 1);
    in.Attitude = Attitude;
    if (Online()) {
      std::array<int32_t, 6> g{};
      // ParaInit holds six values per gain set, so the first six are those of set 0.
      for (int i = 0; i < 6; ++i) g[size_t(i)] = form_->ParaInit.Val[size_t(i)];
      in.GainsSet0 = g;
    }
    o = wiz::NextModelNew(Fn(), in);
  } else {
    // The number passed is the position among the filtered candidates, not the library's record
    // number.
    o = wiz::NextModelRcrd(Fn(), Cands, Text("edtSelectModelNumerator"), Attitude);
  }
  Raise(o.Code);
  // Taken over only now: a refusal above changed nothing.
  ApplyModel(o);
  if (isNew) {
    SetText("pnlTypeInformation", Text("cmbSelectModelNewKindModel"));
    SetText("pnlLeadLength", Text("cmbSelectModelNewKindModelLead"));
    SetText("pnlStrokeLength", Text("edtSelectModelNewKindModelStroke"));
    C("bitbtnSaveDataOverWrt")->setEnabled(false);
    FillBaseGain(false);
    for (const char* n : {"edtMassTransportAssignment", "pnlMassTransport_Jt", "pnlMassTransport_Bm",
                          "pnlMassTransport_Dm"})
      SetText(n, {});
  } else {
    SetText("pnlTypeInformation", Text("pnlModelLogKindDataSlcted"));
    SetText("pnlLeadLength", Text("pnlLeadLogKindDataSlcted"));
    SetText("pnlStrokeLength", Text("pnlStrokeLogKindDataSlcted"));
    FillBaseGain(true);
    const SDatRcrdAdjsted& r = DatRcrdAdjsted;
    if (r.CodeMethod == -1) {
      // CodeMethod -1 with NoRule -1 is the rated band; CodeMethod -1 with another NoRule is
      // simple tuning by a rule.
      C<QRadioButton>(r.NoRule == -1 ? "rdbTuningMethodSetStandardControlZone" : "rdbTuningMethodSimpleTuning")
          ->setChecked(true);
      if (r.NoRule >= 0 && r.NoRule <= 3) C<QComboBox>("cmbTuningMethodTuningRule")->setCurrentIndex(r.NoRule);
    } else {
      auto* base = C<QComboBox>("cmbTuningMethodBaseGain");
      // CodeMethod 3 looks for caption 220, for example. A caption that is not in the list gives
      // -1, which max turns into the first entry.
      const int i = r.CodeMethod >= 0 && r.CodeMethod <= 6 ? base->findText(RavCaption(kCapBaseGain[r.CodeMethod])) : 0;
      base->setCurrentIndex(std::max(i, 0));
      C<QComboBox>("cmbTuningMethodDirectionality")->setCurrentIndex(std::clamp<int>(r.NoDirManual, 0, 3));
      C<QRadioButton>("rdbTuningMethodSimpleManual")->setChecked(true);
    }
    C("bitbtnSaveDataOverWrt")->setEnabled(true);
    if (o.Ident) {
      SetText("pnlMassTransport_Jt", Fixed(r.InrtiaIdent, 9));
      SetText("pnlMassTransport_Bm", Fixed(r.ViscsIdent, 9));
      SetText("pnlMassTransport_Dm", Fixed(r.TrqFrctnIdent, 6));
    } else {
      for (const char* n : {"pnlMassTransport_Jt", "pnlMassTransport_Bm", "pnlMassTransport_Dm"}) SetText(n, {});
    }
    QString load;
    // TypeMotion was set by ApplyModel just before and picks the number format, so this cannot
    // move above it.
    if (CnvValToTextFrmt(r.LoadCrrier, TypeMotion == 0 ? wiz::kFrmtLoadLinear : wiz::kFrmtLoadRotary, &load) != 0)
      ToolErr(17);
    SetText("edtMassTransportAssignment", load);
  }
  SetUnitCrrierLoad();
  // Carrier-load method: offline only the typed load.
  const bool ident = Online() && tune::CapTune().CapSysIdentify;
  C("rdbMassTransportSystemIdentification")->setEnabled(ident);
  {
    // Both radios are silenced, since checking one also switches the other. The handler would
    // otherwise run in the middle of this; it is called once, directly, below.
    const QSignalBlocker quiet(C("rdbMassTransportAssignment")), quiet2(C("rdbMassTransportSystemIdentification"));
    C<QRadioButton>(ident ? "rdbMassTransportSystemIdentification" : "rdbMassTransportAssignment")->setChecked(true);
  }
  SelectMethodMassTransport();
  QString max;
  CnvValToTextFrmt(o.LoadMax, TypeMotion == 0 ? wiz::kFrmtLoadLinear : wiz::kFrmtLoadRotary, &max);
  SetText("edtMassTransport_MassTransport", max);
  for (const char* n : {"edtMassTransportVelocity", "edtMassTransportAcceleration", "edtMassTransportDeceleration"})
    SetText(n, {});
  // Identification needs a controller axis, so offline its load and position fields are emptied.
  if (!Online())
    for (const char* n : {"edtMassTransport_MassTransport", "edtMassTransportStartPosition",
                          "edtMassTransportEndPosition"})
      SetText(n, {});
  C<QComboBox>("cmbSlctFinPosSysIdentify")->setCurrentIndex(0);
  // Comes last, because it measures the header texts set above.
  LayoutHdrModel();
}

void TTuneWizard::NextLoad() {
  wiz::SLoadIn in;
  in.Typed = Checked("rdbMassTransportAssignment");
  in.Load = Text("edtMassTransportAssignment");
  in.Jt = Text("pnlMassTransport_Jt");
  in.Bm = Text("pnlMassTransport_Bm");
  in.Dm = Text("pnlMassTransport_Dm");
  in.NoModel = DatRcrdAdjsted.NoModel;
  in.Lead = Lead;
  in.Stroke = DatRcrdAdjsted.Stroke;
  in.Attitude = Attitude;
  in.KindMotor = form_->KindMotor;
  in.TypeMotion = TypeMotion;
  const wiz::SLoadOut o = wiz::NextLoad(Fn(), in);
  // Raised before anything is taken over, so a refused load leaves the record and the totals as
  // they were.
  Raise(o.Code);
  DatRcrdAdjsted.LoadCrrier = o.LoadCrrier;
  InrtiaTotal = o.InrtiaTotal;
  CffcntFrctnViscs = o.CffcntFrctnViscs;
  TrqFrctnDynamic = o.TrqFrctnDynamic;
  // The identified figures go into the record when they were measured; a typed load does not write
  // them.
  if (!in.Typed) {
    DatRcrdAdjsted.InrtiaIdent = o.InrtiaIdent;
    DatRcrdAdjsted.ViscsIdent = o.ViscsIdent;
    DatRcrdAdjsted.TrqFrctnIdent = o.TrqFrctnIdent;
  }
  SelectTuningMethod();
  for (const char* n : {"lblNoGainAdjsting", "cmbNoGainAdjsting"}) C(n)->setVisible(Online());
  C("cmbTestRunGainDsp")->setEnabled(Online());
  if (tune::CapTune().CapTuningMethod == 0)
    for (const char* n : {"gpbTestRunSimpleTuningSetting", "gpbTestRunSimpleManualTuning", "gpbTestRunMassTransport"})
      C(n)->hide();
}

// The method radios: the rule for simple tuning, base gain and direction
// for manual tuning.
void TTuneWizard::SelectTuningMethod() {
  const bool simple = Checked("rdbTuningMethodSimpleTuning"), manual = Checked("rdbTuningMethodSimpleManual");
  for (const char* n : {"cmbTuningMethodTuningRule", "lblTuningMethodTuningRule"}) C(n)->setEnabled(simple);
  for (const char* n : {"cmbTuningMethodBaseGain", "lblTunningMethodBaseGain", "cmbTuningMethodDirectionality",
                        "lblTuningMethodDirectionality"})
    C(n)->setEnabled(manual);
}

void TTuneWizard::RunCalcGainTuned(int method) {
  // Collects what earlier pages left in the members. method is 0 for the rated band, 1 for a
  // tuning rule and 2 for manual tuning. NoRuleSmplTune has to be set before the call, because it
  // is passed on as the rule.
  wiz::SGainIn in;
  in.Method = method;
  in.NoModel = DatRcrdAdjsted.NoModel;
  in.Lead = Lead;
  in.Stroke = DatRcrdAdjsted.Stroke;
  in.InrtiaTotal = InrtiaTotal;
  in.CffcntFrctnViscs = CffcntFrctnViscs;
  in.TrqFrctnDynamic = TrqFrctnDynamic;
  in.Rule = NoRuleSmplTune;
  in.Typed = Checked("rdbMassTransportAssignment");
  in.ViscsManual = Checked("chkManualTuningSeasonViscs");
  in.FilterOff = Checked("chkDsbFilter");
  // Manual tuning takes its adjustments from the ManualAdj hook. Without the hook, or when it
  // reports failure, the step ends in tool error 30.
  if (method == 2 && (!ManualAdj || !ManualAdj(&in.Adj))) ToolErr(30);
  // The calculation works on copies. They replace the members only after Raise has passed, so a
  // failed calculation leaves the last valid record and gains in place.
  SDatRcrdAdjsted rec = DatRcrdAdjsted;
  wiz::STuned tuned;
  Raise(wiz::CalcGainTuned(Fn(), in, &rec, &tuned));
  DatRcrdAdjsted = rec;
  Tuned = tuned;
  DspGainTuned();
}

void TTuneWizard::DspGainTuned() {
  const SDatRcrdAdjsted& r = DatRcrdAdjsted;
  int32_t noGain = 0;
  // The position gain is shown as the number the library derives from the stored value, not as the
  // stored value itself.
  if (Call(Fn().CalcNoGainSrvRavEriZevi, int32_t(r.GainPosTuned), &noGain) != 0) ToolErr(31);
  SetGains("pnlTestRunGainTuned_", {Num(noGain), Num(r.GainFfTuned), Num(Tuned.VelLoopP), Num(Tuned.VelLoopI),
                                    Num(r.FilterTrqTuned), Num(r.NoBandCrrntTuned)});
  SetText("pnlTestRunNoGainAdjsted", xfer::NoGainSetText(NoGainSetWrt ? NoGainSetWrt() : -1));
}

void TTuneWizard::NextMethod() {
  if (Checked("rdbTuningMethodSimpleManual")) {
    // The manual page's preparation belongs to the manual page.
    if (!PrepManualTuning) ToolErr(59);
    Raise(PrepManualTuning());
    DatRcrdAdjsted.NoRule = int16_t(NoRuleSmplTune);
    return;
  }
  const bool simple = Checked("rdbTuningMethodSimpleTuning");
  // -1 marks the record as not tuned manually; DspGainBeforeAfter then reads the method from
  // NoRule.
  DatRcrdAdjsted.CodeMethod = -1;
  if (simple) {
    const QString t = Text("cmbTuningMethodTuningRule");
    // Any text other than the first three captions counts as rule 3.
    NoRuleSmplTune = t == RavCaption(101) ? 0 : t == RavCaption(102) ? 1 : t == RavCaption(103) ? 2 : 3;
    SetText("pnlTestRunTuningRule", RavCaption(52));
    SetText("lbllTestRunBaseGain", RavCaption(32));
    SetText("pnlTestRunBaseGain", t);
    C<QGroupBox>("gpbTestRunSimpleManualTuning")->setTitle(RavCaption(189));
    C("gpbTestRunSimpleManualTuning")->show();
    C("lblTestRunDirectionality")->hide();
  } else {
    NoRuleSmplTune = -1;
    SetText("pnlTestRunTuningRule", RavCaption(51));
    C("gpbTestRunSimpleManualTuning")->hide();
    for (const char* n : {"pnlTestRunBaseGain", "pnlTestRunContents", "pnlTestRunDirectionality"}) SetText(n, {});
  }
  // Has to follow the choice of NoRuleSmplTune above, which it passes to the calculation.
  RunCalcGainTuned(simple ? 1 : 0);
  if (Online() && WrtGainToCntlr && WrtGainToCntlr() != 0) throw SStay{};
  // The rule enters the record only once the calculation and, online, the write to the controller
  // have succeeded.
  DatRcrdAdjsted.NoRule = int16_t(NoRuleSmplTune);
}

void TTuneWizard::NextManual() {
  if (Checked("chkDsbFilter") && MsgBoxRavEriZevi(RavConfText(45), 0x44) != kIdYes) throw SStay{};
  // Set before the calculation, because RunCalcGainTuned works on a copy of the record taken at
  // its start.
  DatRcrdAdjsted.FlgViscs = Checked("chkManualTuningSeasonViscs") ? 1 : 0;
  RunCalcGainTuned(2);
  SetText("pnlTestRunContents", Text("cmbManualTuningContents"));
  if (Online() && WrtGainToCntlr && WrtGainToCntlr() != 0) throw SStay{};
}

// Leaves the test run after settling a pending restart and any changed S-motion parameters.
// Writing those back can itself leave a restart pending; the page then stays, and the next click
// on Next offers that restart. False keeps the page without a message of its own.
bool TTuneWizard::NextTestRun() {
  if (!RestartIfPending()) return false;
  auto* g = C("gpbSelectModelTuningLogData");
  g->setEnabled(true);
  SetGroupColor(g, true);
  // S-motion parameters changed by the test run: keep them or write back.
  if ((Online() && !KeepOrWriteBackSMotion(true)) || FlgRestartPend) return false;
  ClearDspRcrdAdjsted();
  if (DspGainBeforeAfter(DatRcrdAdjsted) != 0) return false;
  auto* c = C<QComboBox>("cmbNoGain");
  // Without the entry for the record's own gains, the list holds just set numbers, so the index
  // equals the set; the set chosen for the tuned gains is preselected, or 0 if there is none.
  if (c->findText(RavCaption(182)) < 0) c->setCurrentIndex(NoGainSet != -1 ? NoGainSet : 0);
  else c->setCurrentIndex(0);
  // Setting the index in code does not emit activated, so the gains before tuning are fetched by
  // this call.
  NoGainChange();
  return true;
}

// Asks for confirmation and then resets the wizard for another run: header and manual table are
// cleared, the new-model side is chosen and both files are read again.
bool TTuneWizard::NextSave() {
  const QString text = RavConfText(tune::CapTune().CapTuningMethod == 1 ? 32 : 36);
  if (MsgBoxRavEriZevi(text, 0x24) != kIdYes) return false;
  for (const char* n : {"pnlTypeInformation", "pnlLeadLength", "pnlStrokeLength"}) SetText(n, {});
  if (DeleteManualTbl) DeleteManualTbl();
  C<QRadioButton>("rdbSelectModelNewTuningModel")->setChecked(true);
  SideClick();
  // A failure has already shown its own message, so the page just stays.
  if (InitPageSelectModel() != 0) return false;
  if (Online() && ReflectActuatorSetCntlr) ReflectActuatorSetCntlr();
  return true;
}

void TTuneWizard::Back() {
  const int page = form_->NoPage;
  if (page == 1) {
    // A record file that is not there yet (nothing saved) is no failure.
    const int r = ReadFileRcrdAdjsted();
    if (r != 0 && r != kRcrdNotRead) {
      ShowErr(39);
      return;
    }
  }
  if (page == 3) {
    // Going back discards the manual table, so the user has to agree first.
    if (MsgBoxRavEriZevi(RavConfText(18), 0x24) != kIdYes) return;
    if (DeleteManualTbl) DeleteManualTbl();
  }
  if (page == 4 && Online()) {
    // A pending restart is settled before the S-motion values are compared with those read on
    // entering the page.
    if (!RestartIfPending()) return;
    if (tune::CapTune().CapSMotionPara == 1 && !KeepOrWriteBackSMotion(false)) return;
  }
  if (page == 1 && Checked("rdbSelectModelLogTuningModel")) SelectRcrd(EBrowse::Select);
  C(wiz::PageTblRavEriZevi[size_t(page)].Panel)->hide();
  form_->NoPage = wiz::BackPageTo(page, tune::CapTune().CapTuningMethod, Checked("rdbTuningMethodSimpleManual"));
  EnterPage();
}

// ---- Carrier load and identification settings ------------------------------------------

namespace {
// Labels, edits, buttons and panels directly inside a group.
void SetEnabledGroup(QWidget* g, bool on) {
  // QLabel is a QFrame, so that cast catches labels as well as panels. Widgets nested deeper are
  // not reached themselves, but Qt disables them along with their parent.
  for (QWidget* w : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (qobject_cast<QFrame*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)) w->setEnabled(on);
}
}  // namespace

void TTuneWizard::SelectMethodMassTransport() {
  const bool typed = Checked("rdbMassTransportAssignment");
  for (const char* n : {"lblMassTransportAssignment", "edtMassTransportAssignment"}) C(n)->setEnabled(typed);
  for (const char* n : {"gpbMassTransportSettingSystem", "gpbMassTransportResultRun"}) {
    SetGroupColor(C(n), !typed);
    SetEnabledGroup(C(n), !typed);
  }
  for (const char* n : {"spdbtnSaveCsvBitmapMovResultSysIdentify", "spdbtnCopyToClipboardBitmapMovResultSysIdentify",
                        "spdbtnMassTransportResultRunGraphHorizontalExtension",
                        "spdbtnMassTransportResultRunGraphHorizontalReduction",
                        "spdbtnMassTransportResultRunGraphVerticalExtension",
                        "spdbtnMassTransportResultRunGraphVerticalReduction", "rdbMassTransportResultRunGraphVelocity",
                        "rdbMassTransportResultRunGraphCurrent", "cmbSlctFinPosSysIdentify"})
    C(n)->setEnabled(!typed);
  // NextModel calls this while the load page is still hidden. Focus is moved only when the page
  // can be seen; otherwise EnterPage sets it.
  if (C("pnlMassTransport")->isVisible()) {
    auto* e = C<QLineEdit>(typed ? "edtMassTransportAssignment" : "edtMassTransportStartPosition");
    e->setFocus();
    e->selectAll();
  }
}

void TTuneWizard::EnblCtrlSysIdentify(bool on) {
  for (const char* n : {"edtMassTransportStartPosition", "edtMassTransportEndPosition",
                        "edtMassTransport_MassTransport", "edtMassTransportAcceleration",
                        "edtMassTransportDeceleration", "edtMassTransportVelocity",
                        "bitbtnSetPtnRunFastestSysIdentify", "cmbSlctFinPosSysIdentify",
                        "bitbtnMassTransportStartSystemIdentification", "spdbtnSaveCsvBitmapMovResultSysIdentify"})
    C(n)->setEnabled(on);
}

// Captions and field formats of the carrier load by the model's motion type.
void TTuneWizard::SetUnitCrrierLoad() { form_->ApplyUnitCrrierLoad(TypeMotion == 0 ? 0 : 1); }

// ---- Model page captions and the model header -----------------------------------------

void TTuneWizard::SetCaptionLeadStroke(int model, int side) {
  int32_t type = 0;
  // If the motion type cannot be read, for example for model number -1, the captions of a linear
  // actuator are used.
  if (Call(Fn().GetTypeMotionRavEriZevi, int32_t(model), &type) != 0) type = 0;
  const QString pfx = side ? "lblSelectModelLogKindModel" : "lblSelectModelNewKindModel";
  const char* const sfxs[2] = {"Lead", "Stroke"};
  for (int i = 0; i < 2; ++i) {
    const char* sfx = sfxs[i];
    auto* l = form_->Ctrl<QLabel>(pfx + QLatin1String(sfx));
    if (!l) ToolErr(16);
    // The label grows or shrinks with its caption; it keeps its place.
    l->setText(RavCaption(kCapLeadStroke[i][type == 1 ? 1 : 0]));
    l->adjustSize();
  }
}

void TTuneWizard::LayoutHdrModel() {
  const char* side =
      Checked("rdbSelectModelNewTuningModel") ? "lblSelectModelNewKindModel" : "lblSelectModelLogKindModel";
  const std::pair<const char*, const char*> hdr[2] = {{"lblLeadLength", "Lead"}, {"lblStrokeLength", "Stroke"}};
  for (const auto& [to, from] : hdr) {
    auto* l = C<QLabel>(to);
    // Copies the caption from the side in use, where SetCaptionLeadStroke has already chosen the
    // wording for the motion type.
    l->setText(form_->Ctrl<QLabel>(QLatin1String(side) + QLatin1String(from))->text());
    l->adjustSize();
  }
  const char* row[6] = {"lblTypeInformation", "pnlTypeInformation", "lblLeadLength",
                        "pnlLeadLength",      "lblStrokeLength",    "pnlStrokeLength"};
  int widths = 0;
  for (const char* n : row) widths += C(n)->width();
  // Aligns the row to the right: five gaps of 10 between six widgets make 50, and 8 stay free at
  // the edge. In a panel 1000 wide with widgets of 600 together, x starts at 342 and the last
  // widget ends at 992.
  int x = C("pnlModelInformation")->width() - widths - 58;
  for (const char* n : row) {
    QWidget* w = C(n);
    w->move(x, w->y());
    x += w->width() + 10;
  }
}

// ---- Records: gains before tuning and another record file -------------------------------

void TTuneWizard::NoGainChange() {
  if (!Online()) return;
  const QString t = Text("cmbNoGain");
  // The text is either caption 182, for the record's own gains, or a set number, for the gains in
  // ParaInit. The original record is passed as well, because an earlier choice may have replaced
  // the gains before tuning in DatRcrdAdjsted.
  if (!wiz::ChooseGainBefore(t, RavCaption(182), form_->ParaInit.Val.data(), form_->ParaInit.Val.size(),
                             DatRcrdAdjstedOrg, &DatRcrdAdjsted))
    return;
  DspGainBeforeAfter(DatRcrdAdjsted);
}

void TTuneWizard::OpenFileDatRcrdAdjsted() {
  const auto holdsRcrd = [](const QString& f) {
    // A folder counts as holding records when at least one file with this ending is in it.
    return !QDir(f).entryList({QStringLiteral("*.oksd")}, QDir::Files).isEmpty();
  };
  const QString folder = wiz::RcrdOpenFolder(form_->NameFileRcrdAdjsted, programFolder_, dataFolder_, holdsRcrd);
  const QString filter = RavLangBlock(RavLang()) == 0 ? QStringLiteral("調整記録ﾃﾞｰﾀﾌｧｲﾙ (*.oksd)")
                                                      : QStringLiteral("Adjustment record file (*.oksd)");
  // A hook, when set, takes the place of Qt's file dialog.
  const QString path = OpenFileDlg ? OpenFileDlg(folder, filter)
                                   : QFileDialog::getOpenFileName(form_, QString(), folder, filter);
  if (path.isEmpty()) return;
  // Kept so that a failed attempt can go back to the file in use.
  const QString before = form_->NameFileRcrdAdjsted;
  bool ok = false;
  Guard(80, [&] {
    form_->NameFileRcrdAdjsted = path;
    // A file the library refuses is stopped here, before the page is rebuilt with it.
    if (Call(Fn().ReadFileDatRcrdAdjstedRavEriZevi, path.toStdU16String().c_str()) != 0) ToolErr(80);
    // InitPageSelectModel returns 0 even when the records could not be taken over, so rcrdRead_ is
    // tested as well.
    if (InitPageSelectModel() != 0 || rcrdRead_ != 0) ToolErr(80);
    ok = true;
  });
  if (!ok) {
    // The window goes on with the file it had: with no file, the next save
    // would write the default record file anew and lose its records.
    form_->NameFileRcrdAdjsted = before;
    // Rebuilds the page from the earlier file, since the failed attempt may already have changed
    // the lists and the library's records.
    Guard(11, [this] { InitPageSelectModel(); });
  } else {
    C<QRadioButton>("rdbSelectModelLogTuningModel")->setChecked(true);
    Guard(5, [this] { SideClick(); });
  }
  if (Online() && ReflectActuatorSetCntlr) ReflectActuatorSetCntlr();
  SetText("lblNameFileDatRcrdAdjsted", form_->NameFileRcrdAdjsted.section(u'/', -1));
}

// ---- Online: restart offers and the S-motion parameters of the test run ------------------

// A restart left pending by a write is offered; false keeps the page.
bool TTuneWizard::RestartIfPending() {
  if (!FlgRestartPend) return true;
  // A declined or failed restart leaves the flag set, so the next attempt to leave the page asks
  // again.
  if (!OfferRestart || !OfferRestart()) return false;
  FlgRestartPend = 0;
  // Reads the gains shown on the test-run page again once the restart is done.
  if (RefreshGainTestRun) RefreshGainTestRun();
  return true;
}

// The S-motion values written back while the window is locked: 0, or -1
// (tool error 75 shown).
int TTuneWizard::WrtValSMotionInit() {
  const uint16_t addrRatio = axes_ ? axes_->ItemAddr(form_->NoAxis, 8, xfer::kItemRatioSMotion) : uint16_t(0);
  const wiz::SParaList l =
      wiz::ListValSMotion(form_->ValSMotionInit, QntSets(), form_->ParaInit.Addr.data(), addrRatio);
  form_->setEnabled(false);
  // The flag and the locked form enclose the write. Both are undone before the result is looked
  // at, so a failed write does not leave the window locked; a return in between would.
  form_->FlgWrtPara = 1;
  const int rc = WrtParaList ? WrtParaList(l, &FlgRestartPend) : -1;
  form_->FlgWrtPara = 0;
  form_->setEnabled(true);
  if (rc != 0) ShowErr(75);
  return rc == 0 ? 0 : -1;
}

// S-motion parameters changed since the test-run page was entered
// (confirmation 35): Yes keeps them (Next: the tuned set's feed-forward
// gain too), No writes the values before back. False keeps the page.
bool TTuneWizard::KeepOrWriteBackSMotion(bool next) {
  const wiz::SValSMotion now = ValSMotionNow();
  if (wiz::FirstChangedSMotion(now, form_->ValSMotionInit, QntSets()) < 0) return true;
  switch (MsgBoxRavEriZevi(RavConfText(35), 0x23)) {
    case kIdYes: {
      // The kept values become the new reference, so the same change is not asked about twice.
      form_->ValSMotionInit = now;
      const int set = DatRcrdAdjsted.NoGainSetTuned;
      // Entries 0..3 are the feed-forward gains by set, so set 2 reads entry 2. The bounds leave
      // out -1 and keep the ratio in entry 4 from being taken for a gain.
      if (next && tune::CapTune().CapTuningMethod == 1 && set >= 0 && set < 4)
        DatRcrdAdjsted.GainFfTuned = int16_t(form_->ValSMotionInit[size_t(set)]);
      return true;
    }
    // The write can leave a restart pending. On the way back that keeps the page; on the way on
    // this returns true and NextTestRun tests the flag itself.
    case kIdNo: WrtValSMotionInit(); return next || !FlgRestartPend;
    default: return false;
  }
}

void TTuneWizard::RefreshGainAll() {
  if (RefreshGainTestRun) RefreshGainTestRun();
  DspGainBeforeAfter(DatRcrdAdjsted);
}

// Without the hook a single gain set is assumed.
int TTuneWizard::QntSets() const { return QntGainSet ? QntGainSet() : 1; }

}  // namespace tavi

#include "moc_TuneWizard.cpp"
