/*
 * Shows the maintenance values of one axis beside editors that overwrite them, plus a few target
 * values that go through a separate transfer sequence, seq_. The row table drives the layout: the
 * widgets are built from it once, the panels are repainted from mapped items, and the update
 * buttons check the entry before queuing a command. A timer tick repaints, advances seq_ by one
 * step and unlocks the target buttons when a transfer ends. Widgets must exist before anything
 * fills or shows them, so the constructor's order matters. A restart agreed to on closing is run
 * by a later tick, not by the close handler.
 */
#include "alarm/mainte/MainteInfoForm.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "common/RadioGroup.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/RtcCalendar.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kTickMs = 80;
constexpr int kErrInputData = 0x122;
constexpr uint16_t kModelRegenerative = 0xAE32;  // FMAX is the regenerated voltage
// A span row uses the edit, hour and minute columns. A time editor stretches over the hour and
// minute columns, so the buttons of all row kinds line up in the last one.
constexpr int kColLabel = 0, kColPanel = 1, kColArrow = 2, kColEdit = 3, kColHour = 4, kColMinute = 5,
              kColButton = 6;

// The function-local static is constructed on first use, so the hook can be set or read at any
// point of program start. It is shared by all windows of this class.
std::function<int(int)>& RestartHook() {
  static std::function<int(int)> hook;
  return hook;
}

// Takes the first character of the configured separator and falls back to a point when the setting
// is empty.
QChar DecimalPointChar() {
  const QString& dp = EnvSetting.DecimalPoint;
  return dp.isEmpty() ? QLatin1Char('.') : dp.front();
}

// The result code is dropped and v starts at 0, so a caller that must tell a missing item from a
// zero asks HasItem first. The cast keeps the bit pattern: -1 comes back as 0xFFFFFFFF, which
// FillPageControls treats as no value.
uint32_t ItemValue(int axis, int area, int item) {
  int32_t v = 0;
  GetMapItemLong(axis, area, item, 0, &v);
  return uint32_t(v);
}

// Address 0 counts as absent even when the lookup itself succeeds.
bool HasItem(int axis, int area, int item) {
  uint16_t addr = 0;
  return GetMapItemAddr(axis, area, item, 0, &addr) == 0 && addr != 0;
}

QLabel* NewPanel(QWidget* parent, int w) {
  auto* p = new QLabel(parent);
  p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  p->setMinimumWidth(18 * w + 4);
  return p;
}

QLabel* NewArrow(QWidget* parent) { return new QLabel(QStringLiteral("< < <"), parent); }

}  // namespace

// The hook's result decides what happens to the window: 0 leaves it open, anything else closes it.
// With no hook set, RunRestart uses -1 and closes.
void SetMainteRestart(std::function<int(int axis)> restart) { RestartHook() = std::move(restart); }

// ---- The filtered edit -----------------------------------------------------------

CMainteEdit::CMainteEdit(QWidget* parent) : QLineEdit(parent) {
  // A context menu paste or a drop would change the text without passing keyPressEvent, where the
  // accept filters run.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setAlignment(Qt::AlignRight);
}

// Describes what the next key would act on: the selected range if there is one, otherwise the
// caret position.
SEditText CMainteEdit::Current() const {
  SEditText t;
  t.Text = text();
  if (hasSelectedText()) {
    t.SelStart = selectionStart();
    t.SelLen = int(selectedText().size());
  } else {
    t.SelStart = cursorPosition();
  }
  return t;
}

// Sorts keys into deletions, insertions and the rest. The first two ask their filter before the
// text changes; the rest goes to the base class untouched.
void CMainteEdit::keyPressEvent(QKeyEvent* e) {
  const bool backspace = e->key() == Qt::Key_Backspace;
  // Cut is put to the filter as a Delete, with backspace false.
  if (backspace || e->key() == Qt::Key_Delete || e->matches(QKeySequence::Cut)) {
    if (acceptDelete && !acceptDelete(Current(), backspace)) return;
    QLineEdit::keyPressEvent(e);
    return;
  }
  QString insertText;
  // Paste has to be tested before the modifiers, or Ctrl+V would fall into the next branch and
  // reach the base class unfiltered.
  if (e->matches(QKeySequence::Paste)) {
    insertText = QGuiApplication::clipboard()->text();
  } else if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QLineEdit::keyPressEvent(e);  // caret moves, select all, copy
    return;
  } else {
    insertText = e->text();
  }
  if (insertText.isEmpty() || !insertText.front().isPrint()) {
    QLineEdit::keyPressEvent(e);  // Tab, Enter, Escape, the caret keys
    return;
  }
  if (acceptInsert && !acceptInsert(Current(), insertText)) return;
  QString ins = insertText;
  // The filter has already judged the text with the local separator; the field itself holds a
  // point. With a comma as separator, "1,5" is stored as "1.5".
  ins.replace(DecimalPointChar(), QLatin1Char('.'));
  insert(ins);
  // Runs once the new text is in place, and not after deletions.
  if (afterInsert) afterInsert();
}

