/*
 * Adds the simple tuning to the position editor as a panel that shows one axis's actuator and
 * loads and switches the cycle-time mode. The panel edits cur_ and keeps in cntlr_ what the
 * controller holds; a dialog that makes them differ leads to a question and a write, and cntlr_
 * follows when the write succeeds. While the mode is on, the table's row hook has new rows filled
 * from cur_, and the overshoot check judges a row with the same setting. enb_ is decided once in
 * the constructor, and writing_ blocks the dialogs and the row fill until a write has ended.
 */
#include "position/tune/ui/SmplTunePanel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "position/PntAsk.h"
#include "position/PntCols.h"
#include "position/tune/ActWrite.h"
#include "position/tune/ui/SmplTuneDlgs.h"
#include "position/ui/EditGrid.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

namespace {

constexpr unsigned kPanelWarn = kMbOk | kMbIconWarning;
// Between the mode button and the two panels, and between the columns of
// each panel.
constexpr int kGapPanels = 5;

// The frame set here is more than looks: EnblActuatorPanel tells values from captions by it.
QLabel* ValuePanel(QWidget* parent, const char* name, const QString& sample) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setMinimumWidth(l->fontMetrics().horizontalAdvance(sample) + 8);
  return l;
}

QLabel* Caption(QWidget* parent, const char* name, int msg) {
  auto* l = new QLabel(MsgTextAbs(msg), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The mode button's lamp.
QIcon Led(bool on) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(on ? QColor(0, 220, 0) : QColor(0, 80, 0));
  p.setPen(Qt::black);
  p.drawEllipse(1, 1, 12, 12);
  return QIcon(pm);
}

// setColor without a group sets the colour for all palette groups, so the grey follows the
// argument and not the widget's enabled state.
void SetValueFont(QLabel* l, bool on) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, on ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
  l->setPalette(p);
}

}  // namespace

// The form is the panel's parent and deletes it. A panel is returned even when the tuning is not
// available; it is then hidden and has no height.
CSmplTunePanel* AttachSmplTune(TEditPntForm* form, SSmplTuneEnv env) {
  auto* panel = new CSmplTunePanel(form, std::move(env));
  form->AttachTunePanel(panel, panel);
  return panel;
}

CSmplTunePanel::CSmplTunePanel(TEditPntForm* form, SSmplTuneEnv env)
    : QFrame(form), form_(form), env_(std::move(env)), axis_(form->Table().AxisEdit) {
  setObjectName(QStringLiteral("pnlSmplTune"));
  // Column 13 names gain sets or carrier loads (every online editor).
  CPntTable& t = form_->Table();
  if (t.IsOnline) {
    const bool gain = ColTitleGainSet(axis_);
    form_->Grid()->SetHeader(kColGain, FormatMsg(MsgTextAbs(199), {MsgTextAbs(gain ? 528 : 1180), MsgTextAbs(gain ? 529 : 1181)}));
  }
  int fallback = 0;
  // The order of the tests matters: the drive kind is asked only once the axis number is known not
  // to be negative. fallback stays 0 unless ChkEnbSmplTune is reached and sets it.
  enb_ = t.IsOnline && EnvSetting.Prt == 1 && axis_ >= 0 && ChkEnbSmplTune(axis_, env_.libVisible, &fallback) &&
         ChkEnbTuneDrvKind(axis_, GetDrvKindAxis(axis_)) && t.QntPnt != 0;
  // Runs for a disabled panel too, so the widget members are never null. The signals that Build
  // connects end in handlers that test enb_ or just refresh the display.
  Build();
  form_->SetAccFromVel->setVisible(false);
  form_->SetAccVelFromDistnc->setVisible(false);
  // Returning here leaves the table without a row hook and the menu action without a handler, so
  // the editor works as if there were no tuning.
  if (!enb_) {
    form_->JudgeRiskOvershoot->setVisible(false);
    ctOptimz_ = false;
    hide();
    setMaximumHeight(0);
    return;
  }
  // Both copies start from the same words. Later their difference decides whether a dialog's
  // result has to be written to the controller.
  ActWords w{};
  GetActuatorSetCache(axis_, &w);
  ActFromWords(w, &cur_);
  ActFromWords(w, &cntlr_);
  if (fallback) {
    // The custom data failed: shown as not set, the controller's words kept.
    cur_.NoModel = cur_.NoLead = 0xFFFF;
    cur_.Stroke = 0;
    cur_.Flags = 0;
    cur_.Spare = 0;
  }
  // The actuator texts come first because ShowLoadSet decides from those texts whether there is a
  // setting at all.
  if (ShowActuatorSet() != 0) Warn(1959);
  if (ShowLoadSet() != 0) Warn(1960);
  const ActWords cw = ActToWords(cur_);
  // The load unit and the derived data are taken only for a setting that ChkActuatorSet answers
  // with 1; without one the panel stays empty and no warning is due.
  if (ChkActuatorSet(cw[0], cw[1]) == 1) {
    if (ShowLoadUnit() != 0) Warn(1960);
    if (SetDatDerivedActuator(&cur_, axis_) != 0) Warn(1968);
  }
  form_->JudgeRiskOvershoot->setVisible(true);
  connect(form_->JudgeRiskOvershoot, &QAction::triggered, this, [this] { JudgeRiskOvershootClick(); });
  // The table calls this for the defaults of a row. It holds a plain pointer to the panel, so the
  // panel must exist for as long as the table may call it.
  t.RowDefaultsHook = [this](int pnt) { FillRow(pnt); };
  // The mode starts on when type, lead, stroke and posture all have a text. It needs the texts
  // shown above, so it cannot move up.
  SetModeCTOptimz(ValuesFilled());
  // The first fill offers speed and acceleration from the distance. FillRow hands out the address
  // of this member, so a later choice is kept for the next row.
  method_ = 1;
  show();
}

