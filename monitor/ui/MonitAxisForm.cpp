/*
 * Builds one axis's status window and keeps it current. The constructor reads the axis setup into
 * a model, builds the panels and grids from it, evens out their sizes and places them under the
 * tool bar. From then on a timer tick hands a fresh snapshot to the model, and ApplyModel copies
 * what the model marked dirty into the widgets, which are stored under the model's own cell and
 * grid numbers. The panel buttons are saved as a bit mask in EnvSetting.MntAxis, and the
 * constructor takes their state from there. When the axis goes off line, the tick winds the window
 * down in steps.
 */
#include "monitor/ui/MonitAxisForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "alarm/ErrDef.h"
#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "monitor/ui/MonitHooks.h"
#include "monitor/ui/MonitWidgets.h"
#include "monitor/ui/TestDOForm.h"

namespace tavi {

namespace {

// The tick stops the timer while it works, so this is the pause between two refreshes; the full
// period is 80 ms plus the time of the work.
constexpr int kRefreshMs = 80;
// Pixels at the left edge of a group and between a label and its value.
constexpr int kGap = 8;

// One panel button: hint is the message number of its tool tip, glyph and colour make up its icon.
struct SPanelBtn {
  const char* name;
  int hint;
  const char* glyph;
  QColor colour;
};
// The order must match MonitPanel, since the index serves as panel number and as bit number in the
// saved mask: tbPin stands at index 3, which is kPnlPin and bit 3 (value 8).
const SPanelBtn kPanelBtn[kQntMonitPanel] = {
    {"tbStat1", 265, "P", QColor(0xB0, 0xD8, 0xFF)}, {"tbStat2", 269, "F", QColor(0xB0, 0xFF, 0xC0)},
    {"tbStat3", 741, "mA", QColor(0xFF, 0xE0, 0xA0)}, {"tbPin", 223, "IN", QColor(0xD0, 0xD0, 0xFF)},
    {"tbPout", 224, "OUT", QColor(0xFF, 0xD0, 0xD0)}, {"tbSIPM", 738, "SI", QColor(0xE0, 0xE0, 0xE0)},
    {"tbNetwork", 868, "NW", QColor(0xC0, 0xF0, 0xF0)},
};

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->adjustSize();
  return l;
}

// Labels at the left, their value panels in one column beside them; the
// group is sized to its rows. Returns the group's height.
void PlaceRows(QGroupBox* gb, const std::vector<std::pair<QLabel*, QWidget*>>& rows, int valueWidth) {
  // The value column starts right of the widest label: labels of 40 and 60 px put it at 8 + 60 + 8
  // = 76.
  const QFontMetrics fm(gb->font());
  int labelW = 0;
  for (const auto& r : rows) labelW = std::max(labelW, r.first->sizeHint().width());
  // The first row starts below the group's title line.
  int y = fm.height() + 6;
  for (const auto& r : rows) {
    // A valueWidth above 0 is given to all values of the group; with 0 or less a value keeps its
    // own width.
    r.second->setGeometry(kGap + labelW + kGap, y, valueWidth > 0 ? valueWidth : r.second->width(),
                          r.second->height());
    // Centres the label on its value: a 16 px label beside a 24 px value moves down by 4.
    r.first->move(kGap, y + (r.second->height() - r.first->sizeHint().height()) / 2);
    r.first->resize(r.first->sizeHint());
    y += r.second->height() + 4;
  }
  const QPoint ext = GetExtentCtrls(gb);
  gb->resize(ext.x() + kGap, std::max(y, ext.y()) + 4);
}

}  // namespace