// ---- The window ------------------------------------------------------------------

TMainteInfoForm::TMainteInfoForm(QWidget* owner, int axis) : QWidget(owner), axis_(axis), seq_(axis) {
  // An accepted close destroys the window, which is why RunRestart watches it through a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("MainteInfoForm"));
  QFont f = owner ? owner->font() : font();
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(AxisCaptionText(axis, 958));
  // Bit 2 reports the clock and bit 3 the overload target: 0x0C gives both, 0x04 the clock alone.
  // Both must be known before BuildRows, since BuildTargets leaves out the overload row and
  // FillPageControls greys the time stamps by them.
  if (HasItem(axis, mi::SUP2.Area, mi::SUP2.Item)) {
    const uint32_t sup2 = ItemValue(axis, mi::SUP2.Area, mi::SUP2.Item);
    clockAvailable_ = (sup2 >> 2) & 1u;
    overloadAvailable_ = (sup2 >> 3) & 1u;
  }
  BuildRows();
  FillPageControls();
  // The target buttons stay locked until the first read ends, fails or finds the axis busy;
  // Timer1Timer unlocks them.
  SetTargetButtons(false);
  ShowTargets();
  ShowMainteValues();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The read is set up before the timer runs, so the first tick already has a step to carry out.
  seq_.StartRead();
  Timer1->start();
}

TMainteInfoForm::~TMainteInfoForm() = default;

QSize TMainteInfoForm::sizeHint() const { return QWidget::sizeHint(); }

// Index 0 is kilometres, index 1 metres. The odometer item itself is held in metres; the choice
// affects display and entry.
bool TMainteInfoForm::OdometerInMetres() const { return rgDspUnitOdom->ItemIndex() == 1; }