void CSmplTunePanel::Build() {
  bitbtnCTOptimz = new QToolButton(this);
  bitbtnCTOptimz->setObjectName(QStringLiteral("bitbtnCTOptimz"));
  bitbtnCTOptimz->setText(MsgTextAbs(1192));
  bitbtnCTOptimz->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bitbtnCTOptimz->setIcon(Led(false));
  FitModeButton();
  bitbtnCTOptimz->installEventFilter(this);

  pnlSlctAct_SmplTune = new QFrame(this);
  pnlSlctAct_SmplTune->setObjectName(QStringLiteral("pnlSlctAct_SmplTune"));
  pnlSlctAct_SmplTune->setFrameStyle(QFrame::Panel | QFrame::Raised);
  int32_t len = -1;
  // The table pointer is tested because Build also runs when the tuning is disabled. Without a
  // length the sample is 30 digits wide, otherwise at least 20.
  if (SmplTuneLib().fn) len = SmplTuneLib().fn->GetMaxLenStrTypeActuatorRavEriZevi();
  const QString typeSample = len < 0 ? QStringLiteral("012345678901234567890123456789")
                                     : QString(std::max(len, int32_t(20)), QLatin1Char('0'));
  pnlTypeDat_SmplTune = ValuePanel(pnlSlctAct_SmplTune, "pnlTypeDat_SmplTune", MsgTextAbs(1216));
  pnlTypeAct_SmplTune = ValuePanel(pnlSlctAct_SmplTune, "pnlTypeAct_SmplTune", typeSample);
  pnlLead_SmplTune = ValuePanel(pnlSlctAct_SmplTune, "pnlLead_SmplTune", QStringLiteral("012345"));
  pnlStroke_SmplTune = ValuePanel(pnlSlctAct_SmplTune, "pnlStroke_SmplTune", QStringLiteral("012345"));
  pnlDir_SmplTune = ValuePanel(pnlSlctAct_SmplTune, "pnlDir_SmplTune", QStringLiteral("0123456"));
  lblLead_SmplTune = Caption(pnlSlctAct_SmplTune, "lblLead_SmplTune", 1146);
  lblStroke_SmplTune = Caption(pnlSlctAct_SmplTune, "lblStroke_SmplTune", 1148);
  btnSlctAct_SmplTune = new QPushButton(MsgTextAbs(1151), pnlSlctAct_SmplTune);
  btnSlctAct_SmplTune->setObjectName(QStringLiteral("btnSlctAct_SmplTune"));
  auto* ga = new QGridLayout(pnlSlctAct_SmplTune);
  ga->setContentsMargins(5, 3, 5, 3);
  ga->setHorizontalSpacing(kGapPanels);
  const std::pair<QLabel*, QLabel*> cols[] = {
      {Caption(pnlSlctAct_SmplTune, "lblTypeDat_SmplTune", 1215), pnlTypeDat_SmplTune},
      {Caption(pnlSlctAct_SmplTune, "lblTypeAct_SmplTune", 1145), pnlTypeAct_SmplTune},
      {lblLead_SmplTune, pnlLead_SmplTune},
      {lblStroke_SmplTune, pnlStroke_SmplTune},
      {Caption(pnlSlctAct_SmplTune, "lblDir_SmplTune", 1150), pnlDir_SmplTune}};
  for (int i = 0; i < 5; ++i) {
    ga->addWidget(cols[i].first, 0, i);
    ga->addWidget(cols[i].second, 1, i);
  }
  ga->addWidget(btnSlctAct_SmplTune, 1, 5);

  pnlSetLoad_SmplTune = new QFrame(this);
  pnlSetLoad_SmplTune->setObjectName(QStringLiteral("pnlSetLoad_SmplTune"));
  pnlSetLoad_SmplTune->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // The axis is tested first, as this also runs for an editor without a valid axis.
  lblNoLoad_SmplTune = Caption(pnlSetLoad_SmplTune, "lblNoLoad_SmplTune",
                               axis_ >= 0 && GetDrvKindAxis(axis_) == 2 ? 1157 : 1156);
  cmbNoLoad_SmplTune = new QComboBox(pnlSetLoad_SmplTune);
  cmbNoLoad_SmplTune->setObjectName(QStringLiteral("cmbNoLoad_SmplTune"));
  // The index is the pattern number itself. It is used directly as the load index and as the
  // default gain set, so the entries must stay in this order.
  for (int i = 0; i < 4; ++i) cmbNoLoad_SmplTune->addItem(QString::number(i));
  InstallListKeyFilter(cmbNoLoad_SmplTune);
  lblDspLoad_SmplTune = Caption(pnlSetLoad_SmplTune, "lblDspLoad_SmplTune", 1159);
  pnlDspLoad_SmplTune = ValuePanel(pnlSetLoad_SmplTune, "pnlDspLoad_SmplTune", QStringLiteral("123.456"));
  pnlDspLoad_SmplTune->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  btnSetLoad_SmplTune = new QPushButton(MsgTextAbs(1158), pnlSetLoad_SmplTune);
  btnSetLoad_SmplTune->setObjectName(QStringLiteral("btnSetLoad_SmplTune"));
  auto* gl = new QGridLayout(pnlSetLoad_SmplTune);
  gl->setContentsMargins(5, 3, 5, 3);
  gl->setHorizontalSpacing(kGapPanels);
  gl->addWidget(lblNoLoad_SmplTune, 0, 0);
  gl->addWidget(cmbNoLoad_SmplTune, 1, 0);
  gl->addWidget(lblDspLoad_SmplTune, 0, 1, Qt::AlignRight);
  gl->addWidget(pnlDspLoad_SmplTune, 1, 1);
  gl->addWidget(btnSetLoad_SmplTune, 1, 2);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(5, 8, 5, 2);
  row->setSpacing(kGapPanels);
  row->addWidget(bitbtnCTOptimz);
  row->addWidget(pnlSlctAct_SmplTune);
  row->addWidget(pnlSetLoad_SmplTune);
  row->addStretch(1);

  // Connected after the combo is filled: the first addItem moves its index from -1 to 0, which
  // would call the change handler before the panel is ready.
  connect(btnSlctAct_SmplTune, &QPushButton::clicked, this, [this] { btnSlctAct_SmplTuneClick(); });
  connect(btnSetLoad_SmplTune, &QPushButton::clicked, this, [this] { btnSetLoad_SmplTuneClick(); });
  connect(bitbtnCTOptimz, &QToolButton::clicked, this, [this] { bitbtnCTOptimzClick(); });
  connect(cmbNoLoad_SmplTune, &QComboBox::currentIndexChanged, this, [this] { cmbNoLoad_SmplTuneChange(); });
}