// The owner lends only its font and may be null. The widget has no parent, so WA_DeleteOnClose is
// what frees it. The model must come first because the builders read the setup from it, and
// AlignPanelSizes and ArrangePanels need the finished panels.
TMonitAxisForm::TMonitAxisForm(QWidget* owner, int axis) : QWidget(nullptr), axis_(axis) {
  setObjectName(QStringLiteral("MonitAxisForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  QFont f = owner ? owner->font() : font();
  f.setPointSize(10);
  setFont(f);
  // The setup is read once, here. Which panels, rows and labels exist is settled by it for the
  // life of the window; the ticks read only a snapshot.
  model_ = std::make_unique<CMonitAxisModel>(
      ReadMonitAxisSetup(axis, (uint32_t(EnvSetting.Flg0) & kFlg0UnitPulse) != 0));
  // One delegate serves the three grids, so it must exist before the first BuildGrid call.
  gridDelegate_ = new CMonitGridDelegate(this, CMonitGridDelegate::Kind::Port, 1, 2);

  BuildToolBar();
  BuildGrid(kGridIn);
  BuildGrid(kGridOut);
  BuildStat1();
  BuildStat2();
  BuildGrid(kGridSipm);
  BuildStat3();
  BuildNetwork();
  AlignPanelSizes();
  setWindowTitle(AxisCaptionText(axis_, 56));

  const SMonitAxisSetup& s = model_->setup();
  // A panel this axis lacks loses its button. setChecked does not emit clicked, so BtnClick does
  // not run and the saved mask keeps the bit for other axes.
  for (int p = 0; p < kQntMonitPanel; ++p) {
    if (PanelExists(p)) continue;
    tb_[size_t(p)]->setChecked(false);
    tb_[size_t(p)]->setEnabled(false);
    tbAct_[size_t(p)]->setVisible(false);
  }
  // A widget in a tool bar is shown or hidden through its action, which is why the actions are
  // kept beside the buttons.
  monitFbAct_->setVisible(s.fbMonit);
  sepAct_->setVisible(s.fbMonit);

  ArrangePanels();
  // Marks the axis as being monitored; closeEvent or the destructor takes the mark back.
  SetAxisMonitOpen(axis_, 1);
  // Shows what the model has marked so far, so the window need not wait for the first tick.
  ApplyModel();
  Timer1 = new QTimer(this);
  Timer1->setInterval(kRefreshMs);
  connect(Timer1, &QTimer::timeout, this, &TMonitAxisForm::Timer1Timer);
  Timer1->start();
}

// Covers a window deleted without a close event. After closeEvent the closing_ flag is set and the
// mark is not cleared a second time.
TMonitAxisForm::~TMonitAxisForm() {
  if (!closing_) SetAxisMonitOpen(axis_, 0);
}

// Tells whether the axis has the panel at all, whatever its button says. The first two status
// panels exist for all axes and fall under default.
bool TMonitAxisForm::PanelExists(int p) const {
  const SMonitAxisSetup& s = model_->setup();
  switch (p) {
    case kPnlStat3: return s.hasStat3;
    case kPnlNetwork: return s.hasNetwork;
    case kPnlPin: return s.ports.in > 0;
    case kPnlPout: return s.ports.out > 0;
    case kPnlSipm: return model_->grid(kGridSipm).rows > 0;
    default: return true;
  }
}

// Creates the buttons with their saved state, then the output test and the feedback button.
// ArrangePanels sizes the bar later, as the window has no layout to do it.
void TMonitAxisForm::BuildToolBar() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setIconSize(QSize(22, 22));
  const uint32_t mask = static_cast<uint32_t>(EnvSetting.MntAxis);
  for (int p = 0; p < kQntMonitPanel; ++p) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(QString::fromLatin1(kPanelBtn[p].name));
    b->setCheckable(true);
    // Bit p stands for panel p: a mask of 0x0B (bits 0, 1 and 3) checks tbStat1, tbStat2 and
    // tbPin.
    b->setChecked((mask >> p) & 1u);
    b->setIcon(MonitIcon(QString::fromLatin1(kPanelBtn[p].glyph), kPanelBtn[p].colour));
    // With force control the third panel holds the force group too, so its tip joins the titles of
    // both groups.
    b->setToolTip(p == kPnlStat3 && model_->setup().force ? MsgText(741) + QStringLiteral(" / ") + MsgText(1062)
                                                           : MsgText(kPanelBtn[p].hint));
    connect(b, &QToolButton::clicked, this, &TMonitAxisForm::BtnClick);
    tbAct_[size_t(p)] = toolBar_->addWidget(b);
    tb_[size_t(p)] = b;
  }
  const QFontMetrics fm(font());
  TestDO = new QToolButton(toolBar_);
  TestDO->setObjectName(QStringLiteral("TestDO"));
  TestDO->setText(MsgText(930));
  TestDO->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Counts half-width columns: a text of 6 columns gets six widths of "W" plus 25 px for the
  // frame.
  TestDO->setFixedWidth(fm.horizontalAdvance(u'W') * WidthTextHalf(MsgText(930)) + 25);
  connect(TestDO, &QToolButton::clicked, this, &TMonitAxisForm::TestDOClick);
  testDoAct_ = toolBar_->addWidget(TestDO);
  // The separator sets off the feedback button, so the constructor shows or hides the two
  // together.
  sepAct_ = toolBar_->addSeparator();
  btnMonitFb = new QToolButton(toolBar_);
  btnMonitFb->setObjectName(QStringLiteral("btnMonitFb"));
  btnMonitFb->setText(MsgText(1604));
  btnMonitFb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FitSizeCtrl(fm, btnMonitFb);
  connect(btnMonitFb, &QToolButton::clicked, this, [this] {
    // The hook is optional; without a handler the click does nothing.
    if (MonitHooks().showMonitFb) MonitHooks().showMonitFb(axis_);
  });
  monitFbAct_ = toolBar_->addWidget(btnMonitFb);
  toolBar_->move(0, 0);
}