// Builds the upper panel with the current values and targets, then the pages, then the gauge. The
// unit is applied last because its handler relabels and repaints widgets made in the earlier
// steps.
void TMainteInfoForm::BuildRows() {
  const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
  const bool ext = EnvSetting.EnbMainteExt != 0;
  // The model code is the upper half of the controller id; it selects the alternative captions
  // further down.
  const bool regen = (GetCntlrId(axis_) >> 16) == kModelRegenerative;
  auto* top = new QVBoxLayout(this);

  PanelTop = new QWidget(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  auto* grid = new QGridLayout(PanelTop);
  grid->setHorizontalSpacing(15);
  rgDspUnitOdom = new CRadioGroup(PanelTop);
  rgDspUnitOdom->setObjectName(QStringLiteral("rgDspUnitOdom"));
  rgDspUnitOdom->setTitle(MsgText(1242));
  rgDspUnitOdom->SetItems({MsgText(1243), MsgText(1244)});
  rgDspUnitOdom->SetColumns(2);
  rgDspUnitOdom->setMinimumSize(rgDspUnitOdom->sizeHint().expandedTo(QSize(16 * w, 3 * fontMetrics().height())));
  grid->addWidget(rgDspUnitOdom, 0, kColEdit, 1, 4, Qt::AlignRight);
  lblCrrntStat = new QLabel(MsgText(1230), PanelTop);
  lblCrrntStat->setObjectName(QStringLiteral("lblCrrntStat"));
  grid->addWidget(lblCrrntStat, 1, 0, 1, 3);

  // The vector gets its full size before any row is built, because BuildRow derives a row's index
  // from its address in rows_ and the handlers keep that index.
  rows_.resize(size_t(kMainteRowCount));
  for (int i = 0; i < kMainteRowCount; ++i) rows_[size_t(i)].Def = &kMainteRows[i];

  // The current values.
  int line = 2;
  for (int i = 0; i < kMainteCurrentRows; ++i) {
    SRow& r = rows_[size_t(i)];
    r.Present = HasItem(axis_, kAreaMainte, r.Def->Item);
    if (i == 2 && !r.Present) continue;  // no TFAN: its row is left out
    BuildRow(r, PanelTop, grid, line++);
    if (i == 2 && !ext) {
      r.Arrow->hide();
      r.Edit->hide();
      r.Button->hide();
    }
  }
  lblSettingOutput = new QLabel(MsgText(1231), PanelTop);
  lblSettingOutput->setObjectName(QStringLiteral("lblSettingOutput"));
  grid->addWidget(lblSettingOutput, line++, 0, 1, 3);
  // The line is passed by value; nothing else is added to this grid afterwards, so the advanced
  // number is not needed back.
  BuildTargets(grid, line);
  top->addWidget(PanelTop);

  // The pages.
  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  auto* bottom = new QVBoxLayout(PanelBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(PanelBottom);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  bottom->addWidget(PageControl1);
  std::vector<QGridLayout*> grids;
  for (int p = 1; p <= kMaintePages; ++p) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("Page%1").arg(p));
    auto* g = new QGridLayout(page);
    g->setHorizontalSpacing(15);
    // The row given the stretch takes up spare height, which keeps the value rows together at the
    // top of the page.
    g->setRowStretch(kMainteRowsPerPage, 1);
    PageControl1->addTab(page, QStringLiteral("Page%1").arg(p));
    grids.push_back(g);
  }
  for (int i = kMainteCurrentRows; i < kMainteRowCount; ++i) {
    SRow& r = rows_[size_t(i)];
    r.Present = HasItem(axis_, kAreaMainte, r.Def->Item);
    // Pages are numbered from 1 in the table, the layouts from 0 in the vector.
    QGridLayout* g = grids[size_t(r.Def->Page - 1)];
    BuildRow(r, g->parentWidget(), g, r.Def->Row);
    if (regen && r.Def->CaptionAlt) r.Label->setText(MsgText(r.Def->CaptionAlt));
  }
  top->addWidget(PanelBottom);
  // The pages are built even when they stay hidden, because FillPageControls uses the labels and
  // panels of their rows without checking for null.
  PanelBottom->setVisible(ext);

  CGauge = new QProgressBar(this);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(false);
  CGauge->setFixedHeight(fontMetrics().height() + 4);
  // Its room is kept while it is hidden: the window opens tall enough for
  // the reads that show it, instead of squeezing the panels when they do.
  QSizePolicy keep = CGauge->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  CGauge->setSizePolicy(keep);
  CGauge->hide();
  top->addWidget(CGauge);
  top->addStretch(1);

  const bool metres = (uint32_t(EnvSetting.Flg0) & kFlg0OdometerMetres) != 0;
  rgDspUnitOdom->SetItemIndex(metres ? 1 : 0);
  // The handler is called by hand and connected afterwards, so it runs exactly once here, even if
  // the stored unit equals the group's initial index. It also sets the odometer captions, which
  // depend on the unit.
  rgDspUnitOdomClick(metres ? 1 : 0);
  connect(rgDspUnitOdom, &CRadioGroup::ItemIndexChanged, this, [this](int i) { rgDspUnitOdomClick(i); });
}