// A caption 150 pixels wide gives 150 * 2 / 3 + 30 = 130. The product is taken first so that the
// integer division drops less than one pixel.
void CSmplTunePanel::FitModeButton() {
  // Two thirds of the caption's width on one line and 30 pixels: the lamp
  // and the longer of the two lines side by side, narrower than Qt's own
  // hint, which adds the width of two spaces and a margin, so that the
  // panel fits a window on a 1280 x 800 screen in the program's font.
  bitbtnCTOptimz->setFixedWidth(bitbtnCTOptimz->fontMetrics().horizontalAdvance(bitbtnCTOptimz->text()) * 2 / 3 + 30);
}

// Qt sends FontChange after the new font is in place, so the metrics are already the new ones. The
// event is passed on, not swallowed.
bool CSmplTunePanel::eventFilter(QObject* watched, QEvent* e) {
  // The window's font chosen in the main window's menu.
  if (watched == bitbtnCTOptimz && e->type() == QEvent::FontChange) FitModeButton();
  return QFrame::eventFilter(watched, e);
}

void CSmplTunePanel::Warn(int msg) { form_->AskUi().Box(MsgTextAbs(msg), kPanelWarn); }

// Reads the labels, not cur_. After cur_ changes, ShowActuatorSet has to run before this gives the
// right answer.
bool CSmplTunePanel::ValuesFilled() const {
  return ChkTextFilled4(pnlTypeAct_SmplTune->text(), pnlLead_SmplTune->text(), pnlStroke_SmplTune->text(),
                        pnlDir_SmplTune->text());
}