// Builds the rows the setup calls for. A row left out, such as overload or cycle time, leaves its
// cell_ entry null, and ApplyModel skips it.
void TMonitAxisForm::BuildStat1() {
  const SMonitAxisSetup& s = model_->setup();
  auto* gb = new QGroupBox(MsgText(265), this);
  gb->setObjectName(QStringLiteral("pStat1"));
  panel_[kPnlStat1] = gb;
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(u'W'), h = fm.height() + 8;
  // Creates a value panel with room for the given number of digits and stores it under its StCell
  // number, where ApplyModel looks for it.
  auto value = [&](StCell c, const char* name, int digits, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    QLabel* v = NewValuePanel(gb, name, align);
    v->resize(w * digits + 4, h);
    cell_[size_t(c)] = v;
    return v;
  };
  std::vector<std::pair<QLabel*, QWidget*>> rows;
  // In pulse units position and speed take other labels, and the speed field grows from 7 to 11
  // digits.
  rows.emplace_back(NewLabel(gb, "lPnow", MsgText(s.pulse ? 534 : 266)), value(StCell::Pnow, "pPnow", 11));
  rows.emplace_back(NewLabel(gb, "lVnow", MsgText(s.pulse ? 537 : 267)),
                    value(StCell::Vnow, "pVnow", s.pulse ? 11 : 7));
  QLabel* alarm = value(StCell::Alarm, "pAlarm", 4, Qt::AlignCenter);
  if (s.family) {
    int widest = 0;
    // For these axes the field must hold a category's short name, so it is sized for the widest
    // name in the table plus six widths of "W".
    for (const SErrCtgry& c : ErrCtgryTbl) widest = std::max(widest, fm.horizontalAdvance(MsgTextErr(c.NameShort)));
    alarm->resize(widest + 6 * w + 4, h);
  }
  rows.emplace_back(NewLabel(gb, "lAlarm", MsgText(268)), alarm);
  if (s.overload) rows.emplace_back(NewLabel(gb, "lOllv", MsgText(548)), value(StCell::Ollv, "pOllv", 4));
  if (s.takt) rows.emplace_back(NewLabel(gb, "lTakt", MsgText(1189)), value(StCell::Takt, "pTakt", 9));
  int widest = 0;
  for (const auto& r : rows) widest = std::max(widest, r.second->width());
  // All values get the widest one's width, so the column ends in a straight edge.
  PlaceRows(gb, rows, widest);
}