// The row must be an element of rows_. A display row ends up with a label and a panel; its other
// pointers stay null, and later code tests them to learn what kind of row it has.
void TMainteInfoForm::BuildRow(SRow& r, QWidget* parent, QGridLayout* grid, int line) {
  const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
  const QString m = QString::fromLatin1(r.Def->Mnem);
  const int index = int(&r - rows_.data());
  r.Label = new QLabel(MsgText(r.Def->Caption), parent);
  r.Label->setObjectName(QStringLiteral("lbl") + m);
  r.Label->setContentsMargins(20, 0, 0, 0);
  r.Panel = NewPanel(parent, w);
  r.Panel->setObjectName(QStringLiteral("pnl") + m);
  grid->addWidget(r.Label, line, kColLabel);
  grid->addWidget(r.Panel, line, kColPanel);
  if (r.Def->Entry == MainteEntry::Display) return;
  r.Arrow = NewArrow(parent);
  r.Arrow->setObjectName(QStringLiteral("lblArw") + m);
  grid->addWidget(r.Arrow, line, kColArrow);
  const bool current = r.Def->Page == 0;
  if (r.Def->Entry == MainteEntry::Date) {
    r.Date = new QDateEdit(parent);
    r.Date->setObjectName(QStringLiteral("dtp%1_Date").arg(m));
    r.Date->setDisplayFormat(QStringLiteral("yy/MM/dd"));
    // The range matches the stored form, which keeps the year as an offset from 2000: RowValue
    // subtracts 2000 and FillPageControls adds it back.
    r.Date->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    r.Date->setDate(QDate(2000, 1, 1));
    r.Date->setCalendarPopup(true);
    r.Date->setContextMenuPolicy(Qt::NoContextMenu);
    // No mark for the current day in the drop-down calendar.
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    r.Date->calendarWidget()->setDateTextFormat(QDate::currentDate(), plain);
    r.Time = new QTimeEdit(parent);
    r.Time->setObjectName(QStringLiteral("dtp%1_Time").arg(m));
    r.Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    r.Time->setContextMenuPolicy(Qt::NoContextMenu);
    r.Date->setMinimumWidth(8 * w + 30);
    r.Time->setMinimumWidth(8 * w + 30);
    grid->addWidget(r.Date, line, kColEdit);
    grid->addWidget(r.Time, line, kColHour, 1, 2);
  } else {
    r.Edit = new CMainteEdit(parent);
    const bool span = r.Def->Entry == MainteEntry::DayHm;
    r.Edit->setObjectName(span ? QStringLiteral("edt%1_d").arg(m) : QStringLiteral("edt") + m);
    r.Edit->setMinimumWidth(span && !current ? 5 * w + 10 : 14 * w + 4);
    // The rule is worked out anew for each insertion, so a change of the odometer unit applies to
    // the very next key.
    r.Edit->acceptInsert = [this, index](const SEditText& t, const QString& ins) {
      return MainteInsertAccepted(EditRule(rows_[size_t(index)]), t, ins, DecimalPointChar());
    };
    // Day counts of spans have no delete filter; every deletion in them goes through.
    if (!span)
      r.Edit->acceptDelete = [this, index](const SEditText& t, bool backspace) {
        return MainteDeleteAccepted(EditRule(rows_[size_t(index)]), t, backspace);
      };
    if (span && !current) {
      r.Edit->afterInsert = [this, index] { AfterSpanKey(rows_[size_t(index)]); };
      r.Hour = new QComboBox(parent);
      r.Hour->setObjectName(QStringLiteral("cmb%1_hh").arg(m));
      r.Minute = new QComboBox(parent);
      r.Minute->setObjectName(QStringLiteral("cmb%1_mm").arg(m));
      for (int h = 0; h < 24; ++h) r.Hour->addItem(QString::asprintf("%02d", h));
      for (int n = 0; n < 60; ++n) r.Minute->addItem(QString::asprintf("%02d", n));
      // Connected after the lists are filled: adding the first entry moves the index from -1 to 0
      // and would already call the handler.
      connect(r.Hour, &QComboBox::currentIndexChanged, this, [this, index] { SpanComboChanged(rows_[size_t(index)], true); });
      connect(r.Minute, &QComboBox::currentIndexChanged, this,
              [this, index] { SpanComboChanged(rows_[size_t(index)], false); });
      grid->addWidget(r.Hour, line, kColHour);
      grid->addWidget(r.Minute, line, kColMinute);
    }
    grid->addWidget(r.Edit, line, kColEdit);
  }
  r.Button = new QPushButton(MsgText(653), parent);
  r.Button->setObjectName(QStringLiteral("btn") + m);
  grid->addWidget(r.Button, line, kColButton);
  connect(r.Button, &QPushButton::clicked, this, [this, index, current] {
    SRow& row = rows_[size_t(index)];
    if (current) btnUpdateTopClick(row);
    else btnUpdateBtmClick(row);
  });
}