// The texts are fetched together before any label is touched, so a failure returns -1 and leaves
// the earlier display standing, with ValuesFilled still answering for it.
int CSmplTunePanel::ShowActuatorSet() {
  const ActWords w = ActToWords(cur_);
  SActTexts t;
  if (GetTextActuatorSet(w[0], w[1], &t) != 0) return -1;
  pnlTypeDat_SmplTune->setText(t.Product);
  pnlTypeAct_SmplTune->setText(t.Type);
  pnlLead_SmplTune->setText(t.Lead);
  pnlStroke_SmplTune->setText(t.Stroke);
  pnlDir_SmplTune->setText(t.Posture);
  lblLead_SmplTune->setText(t.LeadLabel);
  lblStroke_SmplTune->setText(t.StrokeLabel);
  return 0;
}

int CSmplTunePanel::ShowLoadUnit() {
  const int type = TypeMotion(cur_.NoModel);
  if (type < 0) return -1;
  lblDspLoad_SmplTune->setText(MsgTextAbs(type == 1 ? 1160 : 1159));
  return 0;
}

// Shows the load of the chosen pattern. A missing setting is not an error: the widgets are
// disabled, the text is cleared and 0 is returned, so the callers show no warning.
int CSmplTunePanel::ShowLoadSet() {
  const bool filled = ValuesFilled();
  for (QWidget* w : std::initializer_list<QWidget*>{cmbNoLoad_SmplTune, lblNoLoad_SmplTune, lblDspLoad_SmplTune,
                                                    pnlDspLoad_SmplTune})
    w->setEnabled(filled);
  if (!filled) {
    btnSetLoad_SmplTune->setEnabled(false);
    pnlDspLoad_SmplTune->clear();
    return 0;
  }
  const SPntEditEnv& e = form_->Env();
  // The callback is optional. When the tuning window works on this same axis, the loads must not
  // be set from here as well.
  const bool tuneHere = e.tuneWindowAxis && e.tuneWindowAxis() == axis_;
  // Enabled only when the motion step is 0. With another step and no tuning window on this axis,
  // neither line applies and the button keeps the state it had.
  if (form_->MotionStep() == 0 && !tuneHere) btnSetLoad_SmplTune->setEnabled(true);
  if (tuneHere) btnSetLoad_SmplTune->setEnabled(false);
  QString text;
  const int rc = GetTextLoadActuatorSet(cur_, cmbNoLoad_SmplTune->currentIndex(), &text);
  pnlDspLoad_SmplTune->setText(text);
  return rc;
}

// Walks the children, so a label added to the frame is covered without a change here. The
// selection button is no QLabel and stays usable when the values are grey.
void CSmplTunePanel::EnblActuatorPanel(bool on) {
  for (QObject* o : pnlSlctAct_SmplTune->children())
    if (auto* l = qobject_cast<QLabel*>(o)) {
      l->setEnabled(on);
      if (l->frameStyle() != QFrame::NoFrame) SetValueFont(l, on);
    }
}