void TMonitAxisForm::BuildStat2() {
  auto* gb = new QGroupBox(MsgText(269), this);
  gb->setObjectName(QStringLiteral("pStat2"));
  panel_[kPnlStat2] = gb;
  const QFontMetrics fm(font());
  const SMonitAxisSetup& s = model_->setup();
  // The order sets the place: column i % 2, row i / 2, so index 3 (Run) is at the right of the
  // second row. names must keep the same order.
  const StCell lamps[6] = {StCell::Vss, StCell::Servo, StCell::Home, StCell::Run, StCell::HomeSign, StCell::PortSW};
  const char* names[6] = {"pVss", "pServo", "pHome", "pRun", "pHomeSign", "pPortSW"};
  int widest = 0;
  for (int i = 0; i < 6; ++i) widest = std::max(widest, fm.horizontalAdvance(model_->cell(lamps[i]).text));
  // The last two lamps are also measured with these two messages, so the common width does not
  // rest on their present text alone.
  for (int i : {4, 5}) widest = std::max(widest, fm.horizontalAdvance(MsgText(i == 4 ? 460 : 748)));
  const int lw = widest + 16, lh = fm.height() + 8;
  int y = fm.height() + 6;
  for (int i = 0; i < 6; ++i) {
    QLabel* l = NewValuePanel(gb, names[i], Qt::AlignCenter);
    l->setGeometry(kGap + (i % 2) * (lw + 4), y + (i / 2) * (lh + 4), lw, lh);
    cell_[size_t(lamps[i])] = l;
    // These axes do not show the last row of lamps. The labels are still created, so ApplyModel
    // can write to them.
    if (s.family && i >= 4) l->hide();
  }
  const int rowsShown = s.family ? 2 : 3;
  QLabel* emg = NewValuePanel(gb, "pnlEMG", Qt::AlignCenter);
  // The emergency line follows the lamp rows in use and spans both columns.
  emg->setGeometry(kGap, y + rowsShown * (lh + 4), 2 * lw + 4, lh);
  // Stays hidden until the model makes it visible. The height below counts its row anyway, so the
  // panel need not grow when it appears.
  emg->hide();
  cell_[size_t(StCell::Emg)] = emg;
  gb->resize(kGap + 2 * lw + 4 + kGap, y + (rowsShown + 1) * (lh + 4) + 4);
}