void TMainteInfoForm::BuildTargets(QGridLayout* grid, int line) {
  const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
  for (int t = 0; t < kMainteTargets; ++t) {
    // This ends the loop instead of skipping one entry, so a target placed after this one in the
    // table would be left out too. The skipped row keeps null widgets, which the other methods
    // test for.
    if (t == kTargetOlwl && !overloadAvailable_) break;
    STargetRow& r = targets_[t];
    const QString m = QString::fromLatin1(MainteTargetTbl[t].Mnem);
    r.Label = new QLabel(PanelTop);
    r.Label->setObjectName(QStringLiteral("lbl") + m);
    r.Label->setContentsMargins(20, 0, 0, 0);
    r.Panel = NewPanel(PanelTop, w);
    r.Panel->setObjectName(QStringLiteral("pnl") + m);
    r.Arrow = NewArrow(PanelTop);
    r.Arrow->setObjectName(QStringLiteral("lblArw") + m);
    r.Edit = new CMainteEdit(PanelTop);
    r.Edit->setObjectName(QStringLiteral("edt") + m);
    r.Edit->setMinimumWidth(14 * w + 4);
    r.Edit->acceptInsert = [this, t](const SEditText& s, const QString& ins) {
      return MainteInsertAccepted(TargetRule(t), s, ins, DecimalPointChar());
    };
    r.Edit->acceptDelete = [this, t](const SEditText& s, bool backspace) {
      return MainteDeleteAccepted(TargetRule(t), s, backspace);
    };
    r.Button = new QPushButton(MsgText(653), PanelTop);
    r.Button->setObjectName(QStringLiteral("btn") + m);
    connect(r.Button, &QPushButton::clicked, this, [this, t] { btnUpdateTopParaClick(t); });
    grid->addWidget(r.Label, line, kColLabel);
    grid->addWidget(r.Panel, line, kColPanel);
    grid->addWidget(r.Arrow, line, kColArrow);
    grid->addWidget(r.Edit, line, kColEdit);
    grid->addWidget(r.Button, line, kColButton);
    ++line;
    // The grease heading takes a line of its own below the odometer target, so the targets after
    // it move down by one.
    if (t == kTargetOdot) {
      lblGreaseSupply = new QLabel(MsgText(1232), PanelTop);
      lblGreaseSupply->setObjectName(QStringLiteral("lblGreaseSupply"));
      lblGreaseSupply->setContentsMargins(20, 0, 0, 0);
      grid->addWidget(lblGreaseSupply, line++, kColLabel);
    }
  }
  // The odometer target gets its caption in rgDspUnitOdomClick instead, because it names the unit.
  targets_[kTargetTmct].Label->setText(MsgTextPara(357));
  if (targets_[kTargetOlwl].Label) targets_[kTargetOlwl].Label->setText(MsgText(1658));
}

// Gives the page editors their starting values once, at construction. Later changes on the axis
// reach the panels alone, so a tick does not overwrite what the user is typing.
void TMainteInfoForm::FillPageControls() {
  for (int i = kMainteCurrentRows; i < kMainteRowCount; ++i) {
    SRow& r = rows_[size_t(i)];
    if (!r.Present) {
      for (QWidget* c : std::initializer_list<QWidget*>{r.Label, r.Panel, r.Arrow, r.Edit, r.Button, r.Hour, r.Minute,
                                                       r.Date, r.Time})
        if (c) c->setEnabled(false);
      continue;
    }
    const uint32_t v = ItemValue(axis_, kAreaMainte, r.Def->Item);
    if (r.Def->Kind == kMkSpan && r.Hour) {
      // All ones means no value and is entered as 0 days 00:00. Otherwise 93784 s becomes 1 day,
      // 02 hours and 03 minutes; the remaining 4 seconds are dropped.
      const bool none = v == 0xFFFFFFFFu;
      r.Edit->setText(QString::number(none ? 0u : v / 86400u));
      r.Hour->setCurrentIndex(none ? 0 : int(v % 86400u / 3600u));
      r.Minute->setCurrentIndex(none ? 0 : int(v % 3600u / 60u));
    } else if (r.Def->Kind == kMkStamp && r.Date) {
      if (!clockAvailable_) {
        for (QWidget* c : std::initializer_list<QWidget*>{r.Label, r.Panel, r.Arrow, r.Date, r.Time, r.Button})
          c->setEnabled(false);
        continue;
      }
      SRtcDateTime t;
      // A stamp that does not convert is replaced by the value of item kMainteItemTimn. If that
      // fails as well, the editors keep the values they were built with.
      bool ok = CnvSecToDateRtc(v, &t) == 0;
      if (!ok && HasItem(axis_, kAreaMainte, kMainteItemTimn))
        ok = CnvSecToDateRtc(ItemValue(axis_, kAreaMainte, kMainteItemTimn), &t) == 0;
      if (ok) {
        r.Date->setDate(QDate(2000 + t.Year, t.Month, t.Day));
        r.Time->setTime(QTime(t.Hour, t.Minute, t.Second));
      }
    }
  }
  // Without the clock every time stamp of the pages is greyed, the
  // display-only one too.
  if (!clockAvailable_)
    for (SRow& r : rows_)
      if (r.Def->Kind == kMkStamp && r.Def->Page > 0) {
        r.Label->setEnabled(false);
        r.Panel->setEnabled(false);
      }
}

// Called on every tick, so a panel is redrawn just when its raw value differs from the last one
// drawn. Clearing Drawn forces a redraw of an unchanged value.
void TMainteInfoForm::ShowMainteValues() {
  const bool km = !OdometerInMetres();
  for (SRow& r : rows_) {
    if (!r.Present || !r.Panel) continue;
    const uint32_t v = ItemValue(axis_, kAreaMainte, r.Def->Item);
    if (r.Drawn && v == r.Shown) continue;
    r.Shown = v;
    r.Drawn = true;
    const bool current = r.Def->Page == 0;
    // Whole kilometres, rounded down: 12345 m shows as 12.
    if (current && r.Def->Item == 1 && km) r.Panel->setText(QString::number(v / 1000u));
    else r.Panel->setText(FormatMainteValue(v, r.Def->Kind, r.Def->Dec, current));
  }
}