// The button for setting the loads is not handled here; ShowLoadSet decides about it.
void CSmplTunePanel::EnblLoadPanel(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{lblNoLoad_SmplTune, cmbNoLoad_SmplTune, lblDspLoad_SmplTune,
                                                    pnlDspLoad_SmplTune})
    w->setEnabled(on);
  SetValueFont(pnlDspLoad_SmplTune, on);
}

// One place for all that depends on the mode: lamp, colours and the gain set given to new rows,
// which is -1 when the mode is off. ShowLoadSet comes last because it may disable again what
// EnblLoadPanel enabled.
void CSmplTunePanel::SetModeCTOptimz(bool on) {
  ctOptimz_ = on;
  bitbtnCTOptimz->setIcon(Led(on));
  EnblActuatorPanel(on);
  EnblLoadPanel(on);
  form_->Table().DefaultGainSet = on ? cmbNoLoad_SmplTune->currentIndex() : -1;
  if (on && ShowLoadSet() != 0) Warn(1960);
}

void CSmplTunePanel::bitbtnCTOptimzClick() {
  if (!enb_) return;
  if (ctOptimz_) {
    SetModeCTOptimz(false);
    form_->JudgeRiskOvershoot->setVisible(false);
  } else if (ValuesFilled()) {
    SetModeCTOptimz(true);
    UpdatePanelByRow(form_->Grid()->Row());
    form_->JudgeRiskOvershoot->setVisible(true);
  }
}

void CSmplTunePanel::cmbNoLoad_SmplTuneChange() {
  // Only while the mode is on; otherwise the -1 set by SetModeCTOptimz would be overwritten and
  // new rows would get a gain set.
  if (ctOptimz_) form_->Table().DefaultGainSet = cmbNoLoad_SmplTune->currentIndex();
  if (ShowLoadSet() != 0) Warn(1960);
}

// Shows the panels active for a row with no values yet and grey for a filled one. The cells from
// the speed column up to column 16, or the last column if that comes first, are looked at, so a
// row with nothing but a position counts as empty.
void CSmplTunePanel::UpdatePanelByRow(int row) {
  if (!enb_ || !ctOptimz_ || writing_) return;
  const CPntTable& t = form_->Table();
  bool empty = true;
  for (int c = kColVel; c < t.QntCol() && c <= 16; ++c) empty = empty && t.Cell(c, row).isEmpty();
  EnblActuatorPanel(empty);
  EnblLoadPanel(empty);
  if (empty && ShowLoadSet() != 0) Warn(1960);
}

// Takes a setting from outside for both copies, so a change that was shown but not written is
// dropped and the two agree again.
void CSmplTunePanel::SetActuatorSetting(const std::array<uint32_t, 6>& words) {
  if (!enb_) return;
  ActFromWords(words, &cur_);
  ActFromWords(words, &cntlr_);
  if (ShowActuatorSet() != 0) Warn(1959);
  if (ShowLoadSet() != 0) Warn(1960);
}

// Loads the data file for this axis and for the data kind of the current setting again, so that
// later look-ups by model number read the matching data. A failure is not reported here.
void CSmplTunePanel::Activated() {
  if (!enb_) return;
  const int kind = GetDrvKindAxis(axis_);
  (void)LoadFileAtrDatActuator(kind, GetVariantDrvTune(axis_, kind), (cur_.Flags & kActFlagCustom) ? 1 : 0);
}

// ---- Actuator and loads ------------------------------------------------------------------------