// Stacks the current and the force group in a plain widget, so that both count as one panel.
void TMonitAxisForm::BuildStat3() {
  const SMonitAxisSetup& s = model_->setup();
  auto* pnl = new QWidget(this);
  pnl->setObjectName(QStringLiteral("pStat3"));
  panel_[kPnlStat3] = pnl;
  const QFontMetrics fm(font());
  const int h = fm.height() + 8;
  auto* gbCrnt = new QGroupBox(MsgText(741), pnl);
  gbCrnt->setObjectName(QStringLiteral("gbCrnt"));
  QLabel* crnt = NewValuePanel(gbCrnt, "pCrnt");
  QLabel* rate = NewValuePanel(gbCrnt, "pCrntRate");
  // Sized by a sample of the longest number expected, so the field keeps its width as the value
  // changes.
  const int vw = fm.horizontalAdvance(QStringLiteral("-999999.99")) + 10;
  crnt->resize(vw, h);
  rate->resize(vw, h);
  cell_[size_t(StCell::Crnt)] = crnt;
  cell_[size_t(StCell::CrntRate)] = rate;
  PlaceRows(gbCrnt,
            {{NewLabel(gbCrnt, "lCrnt", MsgText(s.crntFb ? 742 : 739)), crnt},
             {NewLabel(gbCrnt, "lCrntRate", MsgText(740)), rate}},
            vw);
  gbForceCtrl = new QGroupBox(MsgText(1062), pnl);
  gbForceCtrl->setObjectName(QStringLiteral("gbForceCtrl"));
  QLabel* force = NewValuePanel(gbForceCtrl, "pnlForceFb");
  QLabel* calib = NewValuePanel(gbForceCtrl, "pnlCalibration", Qt::AlignCenter);
  int cw = 0;
  // The calibration field must hold the widest of its three messages.
  for (int m : {1063, 1064, 1513}) cw = std::max(cw, fm.horizontalAdvance(MsgText(m)));
  force->resize(vw, h);
  calib->resize(std::max(cw + 10, vw), h);
  cell_[size_t(StCell::ForceFb)] = force;
  cell_[size_t(StCell::Calib)] = calib;
  PlaceRows(gbForceCtrl,
            {{NewLabel(gbForceCtrl, "lblForceFb", MsgText(1060)), force},
             {NewLabel(gbForceCtrl, "lblCalibration", MsgText(1061)), calib}},
            std::max(cw + 10, vw));
  gbCrnt->move(0, 0);
  gbForceCtrl->move(0, gbCrnt->height() + 4);
  const int w = std::max(gbCrnt->width(), gbForceCtrl->width());
  gbCrnt->resize(w, gbCrnt->height());
  gbForceCtrl->resize(w, gbForceCtrl->height());
  // The force group is built for all axes and only hidden where there is no force control, so its
  // cells are not null.
  gbForceCtrl->setVisible(s.force);
  // QRect::bottom() is the last pixel inside, hence + 1: a group at y 84 with height 60 ends at
  // 143 and needs a panel of 144.
  pnl->resize(w, s.force ? gbForceCtrl->geometry().bottom() + 1 : gbCrnt->height());
}

// Builds five rows whose cells are Net0 to Net0 + 4, so these must follow one another in StCell in
// the order of the arrays here.
void TMonitAxisForm::BuildNetwork() {
  auto* gb = new QGroupBox(MsgText(868), this);
  gb->setObjectName(QStringLiteral("pnlNetwork"));
  panel_[kPnlNetwork] = gb;
  const QFontMetrics fm(font());
  const char* labels[5] = {"lType", "lAdr", "lBaud", "lMode", "lMAC"};
  const char* values[5] = {"pnlType", "pnlAdr", "pnlBaud", "pnlMode", "pnlMAC"};
  const int msgs[5] = {869, 870, 871, 872, 1221};
  int widest = 8 * fm.horizontalAdvance(u'W');
  for (int r = 0; r < 5; ++r)
    widest = std::max(widest, fm.horizontalAdvance(model_->cell(StCell(int(StCell::Net0) + r)).text));
  std::vector<std::pair<QLabel*, QWidget*>> rows;
  for (int r = 0; r < 5; ++r) {
    QLabel* v = NewValuePanel(gb, values[r], Qt::AlignLeft | Qt::AlignVCenter);
    v->resize(widest + 15, fm.height() + 8);
    cell_[size_t(int(StCell::Net0) + r)] = v;
    netLabel_[size_t(r)] = NewLabel(gb, labels[r], MsgText(msgs[r]));
    rows.emplace_back(netLabel_[size_t(r)], v);
  }
  PlaceRows(gb, rows, widest + 15);
  // Without a text in the first network cell the group's title is greyed.
  if (model_->cell(StCell::Net0).text.isEmpty()) {
    QPalette pal = gb->palette();
    pal.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    gb->setPalette(pal);
  }
}