// Keeps no record of what was drawn, as it runs on a finished read or a unit change and not on
// each tick. Targets without widgets or without a mapped item are skipped.
void TMainteInfoForm::ShowTargets() {
  const bool km = !OdometerInMetres();
  for (int t = 0; t < kMainteTargets; ++t) {
    if (!targets_[t].Panel) continue;
    const SMainteTarget& d = MainteTargetTbl[t];
    if (!HasItem(axis_, d.Area, d.Item)) continue;
    uint32_t v = ItemValue(axis_, d.Area, d.Item);
    if (t == kTargetOdot && km) v /= 1000u;
    targets_[t].Panel->setText(QString::number(v));
  }
}

void TMainteInfoForm::SetTargetButtons(bool on) {
  for (STargetRow& r : targets_)
    if (r.Button) r.Button->setEnabled(on);
}

// The timer is stopped for the length of the tick, since a message box runs its own event loop and
// further ticks could otherwise enter here and step seq_ again. It is started again at the end,
// except after a communication error or a restart.
void TMainteInfoForm::Timer1Timer() {
  Timer1->stop();
  ShowMainteValues();
  if (IsAxisCommErr(axis_)) {
    seq_.Abort();
    CGauge->hide();
    // The buttons are unlocked although the timer is off, because a new target write is one of the
    // ways that start it again.
    SetTargetButtons(true);
    return;  // the timer stays off
  }
  const int r = seq_.Tick();
  if (r == CMainteTargetSeq::kTargetsRead) {
    ShowTargets();
    SetTargetButtons(true);
  } else if (r == CMainteTargetSeq::kWriteFailed || r == CMainteTargetSeq::kLost) {
    SetTargetButtons(true);
    // With the axis off line the failure message is left out; the buttons are unlocked all the
    // same.
    if (IsAxisCnct(axis_))
      ShowMsgBox(QStringLiteral("%1 %2").arg(MsgText(101), MsgTextAbs(1732)), kMbIconStop | kMbTopMost);
  } else if (r == CMainteTargetSeq::kBusy) {
    // Another transfer holds the axis.
    SetTargetButtons(true);
    ShowMsgBox(MsgText(215), kMbIconWarning);
  }
  CGauge->setVisible(seq_.GaugeVisible());
  // The range goes first, because a progress bar ignores a value outside its current range.
  CGauge->setRange(0, seq_.GaugeMax());
  CGauge->setValue(seq_.GaugePos());
  // Both are needed: the sequence must have a restart outstanding, and the user must have agreed
  // to it in closeEvent.
  if (seq_.RestartPending() && restartRequested_) {
    RunRestart();
    return;
  }
  Timer1->start();
}

void TMainteInfoForm::RunRestart() {
  // Cleared before the hook runs, so that the close below does not ask about the same restart
  // again.
  seq_.ClearRestartPending();
  QPointer<TMainteInfoForm> self(this);
  const int rc = RestartHook() ? RestartHook()(axis_) : -1;
  // The hook may let the window be destroyed while it runs, so self is tested before the window is
  // touched.
  if (self && rc != 0) CloseFrameOf(this);
}

// Refuses to close while a transfer runs on a connected axis. An outstanding restart is then put
// to the user: yes postpones the close, no closes after a notice, and any other answer keeps the
// window open.
void TMainteInfoForm::closeEvent(QCloseEvent* e) {
  if (seq_.Busy() && IsAxisCnct(axis_)) {
    e->ignore();  // a transfer runs
    return;
  }
  seq_.Abort();  // the axis went off line: nothing more will come
  if (IsAxisCnct(axis_) && seq_.RestartPending()) {
    const int a = ShowMsgBox(MsgText(213), kMbYesNo | kMbIconQuestion | kMbDefButton2);
    if (a == kIdYes) {
      // The flag hands the restart to the next tick, which closes the window if the hook returns
      // nonzero. The timer may be off after a communication error, so it is started if needed.
      restartRequested_ = true;
      e->ignore();
      if (!Timer1->isActive()) Timer1->start();
      return;
    }
    if (a != kIdNo) {
      e->ignore();
      return;
    }
    ShowMsgBox(MsgText(405), kMbIconInformation);
  }
  Timer1->stop();
  e->accept();
}