void CSmplTunePanel::btnSlctAct_SmplTuneClick() {
  if (!enb_ || writing_) return;
  const int kind = GetDrvKindAxis(axis_);
  bool ok = false;
  // The dialog's constructor throws an int when its model list cannot be built. The dialog edits
  // cur_ directly, so after OK the new setting is already in place.
  try {
    ok = env_.actuatorDlg ? env_.actuatorDlg(form_, GetVariantDrvTune(axis_, kind), kind, &cur_, form_->AskUi())
                          : [&] {
                              TSetActuator_SmplTuneForm dlg(form_, GetVariantDrvTune(axis_, kind), kind, &cur_,
                                                            form_->AskUi());
                              dlg.setFont(form_->font());
                              return dlg.exec() == QDialog::Accepted;
                            }();
  } catch (int) {
    Warn(1957);
    return;
  }
  if (!ok) return;
  if (!SameActWords(cur_, cntlr_)) {
    // A new actuator setting takes back the mark that loads were set. The loads themselves go to
    // -1, not set, only when model, lead, posture or data kind changed; after a change of the
    // stroke alone they stay.
    cur_.Flags = uint8_t(cur_.Flags & ~kActFlagLoadSet);
    const ActWords w = ActToWords(cntlr_);
    if (IsActuatorSetChanged(w[0], w[1], cur_.NoModel, cur_.NoLead, cur_.Flags & kActFlagVertical,
                             cur_.Flags & kActFlagCustom))
      cur_.Load = {-1, -1, -1, -1};
    AskAndWrite(1957, [this] { AfterActuator(); });
    return;
  }
  // Equal to the controller's words: nothing to write, but the display is still refreshed.
  AfterActuator();
}

// The common end of an actuator change, written or not. Each step needs the one before it, so the
// first failure shows its message and stops the chain; AfterLoad comes last because the load text
// depends on the new model.
void CSmplTunePanel::AfterActuator() {
  if (ShowActuatorSet() != 0) return Warn(1959);
  const ActWords w = ActToWords(cur_);
  if (ChkActuatorSet(w[0], w[1]) == 1) {
    if (ShowLoadUnit() != 0) return Warn(1960);
    if (SetDatDerivedActuator(&cur_, axis_) != 0) return Warn(1968);
  }
  AfterLoad();
}

// ShowLoadSet enables the load widgets whenever a setting exists, so the grey of the switched-off
// mode has to be applied after it. With the mode on, the current row has the last word.
void CSmplTunePanel::AfterLoad() {
  if (ShowLoadSet() != 0) return Warn(1960);
  if (ctOptimz_) {
    EnblLoadPanel(true);
    UpdatePanelByRow(form_->Grid()->Row());
  } else {
    EnblLoadPanel(false);
  }
}

void CSmplTunePanel::btnSetLoad_SmplTuneClick() {
  if (!enb_ || writing_) return;
  bool ok = false;
  try {
    ok = env_.loadDlg ? env_.loadDlg(form_, &cur_, form_->AskUi()) : [&] {
      TSetLoadCrrier_SmplTuneForm dlg(form_, &cur_, form_->AskUi());
      dlg.setFont(form_->font());
      return dlg.exec() == QDialog::Accepted;
    }();
  } catch (int) {
    Warn(1958);
    return;
  }
  if (!ok) return;
  // A result of zero means the controller already has these loads, so there is no question and no
  // write.
  if (CmpLoadActuatorSet(&cur_, cntlr_)) {
    AskAndWrite(1958, [this] { AfterLoad(); });
    return;
  }
  AfterLoad();
}