// Builds one port grid inside its group. Row 0 holds the headings, so port r is in row r + 1 here
// and in ApplyModel.
void TMonitAxisForm::BuildGrid(int g) {
  const SGridRows& rows = model_->grid(g);
  const int panelOf[kQntStGrid] = {kPnlPin, kPnlPout, kPnlSipm};
  const char* names[kQntStGrid] = {"PinGrid", "PoutGrid", "SipmGrid"};
  auto* gb = new QGroupBox(rows.caption, this);
  gb->setObjectName(QString::fromLatin1(g == kGridIn ? "pPin" : g == kGridOut ? "pPout" : "pSIPM"));
  panel_[size_t(panelOf[g])] = gb;
  QTableWidget* grid = NewMonitGrid(gb, names[g], rows.rows + 1, 3, gridDelegate_);
  grid_[size_t(g)] = grid;
  // A grid without rows keeps an empty hidden group, so panel_ and grid_ have no null entry for
  // it.
  if (rows.rows == 0) {
    gb->resize(0, 0);
    gb->hide();
    return;
  }
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(u'W');
  SetGridText(grid, 0, 0, MsgText(1054));
  SetGridText(grid, 0, 1, MsgText(225));
  SetGridText(grid, 0, 2, MsgText(227));
  int c0 = WidthTextHalf(MsgText(1054)), c1 = std::max(8, WidthTextHalf(MsgText(225)));
  const SMonitAxisSetup& s = model_->setup();
  // The special-input grid has no signal table; its widths come from the names in the model.
  const SPortSigs* sigs = g == kGridIn ? &s.sigIn : g == kGridOut ? &s.sigOut : nullptr;
  for (int r = 0; r < rows.rows; ++r) {
    const QString no = QString::asprintf("%02d", r);
    SetGridText(grid, r + 1, 0, no);
    c0 = std::max(c0, WidthTextHalf(no));
    // Both texts of a signal are measured, so the column still fits when the name switches between
    // them.
    if (sigs)
      for (int v = 0; v < 2; ++v) c1 = std::max(c1, WidthTextHalf(sigs->Text(s.family ? 1 : 0, r, v)));
    else
      c1 = std::max(c1, WidthTextHalf(rows.name[size_t(r)]));
  }
  const int c2 = std::max(8, WidthTextHalf(MsgText(227)));
  // Half-width columns times the width of "W".
  grid->setColumnWidth(0, c0 * w + 4);
  grid->setColumnWidth(1, c1 * w + 4);
  grid->setColumnWidth(2, c2 * w + 4);
  for (int r = 0; r <= rows.rows; ++r) grid->setRowHeight(r, fm.height() + 4);
  const QSize ext = GridExtent(grid);
  grid->setGeometry(5, fm.height() + 4, ext.width(), ext.height());
  gb->resize(ext.width() + 10, grid->geometry().bottom() + 1 + 5);
}

// The two panels of a column get the wider one's width; each row's panels
// the tallest one's height.
void TMonitAxisForm::AlignPanelSizes() {
  const int cols[3][2] = {{kPnlStat1, kPnlPin}, {kPnlStat2, kPnlPout}, {kPnlStat3, kPnlSipm}};
  for (const auto& c : cols) {
    QWidget* a = panel_[size_t(c[0])];
    QWidget* b = panel_[size_t(c[1])];
    // Where the lower panel is missing, the upper one keeps its own width.
    if (!PanelExists(c[1])) continue;
    const int w = std::max(a->width(), b->width());
    a->resize(w, a->height());
    b->resize(w, b->height());
    // The grid is centred in the widened panel: a 190 px grid in 240 px starts at 25.
    if (auto* grid = b->findChild<QTableWidget*>()) grid->move((w - grid->width()) / 2, grid->y());
  }
  int top = 0, bottom = 0;
  for (int p : {kPnlStat1, kPnlStat2, kPnlStat3, kPnlNetwork})
    if (PanelExists(p)) top = std::max(top, panel_[size_t(p)]->height());
  for (int p : {kPnlPin, kPnlPout, kPnlSipm})
    if (PanelExists(p)) bottom = std::max(bottom, panel_[size_t(p)]->height());
  // kPnlStat3 counted for the row's height above but keeps its own height here.
  for (int p : {kPnlStat1, kPnlStat2, kPnlNetwork})
    if (PanelExists(p)) panel_[size_t(p)]->resize(panel_[size_t(p)]->width(), top);
  for (int p : {kPnlPin, kPnlPout, kPnlSipm})
    if (PanelExists(p)) panel_[size_t(p)]->resize(panel_[size_t(p)]->width(), bottom);
}