// Switches captions, panels and already typed numbers to the new unit and stores the choice in
// EnvSetting, where the next window picks it up. Typed text is converted with whole numbers: 12345
// m becomes 12 km, and switching back gives 12000 m.
void TMainteInfoForm::rgDspUnitOdomClick(int index) {
  const bool metres = index == 1;
  SRow& odom = rows_[1];
  if (targets_[kTargetOdot].Label) {
    targets_[kTargetOdot].Label->setText(metres ? MsgTextPara(358) : MsgText(1245));
    ShowTargets();
  }
  if (odom.Label) odom.Label->setText(MsgText(metres ? 952 : 1102));
  // The raw value has not changed, so without this ShowMainteValues would skip the row and leave
  // the old unit on screen.
  odom.Drawn = false;
  for (QLineEdit* e : {static_cast<QLineEdit*>(odom.Edit), static_cast<QLineEdit*>(targets_[kTargetOdot].Edit)}) {
    // An empty field stays empty instead of turning into a 0 that could be sent.
    if (!e || e->text().isEmpty()) continue;
    const qulonglong v = e->text().toULongLong();
    e->setText(QString::number(metres ? v * 1000u : v / 1000u));
  }
  if (metres) EnvSetting.Flg0 |= kFlg0OdometerMetres;
  else EnvSetting.Flg0 &= ~uint32_t(kFlg0OdometerMetres);
  ShowMainteValues();
}

// The kilometre flags apply to the odometer among the current values alone. Page rows can carry
// the same item number, hence the test for page 0.
SMainteEdit TMainteInfoForm::EditRule(const SRow& r) const {
  SMainteEdit e;
  e.Kind = r.Def->Kind;
  e.Dec = r.Def->Dec;
  const bool odomKm = r.Def->Page == 0 && r.Def->Item == 1 && !OdometerInMetres();
  e.KmOdom = odomKm;
  e.KmLimit = odomKm;
  return e;
}

SMainteEdit TMainteInfoForm::TargetRule(int t) const {
  SMainteEdit e;
  e.Kind = kMkU32;
  e.Dec = MainteTargetTbl[t].Dec;
  e.IntDigits = MainteTargetTbl[t].IntDigits;
  e.KmLimit = t == kTargetOdot && !OdometerInMetres();
  return e;
}

// 49710 is the most whole days that 32 bits of seconds can hold: 4294967295 s is 49710 days, 6
// hours, 28 minutes and 15 seconds. Once that number has been typed, hours and minutes chosen
// earlier may no longer fit and are clamped.
void TMainteInfoForm::AfterSpanKey(SRow& r) {
  if (r.Edit->text() != QLatin1String("49710") || !r.Hour) return;
  int h = r.Hour->currentIndex(), m = r.Minute->currentIndex();
  ClampSpanCombos(kSpanDaysMax, &h, &m);
  r.Hour->setCurrentIndex(h);
  r.Minute->setCurrentIndex(m);
}

void TMainteInfoForm::SpanComboChanged(SRow& r, bool hourChanged) {
  if (r.Edit->text().isEmpty() || r.Edit->text().toInt() != kSpanDaysMax) return;
  int h = r.Hour->currentIndex(), m = r.Minute->currentIndex();
  // On the last day minutes matter at hour 6 alone; at an earlier hour every minute fits.
  if (!hourChanged && h != 6) return;
  ClampSpanCombos(kSpanDaysMax, &h, &m);
  // A changed index signals this handler again, so a combo is written just when clamping altered
  // it.
  if (h != r.Hour->currentIndex()) r.Hour->setCurrentIndex(h);
  if (m != r.Minute->currentIndex()) r.Minute->setCurrentIndex(m);
}

// Turns the editors of a page row into the raw 32-bit value. False means there is nothing to send;
// for a bad date the user has been told by then.
bool TMainteInfoForm::RowValue(SRow& r, uint32_t* value) {
  if (r.Def->Kind == kMkStamp) {
    const QDate d = r.Date->date();
    const QTime t = r.Time->time();
    SRtcDateTime rtc;
    rtc.Year = uint8_t(d.year() - 2000);
    rtc.Month = uint8_t(d.month());
    rtc.Day = uint8_t(d.day());
    rtc.Hour = uint8_t(t.hour());
    rtc.Minute = uint8_t(t.minute());
    rtc.Second = uint8_t(t.second());
    // The year is tested on the date itself because the 8-bit cast above would wrap: 1999 would
    // become 255.
    if (d.year() < 2000 || ChkDateRtc(rtc) != 0) {
      ShowMsgBox(MsgTextAbs(1927), kMbIconStop);
      return false;
    }
    *value = CnvDateToSecRtc(rtc);
    return true;
  }
  // A span row without combos keeps its whole value in the edit and is parsed as text below.
  if (r.Def->Kind == kMkSpan && r.Hour) {
    *value = SpanValue(r.Edit->text().toInt(), r.Hour->currentIndex(), r.Minute->currentIndex());
    return true;
  }
  return MainteValueOfText(r.Edit->text(), r.Def->Kind, r.Def->Dec, ItemValue(axis_, kAreaMainte, r.Def->Item),
                           value);
}