// The write of the setting: the editor refuses to close and its controls
// rest while the job runs; the controller copy follows only a successful
// write, a failed one is reported.
void CSmplTunePanel::AskAndWrite(int failMsg, std::function<void()> then) {
  // Without a Yes the new values stay in cur_ and on the panel while cntlr_ keeps the old ones.
  // The next dialog closed with OK therefore finds the difference again and asks once more.
  if (form_->AskUi().Box(MsgTextAbs(1975), kMbYesNo | kMbIconQuestion) != kIdYes) return then();
  form_->SetLockClose(true);
  CPntTable& t = form_->Table();
  // The table's change mark is put aside for the length of the job and restored at its end, so
  // unsaved points are still known as unsaved.
  const bool chg = t.IsChgPnt;
  t.IsChgPnt = false;
  form_->DisableCtrlsForWrite();
  writing_ = true;
  // The setting as sent. cntlr_ is later taken from this copy and not from cur_, which
  // SetActuatorSetting may replace while the job runs.
  const SDatActuator written = cur_;
  // Runs after this method has returned, so what it needs is captured by value. writing_ is
  // cleared first, because UpdatePanelByRow, reached through then(), does nothing while it is set.
  auto end = [this, chg, failMsg, written, then](int rc) {
    writing_ = false;
    if (rc == 0) {
      // The second button is the default, so Enter alone does not restart the controller.
      if (form_->AskUi().Box(MsgTextAbs(213), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes &&
          env_.restartCntlr)
        env_.restartCntlr(axis_);
      const ActWords w = ActToWords(written);
      ActFromWords(w, &cntlr_);
    } else {
      Warn(failMsg);
    }
    // From here on success and failure share one path: the setting is requested again, the
    // controls and the change mark come back, the editor may close, and then() refreshes the panel
    // last.
    ReqActuatorSet(axis_);
    form_->SetEnblCtrls();
    form_->Table().IsChgPnt = chg;
    form_->SetLockClose(false);
    then();
  };
  // If the write is refused at once, the end step runs here with -1. Otherwise the editor would
  // stay locked and its controls disabled.
  if (WrtActuatorSetToCntlr(cur_, axis_, this, end, env_.writeDeadlineMs) != 0) end(-1);
}

// ---- Cycle-time fill and overshoot check -------------------------------------------------------

SCTEnv CSmplTunePanel::CtEnv() const {
  // The decimals and the pattern are copied at the time of the call, but PosOfRow reads the table
  // whenever it is asked. A number outside the table gives an empty text: with 100 points, 0 to 99
  // are valid.
  const CPntTable& t = form_->Table();
  SCTEnv e;
  e.Axis = axis_;
  e.PosDecimals = t.LenDecPos;
  e.VelDecimals = t.InptLmtCol[kColVel].Decimals;
  e.AccDecimals = t.InptLmtCol[kColAcc].Decimals;
  e.ComboPattern = cmbNoLoad_SmplTune->currentIndex();
  e.PosOfRow = [this](int n) {
    const CPntTable& tb = form_->Table();
    return n >= 0 && n < tb.QntPnt ? tb.Cell(kColPos, n) : QString();
  };
  return e;
}

// A copy of the texts. Changes made to it reach the table only when the caller writes them back,
// as FillRow does.
SCTRow CSmplTunePanel::RowOf(int pnt) const {
  const CPntTable& t = form_->Table();
  SCTRow r;
  r.No = pnt;
  r.Pos = t.Cell(kColPos, pnt);
  r.Vel = t.Cell(kColVel, pnt);
  r.Acc = t.Cell(kColAcc, pnt);
  r.Dcl = t.Cell(kColDcl, pnt);
  r.Mode = t.Cell(kColAccMode, pnt);
  r.Inc = t.Cell(kColInc, pnt);
  r.Gain = t.Cell(kColGain, pnt);
  return r;
}

void CSmplTunePanel::FillRow(int pnt) {
  if (!enb_ || !ctOptimz_ || writing_) return;
  SCTRow row = RowOf(pnt);
  // False means cancelled or not computed; the row is then left as it was and not marked as
  // changed. The dialogs this call needs come back through SlctMethod, SetRng and Msg below.
  if (!FillRowCTOptimz(cur_, CtEnv(), &method_, &row, CtUi())) return;
  CPntTable& t = form_->Table();
  // Only these three cells are written back. The marking follows so that the filled row counts as
  // edited.
  t.SetCell(kColVel, pnt, row.Vel);
  t.SetCell(kColAcc, pnt, row.Acc);
  t.SetCell(kColDcl, pnt, row.Dcl);
  t.SetChgPnt(pnt, true);
}

void CSmplTunePanel::JudgeRiskOvershootClick() {
  if (!enb_) return;
  // Judges the bottom row of the selection with the setting on the panel, which may differ from
  // the controller's if a write was declined.
  JudgeRiskOvershoot(cur_, CtEnv(), RowOf(form_->Grid()->SelBottom()), CtUi());
}

bool CSmplTunePanel::SlctMethod(int16_t* method) {
  TSlctMethod_CTOptimzForm dlg(form_, method);
  dlg.setFont(form_->font());
  return dlg.exec() == QDialog::Accepted;
}

bool CSmplTunePanel::SetRng(int posDecimals, int16_t* kind, int32_t* distance, int16_t* start, int16_t* end) {
  // The dialog takes end before start, the reverse of this method's own order.
  TSetRng_SmplTuneForm dlg(form_, posDecimals, kind, distance, end, start, form_->AskUi());
  dlg.setFont(form_->font());
  return dlg.exec() == QDialog::Accepted;
}

void CSmplTunePanel::Msg(const QString& text, unsigned flags) { form_->AskUi().Box(text, flags); }

}  // namespace tavi