// Places the panels whose button is down, upper row under the tool bar and lower row below that,
// then fits the window. It runs at construction and after each button click.
void TMonitAxisForm::ArrangePanels() {
  auto shown = [this](int p) { return PanelExists(p) && tb_[size_t(p)]->isChecked(); };
  const int top = toolBar_->sizeHint().height();
  toolBar_->resize(toolBar_->sizeHint());
  // The output test is offered only while the output panel is shown. Its coming or going changes
  // the bar's size hint, so the bar is resized again after it.
  testDoAct_->setVisible(model_->setup().testDoOffered && shown(kPnlPout));
  toolBar_->resize(toolBar_->sizeHint());
  const int columns[4][2] = {{kPnlStat1, kPnlPin}, {kPnlStat2, kPnlPout}, {kPnlStat3, kPnlSipm}, {kPnlNetwork, -1}};
  int row0 = 0;
  // The tallest shown upper panel sets where the lower row starts. With no upper panel shown this
  // stays 0 and the lower row moves up to the tool bar.
  for (const auto& c : columns)
    if (shown(c[0])) row0 = std::max(row0, panel_[size_t(c[0])]->height());
  int x = 0, bottom = top + row0;
  for (const auto& c : columns) {
    int colW = 0;
    for (int k = 0; k < 2; ++k) {
      const int p = c[k];
      if (p < 0) continue;
      QWidget* w = panel_[size_t(p)];
      // A hidden panel adds no width, so a column with nothing shown takes no room and the next
      // one moves left.
      if (!shown(p)) {
        w->hide();
        continue;
      }
      w->move(x, k == 0 ? top : top + row0);
      w->show();
      colW = std::max(colW, w->width());
      bottom = std::max(bottom, w->geometry().bottom() + 1);
    }
    x += colW;
  }
  // With no panel shown the width comes from the position of the panel buttons.
  if (x == 0) x = tb_[kPnlSipm]->geometry().right() + 1 + tb_[kPnlStat1]->x() + 5;
  // The window must stay wide enough for the contents of the tool bar.
  const int width = std::max(x, GetExtentCtrls(toolBar_).x() + 5);
  // The user may make the window smaller, not larger.
  SetFormSizeMost(this, QSize(width, bottom));
}

// Rebuilds the saved mask from the buttons. If the mask is 0x7F, the axis lacks only the network
// panel and tbStat2 is released, the result is 0x7D: bit 1 goes and bit 6 (network) stays.
void TMonitAxisForm::BtnClick() {
  int32_t mask = EnvSetting.MntAxis;
  for (int p = 0; p < kQntMonitPanel; ++p) {
    if (!PanelExists(p)) continue;  // a hidden button keeps its bit
    if (tb_[size_t(p)]->isChecked())
      mask |= int32_t(1u << p);
    else
      mask &= ~int32_t(1u << p);
  }
  EnvSetting.MntAxis = mask;
  ArrangePanels();
}