// The value travels as two 16-bit halves, high one first: 100000 is sent as 1 and 34464. Nothing
// is drawn here; the panel follows when a tick finds the mapped item changed.
void TMainteInfoForm::SendItem(const SRow& r, uint32_t value) {
  ModbusMakerCommand(axis_, kMainteCmdFirst + r.Def->Item, int(value >> 16), int(value & 0xFFFF), 0, 0, kQueBulk);
}

void TMainteInfoForm::btnUpdateTopClick(SRow& r) {
  // The empty text must be turned away here, before kilometres are extended: "000" would otherwise
  // read as a valid 0.
  if (!IsAxisCnct(axis_) || !r.Edit || r.Edit->text().isEmpty()) return;
  const bool odomKm = r.Def->Item == 1 && !OdometerInMetres();
  // Appending three zeros turns kilometres into metres, "12" into "12000", so the check and the
  // conversion below both work on the unit that is stored.
  const QString text = odomKm ? r.Edit->text() + QStringLiteral("000") : r.Edit->text();
  if (ChkMainteInput(text, r.Def->Kind, r.Def->Dec) != 0) {
    DspMsgErr(kErrInputData, -1, -1);
    r.Edit->setFocus();
    return;
  }
  // The access code is asked for after the text has passed, so a typing error costs no prompt.
  if (!AskAccessCode(this, kCodeMainteValues)) return;
  uint32_t v = 0;
  if (!MainteValueOfText(text, r.Def->Kind, r.Def->Dec, 0, &v)) return;
  SendItem(r, v);
}

void TMainteInfoForm::btnUpdateBtmClick(SRow& r) {
  // Stamp rows are edited with date and time fields and have no text edit, so the text checks must
  // be skipped; RowValue checks the date.
  if (r.Def->Kind != kMkStamp) {
    if (r.Edit->text().isEmpty()) return;
    if (ChkMainteInput(r.Edit->text(), r.Def->Kind, r.Def->Dec) != 0) {
      DspMsgErr(kErrInputData, -1, -1);
      r.Edit->setFocus();
      return;
    }
  }
  uint32_t v = 0;
  if (!RowValue(r, &v)) return;
  SendItem(r, v);
}

// Each condition ends the call before anything is sent: a connected axis, teach mode or the user's
// consent, no axis in motion from the PC, a number within the table's limits, and a last
// confirmation.
void TMainteInfoForm::btnUpdateTopParaClick(int target) {
  if (!IsAxisCnct(axis_)) return;
  if (!IsModeTeach(axis_) && ShowMsgBox(MsgTextAbs(2007), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  if (FindAxisPcMotion() >= 0) {
    ShowMsgBox(MsgText(129), kMbIconWarning);
    return;
  }
  STargetRow& row = targets_[target];
  bool ok = false;
  // Parsed as 64 bits so that the conversion to metres cannot wrap before the range check: 5000000
  // km becomes 5000000000, not 705032704. The cast to 32 bits comes after that check.
  qlonglong v = row.Edit->text().toLongLong(&ok);
  if (!ok) {
    DspMsgErr(kErrInputData, -1, -1);
    return;
  }
  if (target == kTargetOdot && !OdometerInMetres()) v *= 1000;
  const SMainteTarget& d = MainteTargetTbl[target];
  if (v < d.Min || v > d.Max) {
    DspMsgErr(kErrInputData, -1, -1);
    return;
  }
  if (ShowMsgBox(MsgText(456), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
  // Locked until a tick reports the outcome, so a second write cannot be started from these
  // buttons while this one is under way.
  SetTargetButtons(false);
  seq_.StartWrite(target, uint32_t(v));
  // After a communication error the timer is off, and without it the sequence would never advance.
  if (!Timer1->isActive()) Timer1->start();
}

}  // namespace tavi

#include "moc_MainteInfoForm.cpp"