// Copies what changed in the model to the widgets, so that unchanged cells cost no redraw.
void TMonitAxisForm::ApplyModel() {
  // Bit i stands for StCell i, so the mask has room for 32 cells.
  const uint32_t dirty = model_->dirtyMask();
  for (int i = 0; i < kQntStCell; ++i) {
    if (!(dirty >> i & 1u)) continue;
    QLabel* l = cell_[size_t(i)];
    if (!l) continue;
    const SCellView& c = model_->cell(StCell(i));
    ShowCell(l, c.text, c.bg, c.fg);
    // This cell switches between centred and right-aligned as the model asks, so the alignment is
    // set along with the text.
    if (StCell(i) == StCell::ForceFb)
      l->setAlignment(c.centre ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (StCell(i) == StCell::Emg) l->setVisible(c.visible);
    // Indexes from Net0 up go into the five-entry netLabel_, so the network cells must stay the
    // last ones in StCell.
    if (i >= int(StCell::Net0)) netLabel_[size_t(i - int(StCell::Net0))]->setEnabled(c.enabled);
  }
  for (int g = 0; g < kQntStGrid; ++g) {
    const SGridRows& rows = model_->grid(g);
    QTableWidget* grid = grid_[size_t(g)];
    if (!grid) continue;
    for (int r = 0; r < rows.rows; ++r) {
      if (rows.dirtyName >> r & 1u) SetGridText(grid, r + 1, 1, rows.name[size_t(r)]);
      if (rows.dirtyState >> r & 1u) SetGridText(grid, r + 1, 2, rows.state[size_t(r)]);
    }
  }
  // Cleared after both loops, since they read these marks; left set, they would repeat the same
  // writes on the next tick.
  model_->ClearDirty();
  if (TestDO->isEnabled() != model_->testDoEnabled()) TestDO->setEnabled(model_->testDoEnabled());
}

// Stopping first keeps a second tick from starting during the work. A path that wants another tick
// must restart the timer itself; the one that closes the window leaves it stopped.
void TMonitAxisForm::Timer1Timer() {
  Timer1->stop();
  if (!IsAxisCnct(axis_)) {
    // Off line, one thing is ended per tick: first the output test, then the confirmation box,
    // then the window.
    if (TestDOForm) {
      TestDOForm->close();
      Timer1->start();
      return;
    }
    // A pending confirmation box of this window ends as "No"; the window
    // closes on the next tick.
    if (confirm_.IsOpen()) {
      confirm_.End(kIdNo);
      Timer1->start();
      return;
    }
    // While TestDOClick still waits in its box, the window must not be closed under it.
    if (!confirmOpen_) CloseFrameOf(this);
    return;
  }
  model_->Refresh(ReadMonitAxisSnap(model_->setup()), TimeGetMs());
  ApplyModel();
  Timer1->start();
}

// ExecMsgBox waits for the answer while timers go on running, so the axis can drop out and the
// window can disappear during the call. The QPointer turns null if that happens.
void TMonitAxisForm::TestDOClick() {
  QPointer<TMonitAxisForm> self(this);
  confirmOpen_ = true;
  // The second button, No, is the default, so a hasty Enter does not start the test.
  MsgBoxRequest req = MakeMsgBox(MsgTextAbs(1894), kMbYesNo | kMbIconWarning | kMbDefButton2 | kMbTopMost);
  req.caption = MsgText(936) + FormatMsg(MsgText(107), {axis_});
  // Passing confirm_ lets Timer1Timer end the box with No when the axis goes off line.
  const int answer = ExecMsgBox(req, &confirm_);
  // Must come before any use of a member, as the window may have been deleted meanwhile.
  if (!self) return;
  confirmOpen_ = false;
  // The connection is tested again because it may have been lost while the box was open.
  if (answer != kIdYes || !IsAxisCnct(axis_)) return;
  RunTestDo(this, axis_, model_->setup().ports.out);
}

void TMonitAxisForm::closeEvent(QCloseEvent* e) {
  // TestDOForm is shared between windows, so only a test that belongs to this one is closed.
  if (TestDOForm && TestDOForm->parentWidget() == this) TestDOForm->close();
  if (!closing_) {
    // Set before the mark is cleared, so that neither a second close event nor the destructor
    // clears it again.
    closing_ = true;
    SetAxisMonitOpen(axis_, 0);
  }
  // Deletion comes later than the close, so the timer is stopped to keep ticks off a closed
  // window.
  if (Timer1) Timer1->stop();
  QWidget::closeEvent(e);
}

}  // namespace tavi

#include "moc_MonitAxisForm.cpp"
