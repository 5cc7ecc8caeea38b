/*
 * Shows the cycle-time calculator: a plan page whose grid holds the movement patterns, and a
 * result page with panels and a chart. The grid is a view of CTactPlan: edited cells reach the
 * plan through CellChanged, and row operations change the plan, then redraw with RefreshGrid.
 * ExecuteClick lets the plan compute, and ShowPattern fetches the chosen pattern's results. The
 * plan counts rows from 1 (start row 1, pattern n in row n + 1), the grid from 0. On a connected
 * axis the form can also write S-motion parameters, and CloseQuery settles those writes before the
 * window may close.
 */
#include "tuning/tact/ui/TactTimeCalcForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "common/MdiChild.h"
#include "common/MsgBoxFlags.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "chart/CustomChart.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/RavMsgBox.h"

namespace tavi::tact {

namespace {

// The lowest byte is red and the third byte blue, the reverse of the usual RRGGBB reading:
// 0x0000FF gives pure red, and 0xFFF0F0 gives red 240, green 240, blue 255, a pale blue.
QColor FromBgr(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Tool error numbers that the click handlers pass to Guard or throw themselves. kErrCalc serves
// paste, execution and the pattern display alike; kErrProcess marks a result that could not be
// turned into text.
constexpr int kErrCopy = 53, kErrInsert = 55, kErrDelete = 56, kErrDeleteAll = 57, kErrFastest = 38;
constexpr int kErrCalc = 46, kErrProcess = 49;

// Display format of the result panels: three decimals.
const SFrmtVal kFrmtRslt{0, 99999999, 5, 3, kFrmtDec, 1};

QString Ms3(double v) { return CnvValToTextCell(RoundToInt(v), kFrmtRslt); }

// Draws the cells by the grid's rules: the start row's unused cells as
// plain fixed cells, changed rows red, the number column grey.
class CTactDelegate : public QStyledItemDelegate {
 public:
  // Both pointers are borrowed. The grid is also the Qt parent and deletes the delegate; the plan
  // belongs to the form and must exist before BuildPlanPage creates the delegate.
  CTactDelegate(CTactPlan* plan, CTactGrid* grid) : QStyledItemDelegate(grid), plan_(plan), grid_(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    const int row = idx.row() + 1, col = idx.column();
    const QRect r = opt.rect;
    const QPalette& pal = grid_->palette();
    const bool fixed = col == kColNo || (row == 1 && col != kColPos);
    // These cells are painted blank and left at once, so whatever text the item holds is not
    // drawn. After this return, the number column is the one kind of fixed cell left.
    if (row == 1 && col != kColPos && col != kColNo) {
      p->fillRect(r, pal.button());
      return;
    }
    // The current cell is taken from the grid's index and not from the focus flag in opt.state, so
    // it stays highlighted while the keyboard focus is on another control.
    const bool focused = grid_->currentIndex() == idx, selected = opt.state & QStyle::State_Selected;
    QColor back, fore = pal.text().color();
    if (fixed) {
      back = pal.button().color();
    } else if (focused || selected) {
      back = pal.highlight().color(), fore = pal.highlightedText().color();
    } else {
      // Even plan rows get the pale band: pattern 1 sits in row 2 and is tinted, pattern 2 in row
      // 3 has the base colour. The red of a changed row is set in this branch, so the highlight
      // colours win over it on selected cells.
      back = row % 2 == 0 ? FromBgr(0xFFF0F0) : pal.base().color();
      if (plan_->Changed(row)) fore = FromBgr(0x0000FF);
    }
    if (col == kColNo && !focused && !selected) fore = FromBgr(0x808080);
    p->fillRect(r, back);
    p->setPen(fore);
    p->setFont(grid_->font());
    p->drawText(r.adjusted(2, 2, -2, -2), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                idx.data().toString());
    if (focused) {
      QStyleOptionFocusRect f;
      f.rect = r.adjusted(1, 1, -1, -1);
      f.state = QStyle::State_KeyboardFocusChange;
      grid_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p, grid_);
    }
  }

  // CommitEditor and GridKey cast the editor to QLineEdit. With another widget type CommitEditor
  // would find no editor and report success without storing the text, so change the three
  // together.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    e->setFrame(false);
    return e;
  }

  // Keys of the editor: characters by the column's format, navigation to
  // the grid (which checks the text first).
  bool eventFilter(QObject* o, QEvent* ev) override {
    auto* e = qobject_cast<QLineEdit*>(o);
    // Other events, such as loss of focus, still go to the base class, which commits and closes
    // the editor. Key presses in the line edit are kept from it, because its own handling of Tab,
    // Return and Escape would close the editor before the text is checked.
    if (!e || ev->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(o, ev);
    auto* k = static_cast<QKeyEvent*>(ev);
    switch (k->key()) {
      case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
      case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        // True means the key is used up; false lets the line edit have it. Without a hook the key
        // goes to the line edit.
        return grid_->keyHook && grid_->keyHook(k);
      default:
        break;
    }
    const QString t = k->text();
    // Keys whose text is not one printable character, Backspace for example, pass unchecked. What
    // reaches the editor by other ways than typing is checked later, when CommitEditor reformats
    // the whole text.
    if (t.size() == 1 && t[0].isPrint()) {
      const SFrmtVal& f = plan_->Formats()[size_t(grid_->currentColumn())];
      // A typed character replaces the selection, so the format check gets the selection's start
      // and length instead of the caret. With "2.5" selected in "12.5" that is start 1, length 3.
      const int sel = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
      const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
      if (f.FlgReadOnly || !ChkKeyFrmt(f, t[0], e->text(), start, sel)) return true;
    }
    return false;
  }

 private:
  CTactPlan* plan_;
  CTactGrid* grid_;
};

// Drops the key presses drop() names before the control sees them.
class CKeyDrop : public QObject {
 public:
  CKeyDrop(QObject* parent, std::function<bool(QKeyEvent*)> drop) : QObject(parent), drop_(std::move(drop)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // The type test comes first, so drop_ runs for key presses alone and the cast is valid.
    // Returning true stops the event before the watched control gets it.
    return e->type() == QEvent::KeyPress && drop_(static_cast<QKeyEvent*>(e));
  }

 private:
  std::function<bool(QKeyEvent*)> drop_;
};

}  // namespace

// Null when nothing is being edited. The lookup goes by the current index, so an editor has to be
// finished before the current cell moves; afterwards it would no longer be found here.
QWidget* CTactGrid::Editor() const { return Editing() ? indexWidget(currentIndex()) : nullptr; }

bool CTactGrid::event(QEvent* e) {
  // The row operations' shortcuts (Ctrl+C, Ctrl+V, Ctrl+I) are the grid's
  // actions, not the view's own copy of the current cell.
  if (e->type() == QEvent::ShortcutOverride && ShortcutAction(static_cast<QKeyEvent*>(e))) {
    // Ignoring the override lets Qt go on to its shortcut map; accepting it would deliver the
    // combination as an ordinary key press. Returning true keeps the base view from accepting it.
    e->ignore();
    return true;
  }
  // Tab moves between cells by the window's rules, never out of the grid.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Qt handles Tab in event() as a change of focus, before keyPressEvent runs, so the hook has
    // to be asked here.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && keyHook && keyHook(k)) return true;
  }
  return QTableWidget::event(e);
}

// Looks through the actions attached to the grid, which BuildPlanPage does for those with a
// shortcut. A disabled action never matches, so its keys go on to the grid's normal handling.
QAction* CTactGrid::ShortcutAction(const QKeyEvent* e) const {
  const QKeySequence key(e->keyCombination());
  for (QAction* a : actions())
    if (a->isEnabled() && a->shortcut() == key) return a;
  return nullptr;
}

void CTactGrid::keyPressEvent(QKeyEvent* e) {
  // A shortcut the shortcut map did not take (the grid has the focus, its
  // window is not the active one).
  if (QAction* a = ShortcutAction(e)) {
    a->trigger();
    return;
  }
  // The hook runs before the base view and returns true for keys it has dealt with. What it
  // declines, such as Shift with an arrow key, gets the view's own handling.
  if (keyHook && keyHook(e)) return;
  QTableWidget::keyPressEvent(e);
}

void CTactGrid::contextMenuEvent(QContextMenuEvent* e) {
  if (Editing()) return;
  if (menuHook) menuHook(e);
}

void CTactGrid::mousePressEvent(QMouseEvent* e) {
  if (mouseHook && mouseHook(e)) return;
  QTableWidget::mousePressEvent(e);
}

void CTactGrid::mouseReleaseEvent(QMouseEvent* e) {
  // The base class goes first, so a selection change it makes on release still sees the drag's
  // start row; the hook then forgets that row.
  QTableWidget::mouseReleaseEvent(e);
  if (releaseHook) releaseHook();
}

// A wheel step scrolls one row while rows remain beyond the page; the wheel
// never reaches the window behind.
void CTactGrid::wheelEvent(QWheelEvent* e) {
  QScrollBar* b = verticalScrollBar();
  const int dy = e->angleDelta().y();
  if (dy < 0 && b->value() < b->maximum()) b->setValue(b->value() + 1);
  if (dy > 0 && b->value() > b->minimum()) b->setValue(b->value() - 1);
  e->accept();
}

// Applies the start row rule to moves the base view makes by itself, for example Shift with an
// arrow key, which GridKey hands back. A refused move returns the current index, so nothing moves.
QModelIndex CTactGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex i = QTableWidget::moveCursor(action, modifiers);
  // The start row is entered only in the start position's column.
  if (i.isValid() && i.row() == 0 && i.column() != kColPos) return currentIndex();
  return i;
}

// ---- construction ----------------------------------------------------

TTactTimeCalcForm::TTactTimeCalcForm(QWidget* owner, int axis, int codeLang, const QFont& font,
                                     const SDatTactTimeCalc& dat, STactEnv env)
    : QWidget(owner), axis_(axis), codeLang_(codeLang), env_(std::move(env)) {
  // The constructor throws an int when the window cannot be set up: 1 if the model's motion type
  // is not available, 2 if the stroke end fails, 3 if pattern 1 cannot be filled. The destructor
  // does not run then, so the caller must catch the value and must not use the object.
  int32_t typeMotion = 0;
  if (!env_.rav || !env_.rav->GetTypeMotionRavEriZevi ||
      env_.rav->GetTypeMotionRavEriZevi(dat.NoModel, &typeMotion) != 0)
    throw 1;
  // A negative axis means there is no controller to ask: S-motion is taken as present and four
  // gain sets are offered. Otherwise both come from the environment.
  const bool sPara = axis_ < 0 ? true : env_.sMotionPara;
  const int sets = axis_ < 0 ? 4 : env_.qntGainSet;
  // Must come before the pages are built: they read the column formats and the friction values
  // from the plan, and the cell painter keeps a pointer to it.
  plan_ = std::make_unique<CTactPlan>(*env_.rav, dat, int(typeMotion), sPara, sets);
  // Decides whether load factors are shown at all: the three load panels, the current ratio check
  // box, its chart series and the tuning method's name depend on it.
  dspLoadFactor_ = dat.KindMotor == 0 || dat.KindMotor == 1 || dat.KindMotor == 3;
  SetRavLang(codeLang_);
  setFont(font);
  const bool ja = RavLangBlock(codeLang_) == 0;
  setWindowTitle(ja ? QStringLiteral("ｻｲｸﾙﾀｲﾑ計算") : QStringLiteral("Cycle time calculation"));

  // Larger than a small screen's work area: the pages scroll inside the window.
  auto* top = new QVBoxLayout(AddScrollingBody(this));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pgcTactTime");
  top->addWidget(pages_);
  auto* plan = new QWidget, *result = new QWidget;
  pages_->addTab(plan, ja ? QStringLiteral("運転計画") : QStringLiteral("Test run plan"));
  pages_->addTab(result, ja ? QStringLiteral("運転結果") : QStringLiteral("Test run result"));
  BuildPlanPage(plan);
  BuildResultPage(result);
  // Needs the result page, since it finds the chart's panel by object name and reads the radio
  // buttons.
  InitChart(font);
  // Connected after both tabs were added. Adding the first tab already changes the current page
  // from none to 0, and that signal should not run the page rules.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int i) { PageChanging(i); });

  // Initial values: the start at 0, pattern 1 from 0 to the stroke end with
  // the tuning window's load, filled with the fastest move.
  const auto& f = plan_->Formats();
  int32_t end = 0;
  if (plan_->GetPosStrokeEnd(&end) != 0) throw 2;
  // Row 1 is the start and row 2 is pattern 1, while SetRowPtnRunFastest takes the pattern number,
  // hence 1 for row 2. The grid counts from 0, so setCurrentCell(1, ...) below is pattern 1 too.
  plan_->SetCell(kColPos, 1, CnvValToTextCell(0, f[kColPos]));
  plan_->SetCell(kColLoad, 2, CnvValToTextCell(dat.LoadCrrier, f[kColLoad]));
  plan_->SetCell(kColPos, 2, CnvValToTextCell(end, f[kColPos]));
  // The form passes itself as the plan's host, so messages and controller limits can already be
  // asked for here. That works because axis_, env_ and the grid are set up by now.
  if (plan_->SetRowPtnRunFastest(1, *this) != 0) throw 3;
  // No result has been computed from these rows yet, so both start marked as changed and are drawn
  // red.
  plan_->SetChanged(1, true);
  plan_->SetChanged(2, true);
  RefreshGrid();
  grid_->setCurrentCell(1, kColLoad);
  // textCellCur_ is the text CellChanged compares an edit with and Escape puts back, so it has to
  // match the current cell from the start.
  textCellCur_ = grid_->item(1, kColLoad)->text();
  BlankResults();
  adjustSize();
  resize(sizeHint());
}

TTactTimeCalcForm::~TTactTimeCalcForm() {
  // A zoom button may still be held down; its repeat is stopped while the chart exists.
  if (chart_) chart_->StopZoomRepeat();
}

void TTactTimeCalcForm::BuildPlanPage(QWidget* page) {
  const bool ja = RavLangBlock(codeLang_) == 0;
  auto T = [ja](const char* j, const char* e) { return QString::fromUtf8(ja ? j : e); };
  auto* v = new QVBoxLayout(page);
  // Friction values and the tuning method, read-only.
  auto* info = new QHBoxLayout;
  // The name serves twice, as key in panels_ and as object name. BlankResults walks the map but
  // tests the object name to spare these three input panels, so the two must stay equal.
  auto panel = [&](const QString& name, const QString& caption, const QString& text) {
    info->addWidget(new QLabel(caption));
    auto* e = new QLineEdit(text);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setObjectName(name);
    panels_[name] = e;
    info->addWidget(e);
  };
  const SDatTactTimeCalc& d = plan_->Dat();
  // The record holds this coefficient multiplied by 1e9 and the torque below by 1e6, which is why
  // the formats have nine and six decimals. A stored 1500 stands for 0.0000015.
  panel("Bm", T("粘性摩擦係数", "Viscs frct"),
        CnvValToTextCell(d.CffcntFrctnViscs, SFrmtVal{0, 2147483647, 1, 9, kFrmtDec, 1}));
  panel("Dm", T("動摩擦ﾄﾙｸ", "Dynmic frct"), CnvValToTextCell(d.TrqFrctnDynamic, SFrmtVal{0, 9999999, 1, 6, kFrmtDec, 1}));
  static const char* kMethodJa[] = {"ﾏﾆｭｱﾙ調整", "基準制御帯域設定", "ﾃﾞﾌｫﾙﾄ", "Tight", "Ratio", "Stiff"};
  static const char* kMethodEn[] = {"Manual", "Base ctrl band", "Default", "Tight", "Ratio", "Stiff"};
  QString method;
  // Codes run from -2 to 3 and are shifted by 2 into the table: -2 gives index 0, "Manual", and 3
  // gives index 5, "Stiff". The field stays empty for a code outside that range or a motor without
  // load factor.
  if (dspLoadFactor_ && d.CodeMethod >= -2 && d.CodeMethod <= 3)
    method = T(kMethodJa[d.CodeMethod + 2], kMethodEn[d.CodeMethod + 2]);
  panel("Tuning", T("ﾁｭｰﾆﾝｸﾞ", "Tuning"), method);
  // The positioning-width edit is kept hidden; its keys follow its format.
  edtWidthPos_ = new QLineEdit(page);
  edtWidthPos_->setObjectName("edtWidthPos");
  edtWidthPos_->setAlignment(Qt::AlignRight);
  edtWidthPos_->hide();
  // The filter is a child of the edit and is deleted with it, so the captured pointer does not
  // outlive its target. True from the lambda drops the key.
  edtWidthPos_->installEventFilter(new CKeyDrop(edtWidthPos_, [e = edtWidthPos_](QKeyEvent* k) {
    static const SFrmtVal kFrmtWidthPos{1, 99999999, 5, 3, kFrmtDec, 0};
    const QString t = k->text();
    if (t.size() != 1 || !t[0].isPrint()) return false;
    const int sel = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    return !ChkKeyFrmt(kFrmtWidthPos, t[0], e->text(), e->hasSelectedText() ? e->selectionStart() : e->cursorPosition(),
                       sel);
  }));
  v->addLayout(info);

  auto* group = new QGroupBox(T("動作ﾊﾟﾀｰﾝ設定", "Operation pattern setting"));
  gpbPattern_ = group;
  auto* g = new QVBoxLayout(group);
  // Plan rows run from 1 to kQntRowTact - 1, so the grid has one row fewer than the constant.
  grid_ = new CTactGrid(kQntRowTact - 1, kQntColTact, group);
  grid_->setObjectName("stgTactTime");
  grid_->verticalHeader()->hide();
  grid_->setItemDelegate(new CTactDelegate(plan_.get(), grid_));
  // Typing is deliberately not an edit trigger here: GridKey opens the editor for a typed
  // character after checking it against the column's format.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setTabKeyNavigation(false);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // A load column with six decimals is what tells an inertia from a mass here, so changing that
  // format in the plan also changes this title.
  const bool rotary = plan_->Formats()[kColLoad].QntDecimal == 6;
  const QStringList titles = {
      "No.",
      rotary ? T("搬送負荷(kgm^2)", "Load(kgm^2)") : T("搬送負荷(kg)", "Load(kg)"),
      T("位置(mm)", "Pos(mm)"), T("速度(mm/s)", "Vel(mm/s)"), T("加速度(G)", "Acc(G)"), T("減速度(G)", "Dcl(G)"),
      T("位置決め幅(mm)", "INP(mm)"), T("S字ﾓｰｼｮﾝ", "SMotion"), T("ｲﾝｸﾘﾒﾝﾀﾙ", "INC"), T("ｹﾞｲﾝｾｯﾄ", "Gain Set"),
      T("休止時間(s)", "Rest time(s)")};
  grid_->setHorizontalHeaderLabels(titles);
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(u'W');
  // The wider of two needs wins: the title plus one W, or as many W as the format's longest text.
  // With a title of 60 pixels, W of 10 and 8 characters this gives max(70, 80) = 80.
  for (int c = 0; c < kQntColTact; ++c)
    grid_->setColumnWidth(c, std::max(fm.horizontalAdvance(titles[c]) + w,
                                      w * GetMaxLenFrmt(plan_->Formats()[size_t(c)])));
  for (int r = 0; r < kQntRowTact - 1; ++r) {
    grid_->setRowHeight(r, fm.height() + 6);
    for (int c = 0; c < kQntColTact; ++c) {
      auto* it = new QTableWidgetItem;
      Qt::ItemFlags fl = Qt::ItemIsEnabled;
      // Without the selectable and editable flags a cell cannot be entered. That holds for the
      // number column and for the start row apart from its position. GridMousePress tests the same
      // flag.
      const bool usable = c != kColNo && (r > 0 || c == kColPos);
      if (usable) fl |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
      it->setFlags(fl);
      grid_->setItem(r, c, it);
    }
  }
  // The size is the sum of the columns, rows, header and frame, so the whole table fits and the
  // scroll bars can stay off.
  int width = 2 * grid_->frameWidth(), height = 2 * grid_->frameWidth() + grid_->horizontalHeader()->sizeHint().height();
  for (int c = 0; c < kQntColTact; ++c) width += grid_->columnWidth(c);
  for (int r = 0; r < kQntRowTact - 1; ++r) height += grid_->rowHeight(r);
  grid_->setFixedSize(width, height);
  grid_->keyHook = [this](QKeyEvent* e) { return GridKey(e); };
  grid_->menuHook = [this](QContextMenuEvent* e) { GridMenu(e); };
  grid_->mouseHook = [this](QMouseEvent* e) { return GridMousePress(e); };
  grid_->releaseHook = [this] { dragRow_ = dragCol_ = -1; };
  // Connected after each cell has its item, since the handlers use item() without a null check.
  connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int c) { CellChanged(r, c); });
  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this](int r, int c, int pr, int pc) { CurrentCellChanged(r, c, pr, pc); });
  connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  g->addWidget(grid_);

  // Row buttons under the grid, the fastest button left of them.
  auto* row = new QHBoxLayout;
  auto button = [&](const QString& name, const QString& text, void (TTactTimeCalcForm::*fn)()) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setMinimumHeight(fm.height() + 16);
    // Without focus on click, a press on a row button does not take the focus from an open cell
    // editor. The handlers therefore meet a running edit and deal with it: FastestClick commits
    // it, PasteClick does nothing.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, fn);
    buttons_[name] = b;
    row->addWidget(b);
  };
  button("Fastest", T("最速運転設定", "Fastest ptn"), &TTactTimeCalcForm::FastestClick);
  row->addStretch();
  button("Copy", T("ｺﾋﾟｰ", "Copy"), &TTactTimeCalcForm::CopyClick);
  button("Paste", T("ﾍﾟｰｽﾄ", "Paste"), &TTactTimeCalcForm::PasteClick);
  button("Insert", T("1行挿入", "Ins 1 line"), &TTactTimeCalcForm::InsertClick);
  button("Delete", T("1行削除", "Del 1 lime"), &TTactTimeCalcForm::DeleteClick);
  button("DeleteAll", T("全行削除", "Del all line"), &TTactTimeCalcForm::DeleteAllClick);
  button("Execute", T("実行", "Execute"), &TTactTimeCalcForm::ExecuteClick);
  g->addLayout(row);
  auto* note = new QLabel(T("搬送質量の設定は負荷率の計算にのみ反映されます", "Carrier load setting is reflect to calc load factor"));
  g->addWidget(note);
  v->addWidget(group);

  // The S-motion parameter group: only online on a controller that has the
  // S-motion parameters.
  gpbSetPara_ = new QGroupBox(T("ｺﾝﾄﾛｰﾗﾊﾟﾗﾒｰﾀ設定", "Controller parameter setting"));
  gpbSetPara_->setObjectName("gpbSetPara_Ctl");
  auto* sp = new QHBoxLayout(gpbSetPara_);
  for (auto [name, text, fn] :
       {std::tuple{"SetPara_SMotion", T("S字運転用ﾊﾟﾗﾒｰﾀへ変更", "Change parameter for S Motion"),
                   &TTactTimeCalcForm::SMotionClick},
        std::tuple{"SetPara_Reset", T("元に戻す", "Restore parameter"), &TTactTimeCalcForm::RestoreParaClick}}) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, fn);
    buttons_[QString::fromLatin1(name)] = b;
    sp->addWidget(b);
  }
  // The presence of writeParas is tested here because WriteParas calls it without asking, and the
  // buttons of this group are the way into it.
  const bool paraOn = axis_ >= 0 && env_.sMotionPara && env_.writeParas;
  gpbSetPara_->setEnabled(paraOn);
  if (!paraOn) {
    QPalette pal = gpbSetPara_->palette();
    pal.setColor(QPalette::WindowText, FromBgr(0x808080));
    gpbSetPara_->setPalette(pal);
  }
  v->addWidget(gpbSetPara_);

  // The popup menu; copy, paste and insert have their shortcuts on the grid.
  menu_ = new QMenu(this);
  auto item = [&](const QString& text, void (TTactTimeCalcForm::*fn)(), const QKeySequence& key) {
    QAction* a = menu_->addAction(text);
    connect(a, &QAction::triggered, this, fn);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      // With the widget context the shortcut belongs to the grid itself. While a cell editor has
      // the focus, Ctrl+C and Ctrl+V stay with the editor's text.
      a->setShortcutContext(Qt::WidgetShortcut);
      grid_->addAction(a);
    }
    return a;
  };
  // Collects the actions that need a pattern row, so GridMenu can switch them together. Execute is
  // added below without being collected and stays enabled on the start row.
  rowActions_ = {item(T("最速運転設定(&F)", "Fastest ptn(&F)"), &TTactTimeCalcForm::FastestClick, {}),
                 item(T("ｺﾋﾟｰ(&C)", "Copy(&C)"), &TTactTimeCalcForm::CopyClick, QKeySequence("Ctrl+C")),
                 item(T("ﾍﾟｰｽﾄ(&V)", "Paste(&V)"), &TTactTimeCalcForm::PasteClick, QKeySequence("Ctrl+V")),
                 item(T("挿入(&I)", "Insert(&I)"), &TTactTimeCalcForm::InsertClick, QKeySequence("Ctrl+I")),
                 item(T("削除(&D)", "Delete(&D)"), &TTactTimeCalcForm::DeleteClick, {}),
                 item(T("全削除(&A)", "Delete all(&A)"), &TTactTimeCalcForm::DeleteAllClick, {})};
  item(T("実行(&E)", "Execute(&E)"), &TTactTimeCalcForm::ExecuteClick, {});
}

void TTactTimeCalcForm::BuildResultPage(QWidget* page) {
  const bool ja = RavLangBlock(codeLang_) == 0;
  auto T = [ja](const char* j, const char* e) { return QString::fromUtf8(ja ? j : e); };
  auto* h = new QHBoxLayout(page);
  auto* left = new QGridLayout;
  cmbPattern_ = new QComboBox;
  cmbPattern_->setObjectName("cmbTactTimePatternAction");
  // The activated signal comes from a user's choice and not from setCurrentIndex, so ExecuteClick
  // has to call ShowPattern itself after it selects the first pattern.
  connect(cmbPattern_, &QComboBox::activated, this, [this] { ShowPattern(); });
  // Typing never changes the chosen pattern: only navigation keys reach the list.
  cmbPattern_->installEventFilter(new CKeyDrop(cmbPattern_, [](QKeyEvent* k) {
    int key = k->key();
    return key != Qt::Key_Tab && key != Qt::Key_Backtab && !ChkKeyNavi(&key);
  }));
  left->addWidget(cmbPattern_, 0, 0, 1, 2);
  // Shared row counter of the two panel helpers. Each call moves it on, and it is set back to 0
  // for both halves of the process group, so the time and distance fields stand side by side.
  int r = 1;
  auto panel = [&](QGridLayout* l, const QString& name, const QString& caption) {
    auto* lab = new QLabel(caption);
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setObjectName(name);
    panels_[name] = e;
    l->addWidget(lab, r, 0);
    l->addWidget(e, r++, 1);
    return lab;
  };
  panel(left, "TactTime", T("位置決め時間(s)", "INP time(s)"));
  panel(left, "CycleTime", T("ｻｲｸﾙﾀｲﾑ(s)", "Cycle time(s)"));
  QLabel* lf = panel(left, "LoadFactor", T("負荷率(%)", "Load factor(%)"));
  panel(left, "CycleAccum", T("累積ｻｲｸﾙﾀｲﾑ(s)", "Accum. cycle time(s)"));
  QLabel* lfa = panel(left, "LoadAccum", T("累積負荷率(%)", "Accum. load factor(%)"));
  panel(left, "CycleTotal", T("合計ｻｲｸﾙﾀｲﾑ(s)", "Total cycle time(s)"));
  QLabel* lft = panel(left, "LoadTotal", T("合計負荷率(%)", "Total factor load(%)"));
  // The load fields are hidden but stay in panels_, because ShowWave and ShowPattern write to them
  // by name whatever the motor is. Removing them would leave null pointers there.
  if (!dspLoadFactor_) {
    for (QLabel* l : {lf, lfa, lft}) l->hide();
    for (const char* n : {"LoadFactor", "LoadAccum", "LoadTotal"}) panels_[n]->hide();
  }
  left->setRowStretch(r, 1);
  h->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* radios = new QHBoxLayout;
  rdbVel_ = new QRadioButton(T("速度", "Velocity"));
  rdbPos_ = new QRadioButton(T("位置", "Position"));
  chkTrq_ = new QCheckBox(T("定格電流比", "Rated cur ratio"));
  // Set before the toggled signal is connected: the handler uses chart_, which does not exist
  // until InitChart runs.
  rdbVel_->setChecked(true);
  chkTrq_->setVisible(dspLoadFactor_);
  for (QWidget* w : {static_cast<QWidget*>(rdbVel_), static_cast<QWidget*>(rdbPos_), static_cast<QWidget*>(chkTrq_)})
    radios->addWidget(w);
  radios->addStretch();
  // The zoom buttons repeat while held; the copy button stays hidden.
  const std::tuple<const char*, const char*, const char*, int> zooms[] = {
      {"tbZoomInY", "縦軸拡大", "Y+", kZoomInY}, {"tbZoomOutY", "縦軸縮小", "Y-", kZoomOutY},
      {"tbZoomInX", "横軸拡大", "X+", kZoomInX}, {"tbZoomOutX", "横軸縮小", "X-", kZoomOutX}};
  for (const auto& [name, hint, text, kind] : zooms) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setFocusPolicy(Qt::NoFocus);
    // The button's kind is copied into the lambda, while chart_ is read at the press, so the
    // buttons can be made before the chart.
    connect(b, &QToolButton::pressed, this, [this, k = kind] { chart_->StartZoomRepeat(k); });
    connect(b, &QToolButton::released, this, [this] { chart_->StopZoomRepeat(); });
    radios->addWidget(b);
  }
  auto* copy = new QToolButton;
  copy->setObjectName("tbCopyChart");
  copy->setToolTip(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ"));
  copy->hide();
  connect(copy, &QToolButton::clicked, this, [this] { chart_->CopyToClipboard(); });
  radios->addWidget(copy);
  // One connection covers both radio buttons: they exclude each other, so choosing the position
  // also toggles this one.
  connect(rdbVel_, &QRadioButton::toggled, this, [this] { ApplySeriesVisibility(); });
  connect(chkTrq_, &QCheckBox::toggled, this, [this] { ApplySeriesVisibility(); });
  right->addLayout(radios);
  auto* chartPanel = new QWidget;
  // InitChart looks the panel up by this name to place the chart in it; the two strings must stay
  // the same.
  chartPanel->setObjectName("pnlTactTimeResultRunGraph");
  chartPanel->setMinimumSize(480, 300);
  right->addWidget(chartPanel, 1);
  gpbProcess_ = new QGroupBox;
  auto* pg = new QGridLayout(gpbProcess_);
  r = 0;
  panel(pg, "TimeAcc", T("加速時間(s)", "Acc time(s)"));
  panel(pg, "TimeUniform", T("等速時間(s)", "Uniform time(s)"));
  panel(pg, "TimeDcl", T("減速時間(s)", "Dcl time(s)"));
  panel(pg, "TimeTotal", T("合計時間(s)", "Total time(s)"));
  r = 0;
  auto col2 = [&](const QString& name, const QString& caption) {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setObjectName(name);
    panels_[name] = e;
    pg->addWidget(new QLabel(caption), r, 2);
    pg->addWidget(e, r++, 3);
  };
  col2("DistncAcc", T("加速距離(mm)", "Acc dist(mm)"));
  col2("DistncUniform", T("等速距離(mm)", "Uniform dist(mm)"));
  col2("DistncDcl", T("減速距離(mm)", "Dcl dist(mm)"));
  col2("DistncTotal", T("合計距離(mm)", "Total dist(mm)"));
  // Hidden outside maker mode, yet ShowPattern fills the fields either way.
  gpbProcess_->setVisible(env_.makerMode);
  right->addWidget(gpbProcess_);
  h->addLayout(right, 1);
}

void TTactTimeCalcForm::InitChart(const QFont& font) {
  // Series 0 and 1 are the planned and actual velocity, 2 and 3 the planned and actual position, 4
  // the rated current ratio on the right axis. ApplySeriesVisibility, RescaleChart and ShowWave
  // rely on these positions.
  chart_ = std::make_unique<CCustomChart>(this, 5);
  chart_->SetParentCtrl(findChild<QWidget*>("pnlTactTimeResultRunGraph"));
  QFont f = font;
  // Caps the chart's text at 9 points. A font sized in pixels reports -1 here and is left as it
  // is.
  if (f.pointSizeF() > 9) f.setPointSizeF(9);
  chart_->SetChartFont(f);
  const bool ja = RavLangBlock(codeLang_) == 0;
  const QString plan = ja ? QStringLiteral("計画") : QStringLiteral("Plan");
  const QString resp = ja ? QStringLiteral("応答") : QStringLiteral("Resp");
  const QString trq = ja ? QStringLiteral("定格電流比") : QStringLiteral("Rated cur ratio");
  const QString titles[5] = {plan, resp, plan, resp, trq};
  const ChartColor colors[5] = {0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0xFF00FF};
  for (int i = 0; i < 5; ++i) {
    SChartSeriesStyle s;
    s.color = colors[i];
    s.vertAxis = i == 4 ? 1 : 0;
    s.title = titles[i];
    chart_->SetSeriesStyle(i, s);
    chart_->SetSeriesTitle(i, titles[i]);
  }
  chart_->ShowLegend(true);
  chart_->ShowGridYRight(false);
  chart_->ResetZoomY();
  chart_->ResetZoomX();
  chart_->ResetZoomYRight();
  ApplySeriesVisibility();
}

// ---- the host of the plan --------------------------------------------

void TTactTimeCalcForm::Info(const QString& text) { MsgBoxRavEriZevi(text, kMbOk | kMbIconInformation); }

bool TTactTimeCalcForm::Ask(const QString& text, bool question) {
  // Just Yes counts as agreement; another way of leaving the box is a no. The flag changes the
  // icon and nothing else.
  return MsgBoxRavEriZevi(text, kMbYesNo | (question ? kMbIconQuestion : kMbIconInformation)) == kIdYes;
}

void TTactTimeCalcForm::ShowError(int code, unsigned flags) {
  DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, code), codeLang_, flags);
}

bool TTactTimeCalcForm::ControllerLoadMax(int32_t* load) {
  // Without an axis or a callback this returns false and leaves *load untouched, so the caller may
  // use the value on true alone. ControllerWidthPosMin follows the same rule.
  return axis_ >= 0 && env_.controllerLoadMax && env_.controllerLoadMax(load);
}

bool TTactTimeCalcForm::ControllerWidthPosMin(uint32_t* width) {
  return axis_ >= 0 && env_.controllerWidthPosMin && env_.controllerWidthPosMin(width);
}

// Runs a handler's body so that no exception leaves a Qt slot. A thrown tool error is shown with
// its own code, anything else with errCode. A return inside the body ends the body, not the
// handler that called Guard.
void TTactTimeCalcForm::Guard(int errCode, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, codeLang_, 0x30);
  } catch (...) {
    ShowError(errCode, 0x30);
  }
}

// ---- the grid --------------------------------------------------------

QLineEdit* TTactTimeCalcForm::Panel(const QString& name) const { return panels_.value(name, nullptr); }
QPushButton* TTactTimeCalcForm::Button(const QString& name) const { return buttons_.value(name, nullptr); }

void TTactTimeCalcForm::RefreshGrid() {
  // Setting an item's text raises cellChanged. Without this flag each refresh would write the
  // cells back to the plan and mark the rows as changed.
  filling_ = true;
  for (int r = 1; r < kQntRowTact; ++r)
    for (int c = 0; c < kQntColTact; ++c) {
      const bool hidden = r == 1 && c != kColPos && c != kColNo;
      grid_->item(r - 1, c)->setText(hidden ? QString() : plan_->Cell(c, r));
    }
  filling_ = false;
  grid_->viewport()->update();
}

// Takes the row in the plan's numbering, so the start is 1. An open editor is ended with the text
// it has, without CommitEditor's check, and the current cell moves after that.
void TTactTimeCalcForm::SlctCellTactTime(int row, int col) {
  if (CTactGrid* g = grid_) {
    if (QWidget* e = g->Editor()) g->EndEdit(e);
    g->setCurrentCell(row - 1, col, QItemSelectionModel::ClearAndSelect);
    g->viewport()->update();
    g->setFocus();
  }
}

void TTactTimeCalcForm::CellChanged(int wrow, int col) {
  if (filling_) return;
  const int row = wrow + 1;
  const QString t = grid_->item(wrow, col)->text();
  plan_->SetCell(col, row, t);
  // The text is stored in any case; the mark depends on the cell. The current cell marks its row
  // when the text differs from textCellCur_, so opening an editor and leaving it with the same
  // text keeps the row unmarked. A change to another cell marks its row without comparison.
  if (t != textCellCur_ && wrow == grid_->currentRow() && col == grid_->currentColumn()) {
    plan_->SetChanged(row, true);
    textCellCur_ = t;
  } else if (wrow != grid_->currentRow() || col != grid_->currentColumn()) {
    plan_->SetChanged(row, true);
  }
  grid_->viewport()->update();
}

void TTactTimeCalcForm::CurrentCellChanged(int wrow, int col, int, int) {
  // Remembers the text before any edit. The coordinates are -1 when the grid has no current cell,
  // and the old text is then kept.
  if (wrow >= 0 && col >= 0) textCellCur_ = grid_->item(wrow, col)->text();
}

void TTactTimeCalcForm::SelectionChanged() {
  // A range reaches the start row only in the start position's column.
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  if (ranges.isEmpty()) return;
  int top = kQntRowTact, bottom = -1, left = kQntColTact, right = -1;
  for (const QTableWidgetSelectionRange& s : ranges) {
    top = std::min(top, s.topRow()), bottom = std::max(bottom, s.bottomRow());
    left = std::min(left, s.leftColumn()), right = std::max(right, s.rightColumn());
  }
  // Nothing to trim if the range starts below the start row, is the start row alone, or lies in
  // the position column. Otherwise a range over grid rows 0 to 2 becomes rows 1 to 2, or, after a
  // drag from the start position, rows 0 to 2 of the position column.
  if (top > 0 || bottom == 0 || (left == kColPos && right == kColPos)) return;
  // The new range would raise itemSelectionChanged again and call this method from within itself.
  const QSignalBlocker b(grid_);
  grid_->clearSelection();
  // A drag that started on the start position keeps to its column; any
  // other range stops at pattern 1.
  if (dragRow_ == 0)
    grid_->setRangeSelected(QTableWidgetSelectionRange(0, kColPos, bottom, kColPos), true);
  else
    grid_->setRangeSelected(QTableWidgetSelectionRange(1, left, bottom, right), true);
  grid_->viewport()->update();
}

// Returns true when no editor is open or its text was accepted, false when the text does not fit
// the column's format; the editor then stays open. Callers that would move away have to stop on
// false.
bool TTactTimeCalcForm::CommitEditor() {
  auto* e = qobject_cast<QLineEdit*>(grid_->Editor());
  if (!e) return true;
  const SFrmtVal& f = plan_->Formats()[size_t(grid_->currentColumn())];
  QString out;
  if (ReFrmtTextCell(e->text(), f, &out) != 0) return false;
  // The normalised text goes into the editor before the edit ends, so that is what the cell
  // receives. CellChanged then sees no difference if the user typed the old value in another form.
  e->setText(out);
  grid_->EndEdit(e);
  return true;
}

// Reached from the grid's own key handling and from the delegate while an editor is open. True
// means the key is used up, false hands it to the editor or to the base view. Row numbers here are
// the plan's, and go() converts them.
bool TTactTimeCalcForm::GridKey(QKeyEvent* e) {
  const int key = e->key();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const int row = grid_->currentRow() + 1, col = grid_->currentColumn();
  const bool editing = grid_->Editing();
  // The column is -1 when there is no current cell; the clamp keeps the index within the formats.
  const SFrmtVal& f = plan_->Formats()[size_t(std::max(col, 0))];
  auto go = [this](int r, int c) {
    grid_->setCurrentCell(r - 1, c, QItemSelectionModel::ClearAndSelect);
    grid_->viewport()->update();
  };
  if (key == Qt::Key_Escape) {
    if (editing) {
      auto* ed = qobject_cast<QLineEdit*>(grid_->Editor());
      // Escape puts the remembered text back and commits it like any other, so CellChanged finds
      // no difference and leaves the row's mark alone. Outside an editor the key is swallowed.
      if (ed) ed->setText(textCellCur_);
      CommitEditor();
      grid_->setFocus();
    }
    return true;
  }
  const bool fwd = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                   (key == Qt::Key_Right && !editing);
  const bool back = key == Qt::Key_Backtab || (key == Qt::Key_Left && !editing);
  const bool vert = key == Qt::Key_Up || key == Qt::Key_Down;
  if (fwd || back || vert) {
    if (editing && !CommitEditor()) return true;  // an invalid text keeps the editor
    if ((key == Qt::Key_Right || key == Qt::Key_Left || vert) && shift) return false;  // range selection
    int r = row, c = col;
    if (fwd) {
      // Moving forward from the start position enters pattern 1 at its load. Elsewhere the step
      // past the last column goes to the next row's load, skipping the number column: from row 3's
      // last column to row 4's load.
      if (row == 1) r = 2, c = kColLoad;
      else if (++c >= kQntColTact) c = kColLoad, ++r;
    } else if (back) {
      // The way back mirrors this: pattern 1's load leads to the start position, which is the
      // first stop, and the load of a later row leads to the dwell time of the row above.
      if (row == 2 && col == kColLoad) r = 1, c = kColPos;
      else if (row == 1) return true;
      else if (--c < kColLoad) c = kColDwell, --r;
    } else {
      r += key == Qt::Key_Up ? -1 : 1;
      if (r == 1 && c != kColPos) return true;
    }
    // In the last row a forward step off the end leads to kQntRowTact and is dropped. An edit has
    // been committed by then, but the current cell stays.
    if (r < 1 || r >= kQntRowTact) return true;
    go(r, c);
    return true;
  }
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End) {
    if (editing) return key == Qt::Key_PageUp || key == Qt::Key_PageDown;  // Home/End: the editor's
    return PageKey(key, e->modifiers());
  }
  if (editing) return false;
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
    if (f.FlgReadOnly) return true;
    // Clearing is already an edit: CellChanged stores the empty text and takes it over into
    // textCellCur_. Escape in the editor that Backspace opens next therefore puts back the empty
    // text, not the former value.
    grid_->currentItem()->setText(QString());
    if (key == Qt::Key_Backspace) grid_->editItem(grid_->currentItem());
    return true;
  }
  if (key == Qt::Key_F2) {
    if (!f.FlgReadOnly) grid_->editItem(grid_->currentItem());
    return true;
  }
  const QString t = e->text();
  if (t.size() == 1 && t[0].isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
    // The character is checked as the first one of an empty text, since it replaces the cell's
    // content. A refused key is still consumed, so the view does not start a keyboard search with
    // it.
    if (f.FlgReadOnly || grid_->selectedRanges().size() != 1 || !ChkKeyFrmt(f, t[0], QString(), 0, 0)) return true;
    grid_->editItem(grid_->currentItem());
    if (auto* ed = qobject_cast<QLineEdit*>(grid_->Editor())) ed->setText(t);
    return true;
  }
  return false;
}

bool TTactTimeCalcForm::PageKey(int key, Qt::KeyboardModifiers mods) {
  const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
  const bool homeEnd = key == Qt::Key_Home || key == Qt::Key_End;
  // Shift extends the selection around the current cell, which ExtendSelGrid does. Ctrl+Shift with
  // Home or End is left for the block further down. Rows in this method are the grid's, from 0.
  if (shift && !(ctrl && homeEnd)) {
    ExtendSelGrid(key);
    return true;
  }
  const int last = grid_->rowCount() - 1, cr = grid_->currentRow(), cc = grid_->currentColumn();
  QScrollBar* sb = grid_->verticalScrollBar();
  // Number of rows that fit, at least 1. A height of 200 with rows of 22 gives 9. The inner limit
  // avoids dividing by a row height of zero.
  const int vis = std::max(1, grid_->viewport()->height() / std::max(1, grid_->rowHeight(0)));
  int r = cr, c = cc;
  if (key == Qt::Key_PageUp) {
    if (sb->value() == 0) {
      r = 0;
    } else {
      // A page is one row less than what fits, so one row stays in view as an anchor. With 9
      // visible rows, scroll position 10 and current row 12, PageUp scrolls to 2 and goes to row
      // 4.
      sb->setValue(std::max(0, sb->value() - (vis - 1)));
      r = std::max(0, cr - (vis - 1));
    }
  } else if (key == Qt::Key_PageDown) {
    if (sb->value() + vis >= grid_->rowCount()) {
      r = last;
    } else {
      sb->setValue(std::min(grid_->rowCount() - vis, sb->value() + vis - 1));
      r = std::min(last, cr + vis - 1);
    }
  } else {
    const int tr = key == Qt::Key_Home ? 0 : last, tc = key == Qt::Key_Home ? kColLoad : kColDwell;
    if (shift) {  // with Ctrl: the block between the target and the current cell
      // With the grid's signals blocked the trimming does not run by itself, so SelectionChanged
      // is called by hand below. Ctrl+Shift+Home from grid row 3 first selects rows 0 to 3 and is
      // then cut to rows 1 to 3, unless it lies in the position column alone.
      const QSignalBlocker b(grid_);
      grid_->clearSelection();
      grid_->setRangeSelected(QTableWidgetSelectionRange(std::min(tr, cr), std::min(tc, cc), std::max(tr, cr),
                                                         std::max(tc, cc)),
                              true);
      SelectionChanged();
      grid_->viewport()->update();
      return true;
    }
    c = tc;
    if (ctrl) r = tr;
  }
  // The start row is entered only in the start position's column: a move
  // up into it elsewhere lands on pattern 1, a move along it is refused.
  if (r == 0 && c != kColPos) {
    if (cr == 0) return true;
    r = 1;
  }
  if (r != cr || c != cc) grid_->setCurrentCell(r, c, QItemSelectionModel::ClearAndSelect);
  grid_->viewport()->update();
  return true;
}

// The current cell is the fixed corner, and the key moves the corner opposite to it. The current
// cell does not change, so later keys extend or shrink the same block.
void TTactTimeCalcForm::ExtendSelGrid(int key) {
  const int cr = grid_->currentRow(), cc = grid_->currentColumn();
  int fr = cr, fc = cc;  // the far corner
  const QList<QTableWidgetSelectionRange> sel = grid_->selectedRanges();
  if (!sel.isEmpty()) {
    // The edge that is not the current cell's is the moving one. With the current cell in row 4
    // and rows 2 to 4 selected the far row is 2; a page down of 3 rows makes it 5, and the
    // selection turns into rows 4 to 5.
    fr = sel[0].topRow() == cr ? sel[0].bottomRow() : sel[0].topRow();
    fc = sel[0].leftColumn() == cc ? sel[0].rightColumn() : sel[0].leftColumn();
  }
  const int vis = std::max(1, grid_->viewport()->height() / std::max(1, grid_->rowHeight(0)));
  switch (key) {
    case Qt::Key_PageUp: fr -= vis; break;
    case Qt::Key_PageDown: fr += vis; break;
    case Qt::Key_Home: fc = kColLoad; break;
    case Qt::Key_End: fc = kColDwell; break;
    case Qt::Key_Left: --fc; break;
    case Qt::Key_Right: ++fc; break;
    case Qt::Key_Up: --fr; break;
    case Qt::Key_Down: ++fr; break;
    default: return;
  }
  // The far corner stays inside the table and out of the number column; the start row is trimmed
  // afterwards by SelectionChanged.
  fr = std::clamp(fr, 0, grid_->rowCount() - 1);
  fc = std::clamp(fc, int(kColLoad), int(kColDwell));
  grid_->scrollTo(grid_->model()->index(fr, fc));
  {
    const QSignalBlocker b(grid_);
    grid_->clearSelection();
    grid_->setRangeSelected(
        QTableWidgetSelectionRange(std::min(fr, cr), std::min(fc, cc), std::max(fr, cr), std::max(fc, cc)), true);
  }
  SelectionChanged();
  grid_->viewport()->update();
}

// A left press starts a drag from its cell; a Shift press whose range would
// reach the start row outside the start position's column moves the
// current cell there instead of extending the range.
bool TTactTimeCalcForm::GridMousePress(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return false;
  const QModelIndex i = grid_->indexAt(e->position().toPoint());
  if (!i.isValid()) return false;
  if (i.column() == kColNo) return RowHeaderPress(i.row(), e->modifiers() & Qt::ShiftModifier);
  if (!(e->modifiers() & Qt::ShiftModifier)) {
    // Remembered until the button is released. SelectionChanged uses the row to tell a drag from
    // the start position from other ranges.
    dragRow_ = i.row(), dragCol_ = i.column();
    return false;
  }
  const int cr = grid_->currentRow(), cc = grid_->currentColumn();
  // The normal Shift range is fine when neither end is on the start row or when both ends are in
  // the position column. For the other cases the current cell moves, provided the target is
  // selectable and an open editor's text is valid.
  if (std::min(cr, i.row()) != 0 || (cc == kColPos && i.column() == kColPos)) return false;
  if ((i.flags() & Qt::ItemIsSelectable) && CommitEditor())
    grid_->setCurrentCell(i.row(), i.column(), QItemSelectionModel::ClearAndSelect);
  grid_->viewport()->update();
  return true;
}

// The number column is the rows' header: a press on a pattern's number
// selects the pattern's cells (with Shift, the patterns from the current
// one to it), the current cell in its first column, as a drag over the
// header counts as that column. The start row's number selects nothing.
bool TTactTimeCalcForm::RowHeaderPress(int row, bool shift) {
  dragRow_ = dragCol_ = -1;
  if (row < 1 || !CommitEditor()) return true;
  // With Shift the range runs from the current pattern to the pressed one in either direction. If
  // the current cell is on the start row, there is no pattern to start from and the pressed row
  // alone is selected.
  const int from = shift && grid_->currentRow() >= 1 ? grid_->currentRow() : row;
  {
    const QSignalBlocker b(grid_);
    // NoUpdate moves the current cell without touching the selection, which is set right after.
    // With Shift the current cell stays, so a further Shift press extends from the same pattern.
    if (!shift) grid_->setCurrentCell(row, kColLoad, QItemSelectionModel::NoUpdate);
    grid_->clearSelection();
    grid_->setRangeSelected(
        QTableWidgetSelectionRange(std::min(from, row), kColLoad, std::max(from, row), kQntColTact - 1), true);
  }
  // CurrentCellChanged did not run while the signals were blocked, so the remembered text is
  // brought up to date here.
  textCellCur_ = grid_->currentItem() ? grid_->currentItem()->text() : QString();
  grid_->viewport()->update();
  return true;
}

// Row in the plan's numbering: 1 is the start row, and 0 results when there is neither a selection
// nor a current cell. TopRowIsPattern turns both away, which is how the row operations skip the
// start row.
int TTactTimeCalcForm::TopRow() const {
  const QList<QTableWidgetSelectionRange> s = grid_->selectedRanges();
  return s.isEmpty() ? grid_->currentRow() + 1 : s[0].topRow() + 1;
}

bool TTactTimeCalcForm::TopRowIsPattern() const { return TopRow() >= 2; }

void TTactTimeCalcForm::GridMenu(QContextMenuEvent* e) {
  // A click below the last row gives 0, which is not the start row, so the selection alone decides
  // then.
  const int clicked = grid_->rowAt(e->pos().y()) + 1;
  const bool enable = clicked != 1 && TopRow() != 1;
  for (QAction* a : rowActions_) a->setEnabled(enable);
  menu_->popup(e->globalPos());
}

// ---- row operations ----------------------------------------------------

void TTactTimeCalcForm::FastestClick() {
  if (!TopRowIsPattern()) return;
  Guard(kErrFastest, [this] {
    CommitEditor();
    // The test above looks at the top of the selection, but the work is done on the current row,
    // which can be another one; hence the second test. Pattern numbers are one less than plan
    // rows.
    const int row = grid_->currentRow() + 1;
    if (row < 2) return;
    const int s = plan_->SetRowPtnRunFastest(row - 1, *this);
    // Redrawn before the result is tested, so that cells the plan filled before it failed are
    // visible along with the error.
    RefreshGrid();
    if (s != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, s);
  });
}

void TTactTimeCalcForm::CopyClick() {
  if (!TopRowIsPattern()) return;
  Guard(kErrCopy, [this] {
    const QList<QTableWidgetSelectionRange> sel = grid_->selectedRanges();
    QTableWidgetSelectionRange s = sel.isEmpty()
        ? QTableWidgetSelectionRange(grid_->currentRow(), grid_->currentColumn(), grid_->currentRow(),
                                     grid_->currentColumn())
        : sel[0];
    // The block on the clipboard, then the rows for the position editors.
    QString text;
    for (int r = s.topRow(); r <= s.bottomRow(); ++r) {
      QStringList f;
      for (int c = s.leftColumn(); c <= s.rightColumn(); ++c) f << grid_->item(r, c)->text();
      // Cells are parted by tabs and each row ends with CR LF, the last one included. PasteClick
      // removes one such ending again.
      text += f.join(u'\t') + QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
    QStringList lines;
    // PntLines wants plan rows, hence the + 1. The clipboard has been filled by now, so an error
    // here leaves the copied text in place and keeps the position editors' buffer as it was.
    if (plan_->PntLines(s.topRow() + 1, s.bottomRow() + 1, &lines) != 0)
      ThrowInfoErrRavEriZevi(kRavErrSrcTool, kErrCopy);
    if (env_.setPntCopyBuf) env_.setPntCopyBuf(lines);
  });
}

void TTactTimeCalcForm::PasteClick() {
  if (!TopRowIsPattern() || grid_->Editing()) return;
  Guard(kErrCalc, [this] {
    QString text = QApplication::clipboard()->text();
    // Drops one closing line end, whether LF, CR or both, which would otherwise count as an extra
    // empty row and blank the cells below the block.
    if (text.endsWith(u'\n')) text.chop(1);
    if (text.endsWith(u'\r')) text.chop(1);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const int row0 = grid_->currentRow() + 1, col0 = grid_->currentColumn();
    for (int k = 0; k < lines.size() && row0 + k < kQntRowTact; ++k) {
      // The added tab yields one empty field at the end, which the loop's j + 1 leaves out: "a",
      // tab, "b" becomes three fields, of which two are pasted. Fields beyond the last column and
      // lines beyond the last row are dropped.
      const QStringList fields = (lines[k] + u'\t').split(u'\t');
      for (int j = 0; j + 1 < fields.size() && col0 + j < kQntColTact; ++j) {
        const int c = col0 + j, r = row0 + k;
        const SFrmtVal& f = plan_->Formats()[size_t(c)];
        // A skipped cell still uses up its field, so the fields after it land in their proper
        // columns.
        if (f.FlgReadOnly || (r == 1 && c != kColPos)) continue;
        // Room for the digits, the decimals and, if there are decimals, the point: 5 digits and 3
        // decimals allow 9 characters. A longer field is cut to that width.
        const int limit = f.QntDigit + f.QntDecimal + (f.QntDecimal > 0 ? 1 : 0);
        int32_t n = 0;
        GetWidthTextHalf(fields[j], limit, &n);
        plan_->SetCell(c, r, fields[j].left(n));
        plan_->SetChanged(r, true);
      }
    }
    RefreshGrid();
  });
}

void TTactTimeCalcForm::InsertClick() {
  if (!TopRowIsPattern()) return;
  Guard(kErrInsert, [this] {
    // InsertRow reports failure by a negative result, DeleteRow by one other than 0. In both cases
    // the throw comes before the refresh, and the grid keeps its former look.
    if (plan_->InsertRow(grid_->currentRow() + 1, *this) < 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, kErrInsert);
    RefreshGrid();
  });
}

void TTactTimeCalcForm::DeleteClick() {
  if (!TopRowIsPattern()) return;
  Guard(kErrDelete, [this] {
    if (plan_->DeleteRow(grid_->currentRow() + 1) != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, kErrDelete);
    RefreshGrid();
  });
}

void TTactTimeCalcForm::DeleteAllClick() {
  if (!TopRowIsPattern()) return;
  Guard(kErrDeleteAll, [this] {
    plan_->DeleteAllRows();
    RefreshGrid();
  });
}

// ---- computation and the result page -----------------------------------

void TTactTimeCalcForm::BlankResults() {
  // The friction values and the tuning method belong to the plan page and were filled once at
  // construction, so they must survive the clearing.
  for (QLineEdit* e : panels_)
    if (e->objectName() != "Bm" && e->objectName() != "Dm" && e->objectName() != "Tuning") e->clear();
  gpbProcess_->setTitle(TactTextOf(TactText::ProcessCaption, codeLang_).arg(1));
}

void TTactTimeCalcForm::ExecuteClick() {
  // Cleared before anything is computed, so a failed run does not leave the former run's patterns
  // and values on display.
  cmbPattern_->clear();
  BlankResults();
  Guard(kErrCalc, [this] {
    // The current cell in canonical form.
    if (grid_->Editing()) {
      CommitEditor();
    } else if (QTableWidgetItem* it = grid_->currentItem()) {
      QString out;
      // A cell may hold text that did not pass through CommitEditor, a pasted one for example.
      // Setting the reformatted text goes through CellChanged, so the plan has it before Execute
      // reads the cells. Text that cannot be reformatted is left for Execute to judge.
      if (ReFrmtTextCell(it->text(), plan_->Formats()[size_t(it->column())], &out) == 0 && !out.isEmpty())
        it->setText(out);
    }
    const int n = plan_->Execute(*this);
    for (int i = 0; i < n; ++i) cmbPattern_->addItem(TactTextOf(TactText::PatternItem, codeLang_).arg(i + 1));
    if (n > 0) {
      cmbPattern_->setCurrentIndex(0);
      // The page change skips PageChanging, which could send the user back to the plan page.
      // prevPage_ must therefore be set by hand, or the next change of page would be judged from
      // the wrong side.
      const QSignalBlocker b(pages_);
      pages_->setCurrentIndex(1);
      prevPage_ = 1;
    }
    // Also called when no pattern was computed: the list is empty, its index is -1, and the chart
    // and process fields are cleared.
    ShowPattern();
  });
  // Stands outside Guard and so runs after a failure as well: the text to compare with is whatever
  // the current cell holds now.
  textCellCur_ = grid_->currentItem() ? grid_->currentItem()->text() : QString();
  grid_->viewport()->update();
}

void TTactTimeCalcForm::ShowPattern() {
  Guard(kErrCalc, [this] {
    const int i = cmbPattern_->currentIndex();
    if (i >= 0 && i < kQntPtnTact && plan_->Results()[size_t(i)].Valid) {
      // The list's index counts from 0 and ShowWave's pattern from 1. ShowWave also clears the
      // accumulated and total fields, so it has to run before they are filled below.
      ShowWave(i + 1);
      const SRsltPtnTactTime& r = plan_->Results()[size_t(i)];
      const QString t[8] = {Ms3(r.TimeAcc), Ms3(r.TimeUniform), Ms3(r.TimeDcl),
                            Ms3(double(r.TimeAcc) + r.TimeUniform + r.TimeDcl), Ms3(r.DistncAcc),
                            Ms3(r.DistncUniform), Ms3(r.DistncDcl),
                            Ms3(double(r.DistncAcc) + r.DistncUniform + r.DistncDcl)};
      const char* names[8] = {"TimeAcc", "TimeUniform", "TimeDcl", "TimeTotal",
                              "DistncAcc", "DistncUniform", "DistncDcl", "DistncTotal"};
      for (int k = 0; k < 8; ++k) {
        if (t[k].isEmpty()) ThrowInfoErrRavEriZevi(kRavErrSrcTool, kErrProcess);
        panels_[names[k]]->setText(t[k]);
      }
      gpbProcess_->setTitle(TactTextOf(TactText::ProcessCaption, codeLang_).arg(i + 1));
    } else {
      chart_->ClearAllSeries();
      for (const char* n : {"TimeAcc", "TimeUniform", "TimeDcl", "TimeTotal", "DistncAcc", "DistncUniform",
                            "DistncDcl", "DistncTotal"})
        panels_[n]->clear();
      gpbProcess_->setTitle(TactTextOf(TactText::ProcessCaption, codeLang_).arg(1));
    }
    STactSums s;
    // With nothing chosen the sums are asked for index 0. The flags tell which values exist, and a
    // field without a value is not written.
    if (const int code = plan_->CalcCycleTimeAccumulated(std::max(i, 0), &s))
      ThrowInfoErrRavEriZevi(kRavErrSrcTool, code);
    if (s.HasAccum) {
      panels_["CycleAccum"]->setText(Ms3(s.CycleAccum));
      panels_["LoadAccum"]->setText(Ms3(s.LoadAccum));
    }
    if (s.HasTotal) panels_["CycleTotal"]->setText(Ms3(s.CycleTotal));
    if (s.HasTotalLoad) panels_["LoadTotal"]->setText(Ms3(s.LoadTotal));
  });
}

void TTactTimeCalcForm::ShowWave(int ptn) {
  chart_->ClearAllSeries();
  for (const char* n : {"TactTime", "CycleTime", "LoadFactor", "CycleAccum", "LoadAccum", "CycleTotal", "LoadTotal"})
    panels_[n]->clear();
  STactWave w;
  const int code = plan_->CalcWave(ptn, &w);
  // Points are plotted before the code is tested, so a calculation that failed part way still
  // shows the curve it produced, while the three values below stay empty. Point i stands at i
  // times the step: with a step of 2, the third point is at 4.
  for (int s = 0; s < 5; ++s)
    for (size_t i = 0; i < w.Series[size_t(s)].size(); ++i) chart_->AddPoint(s, double(i) * w.TimeDiscrt, w.Series[size_t(s)][i]);
  RescaleChart(w.TimeDiscrt);
  if (code != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, code);
  panels_["TactTime"]->setText(Ms3(w.TimeTact));
  panels_["CycleTime"]->setText(Ms3(w.TimeCycle));
  panels_["LoadFactor"]->setText(Ms3(w.FactorLoad));
}

void TTactTimeCalcForm::RescaleChart(double dt) {
  // Kept because ApplySeriesVisibility rescales later, when the wave and its step are no longer at
  // hand.
  dt_ = dt;
  CCustomChart& c = *chart_;
  if (c.GetPointCount(1) == 0) return;
  const double xMin = c.GetMinXAll(), xMax = c.GetMaxXAll();
  c.SetRangeX(xMin, 1.05 * xMax);
  c.SetResolutionX(dt);
  c.SetScrollParamsX(0, 0, std::trunc(xMax));
  c.ResetZoomX();
  // The range follows the actual curve of the chosen kind, not the planned one, which is hidden
  // outside maker mode.
  const int s = rdbVel_->isChecked() ? 1 : 3;
  const double lo = c.GetSeriesMinY(s), hi = c.GetSeriesMaxY(s);
  // Leaves a margin of 5 percent of the maximum above and 1 percent below: values from 0 to 100
  // give an axis from -1 to 105.
  c.SetRangeY(lo - 0.01 * hi, 1.05 * hi);
  c.SetResolutionY(1.0);
  c.SetScrollRangeY(lo - 0.01 * hi, 1.05 * hi);
  c.ResetZoomY();
  c.UpdateScrollPageY();
  if (c.GetPointCount(4) > 0) {
    // On the right axis the lower margin is 1 percent of the span up to the raised top: values
    // from 0 to 200 give a top of 210 and a bottom of -2.1.
    const double top = 1.05 * c.GetSeriesMaxY(4), min = c.GetSeriesMinY(4);
    c.SetRangeYRight(min - 0.01 * (top - min), top);
    c.SetResolutionYRight(1.0);
    c.ResetZoomYRight();
  }
}

void TTactTimeCalcForm::ApplySeriesVisibility() {
  const bool vel = rdbVel_->isChecked();
  const bool maker = env_.makerMode;
  chart_->SetSeriesActive(0, maker && vel);
  chart_->SetSeriesActive(1, vel);
  chart_->SetSeriesActive(2, maker && !vel);
  chart_->SetSeriesActive(3, !vel);
  chart_->SetSeriesActive(4, chkTrq_->isChecked() && dspLoadFactor_);
  // Velocity and position differ in size, so the axis is fitted again after a switch. Without
  // points there is nothing to fit, as when InitChart calls this.
  if (chart_->GetPointCount(1) > 0) RescaleChart(dt_);
}

void TTactTimeCalcForm::PageChanging(int index) {
  if (index == prevPage_) return;
  if (prevPage_ == 0) {
    // Qt reports the change after it has happened, so refusing means switching back with signals
    // blocked. The plan page is kept while its editor holds invalid text or a computed row was
    // changed since; the note appears in the second case.
    if (!CommitEditor() || plan_->ChangedComputedRow() != 0) {
      const QSignalBlocker b(pages_);
      pages_->setCurrentIndex(0);
      if (plan_->ChangedComputedRow() != 0) Info(TactTextOf(TactText::NoteChangedPtn, codeLang_));
      return;
    }
  } else {
    // Coming back from the results clears the changes noted for computed rows, and the repaint
    // shows the new colours.
    plan_->ClearComputedChanges();
    grid_->viewport()->update();
  }
  prevPage_ = index;
}

// ---- the S-motion parameters and closing --------------------------------

namespace {
constexpr int kErrSMotionWrite = 86;
}

// Gate for parameter writes and for the closing steps: an axis from 0 to 15 and a connection
// callback that reports true at this moment. A missing callback counts as not connected.
bool TTactTimeCalcForm::Online() const { return axis_ >= 0 && axis_ <= 15 && env_.connected && env_.connected(); }

// A restart an earlier write left pending is offered first; false: still
// pending, the caller stops.
bool TTactTimeCalcForm::RestartPendingDone() {
  if (!flgPendRestart_) return true;
  // A missing callback counts as a declined restart. The flag is then kept, so the offer comes
  // again at the next write or on closing.
  if (!env_.offerRestart || !env_.offerRestart()) return false;
  flgPendRestart_ = false;
  if (env_.refreshGainDisplay) env_.refreshGainDisplay();
  return true;
}

// The window itself stays enabled, so a close request can still arrive during a write; CloseQuery
// turns it down by flgBusyPara_.
void TTactTimeCalcForm::EnbCtrlTactTime(bool on) {
  pages_->setEnabled(on);
  gpbPattern_->setEnabled(on);
  gpbSetPara_->setEnabled(on);
}

// Writes the list with the controls locked and closing refused meanwhile;
// a failure raises tool error 86.
void TTactTimeCalcForm::WriteParas(const std::vector<STactParaWrite>& list) {
  EnbCtrlTactTime(false);
  flgBusyPara_ = true;
  bool pend = false;
  int s = -1;
  try {
    s = env_.writeParas(list, &pend);
  } catch (...) {
    s = -1;
  }
  flgBusyPara_ = false;
  EnbCtrlTactTime(true);
  // Recorded before the failure is raised: a list that was written in part may already need a
  // restart, and the next action has to offer it.
  if (pend) flgPendRestart_ = true;
  if (s != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, kErrSMotionWrite);
  if (env_.refreshGainDisplay) env_.refreshGainDisplay();
}

void TTactTimeCalcForm::SMotionClick() {
  if (!Online() || flgBusyPara_) return;
  Guard(kErrSMotionWrite, [this] {
    if (!RestartPendingDone()) return;
    std::array<bool, 4> marks = flgWrtGainSet_;
    std::vector<STactParaWrite> list;
    const int s = SMotionWriteList(*plan_, env_.qntGainSet, env_.itemLong, &marks, &list);
    // The marks name the gain sets that CloseQuery reads back. They are set before the write and
    // stay if it fails, since some values may have reached the controller; declining the question
    // clears them.
    flgWrtGainSet_ = marks;
    if (s == 1) return Info(TactTextOf(TactText::NoComputedPtn, codeLang_));
    if (s == 2) return Info(TactTextOf(TactText::NoNeedChangePara, codeLang_));
    if (!Ask(TactTextOf(TactText::AskChangePara, codeLang_), true)) {
      flgWrtGainSet_ = {};
      return;
    }
    WriteParas(list);
  });
}

void TTactTimeCalcForm::RestoreParaClick() {
  if (!Online() || flgBusyPara_) return;
  Guard(kErrSMotionWrite, [this] {
    if (!RestartPendingDone()) return;
    std::vector<STactParaWrite> list;
    if (RestoreWriteList(*plan_, env_.qntGainSet, env_.itemLong, &list) != 0)
      return Info(TactTextOf(TactText::NoNeedChangePara, codeLang_));
    if (!Ask(TactTextOf(TactText::AskChangePara, codeLang_), true)) return;
    WriteParas(list);
    // Reached after a successful write alone, as WriteParas throws otherwise. With the saved
    // values restored there is nothing left for CloseQuery to read back.
    flgWrtGainSet_ = {};
  });
}

// Closing settles what the writes did: refused while a write runs or a
// restart is declined; the feed-forward gains this window may have changed
// are re-read and handed to the tuning window as its saved values; the
// axis's position editor then locks its tools again.
bool TTactTimeCalcForm::CloseQuery() {
  if (!Online()) return true;
  if (flgBusyPara_) return false;
  if (!RestartPendingDone()) return false;
  if (env_.refreshGainDisplay) env_.refreshGainDisplay();
  // A reference into the plan's own record, so the values read here also replace the ones the plan
  // holds. Entries 0 to 3 belong to the gain sets, entry 4 is the ratio.
  std::array<int32_t, 5>& saved = plan_->Dat().ValSMotionInit;
  bool read = false;
  // There are four marks and four set entries, so the environment's count is limited before it is
  // used as an index bound.
  const int sets = std::clamp(env_.qntGainSet, 1, 4);
  for (int g = 0; g < sets; ++g) {
    if (!flgWrtGainSet_[size_t(g)]) continue;
    saved[size_t(g)] = env_.itemLong(kItemFeedfrwrdSet[g][0], kItemFeedfrwrdSet[g][1]);
    read = true;
  }
  if (read) {
    saved[4] = env_.itemLong(kItemRatioSMotion[0], kItemRatioSMotion[1]);
    if (env_.handOverSMotion) env_.handOverSMotion(saved);
  }
  if (env_.lockPntEditorTools) env_.lockPntEditorTools();
  return true;
}

void TTactTimeCalcForm::closeEvent(QCloseEvent* e) {
  if (!CloseQuery()) {
    // An ignored close event keeps the window open.
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

// ---- the record --------------------------------------------------------

bool TactRecordOfModel(const RavEriZeviFnTbl& rav, int noModel, int kindMotor, int variantDrv,
                       SDatTactTimeCalc* dat) {
  // Filled locally and copied to *dat at the very end, so the caller's record is unchanged when
  // false is returned.
  SDatTactTimeCalc d;
  int32_t type = 0, stroke = 0, loadMax = 0;
  double lead = 0, visc = 0, dyn = 0, j = 0, off = 0;
  if (rav.GetTypeMotionRavEriZevi(noModel, &type) != 0 || rav.GetMaxStrokeRavEriZevi(noModel, &stroke) != 0)
    return false;
  bool found = false;
  // Tries the table's leads, or gear ratios when the motion type is not 0, until one has a viscous
  // friction value for this model. The loop stops there, so lead and visc still hold the matching
  // pair for the calls below.
  for (int32_t n = 0; n < rav.GetQntAtrDatLeadRavEriZevi() && !found; ++n) {
    const int32_t s = type == 0 ? rav.GetLeadFromNoAtrDatLeadRavEriZevi(n, &lead)
                                : rav.GetRatioGearFromNoAtrDatLeadRavEriZevi(n, &lead);
    found = s == 0 && rav.GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(noModel, lead, &visc) == 0;
  }
  if (!found || rav.GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(noModel, lead, &dyn) != 0 ||
      rav.GetMaxMassCrrierRavEriZevi(noModel, lead, stroke, 0, &loadMax) != 0 ||
      rav.GetOffsetStrokeEfct_RavEriZevi(noModel, lead, stroke, &off) != 0)
    return false;
  d.NoModel = uint16_t(noModel);
  // The record keeps integers, so the lead is scaled by 1000 and rounded: 2.5 becomes 2500.
  d.Lead = int32_t(std::lround(lead * 1000));
  d.Stroke = uint16_t(stroke);
  // A quarter of the largest load, by integer division: 4002 gives 1000. It must be set before the
  // inertia is computed, which takes it as input.
  d.LoadCrrier = loadMax / 4;
  if (rav.CalcInrtiaEquivalntRavEriZevi(noModel, lead, d.LoadCrrier, stroke, &j) != 0) return false;
  // The same scales as the formats of the two friction panels: 0.0000015 is stored as 1500 and
  // shown with nine decimals. Rounding avoids losing a unit when the product falls just short of a
  // whole number.
  d.CffcntFrctnViscs = int32_t(std::lround(visc * 1e9));
  d.TrqFrctnDynamic = int32_t(std::lround(dyn * 1e6));
  d.InrtiaTotal = int32_t(std::lround(j * 1e9));
  // This code makes the plan page show "Base ctrl band" as tuning method, if the motor kind has a
  // load factor.
  d.CodeMethod = -1;
  d.KindMotor = uint16_t(kindMotor);
  d.VariantDrv = uint16_t(variantDrv);
  d.WidthPosDflt = 100;
  for (auto& g : d.GainSet) g = {30, 70, 100};
  // Four values for the gain sets and then the ratio, the order CloseQuery uses when it reads them
  // back.
  d.ValSMotionInit = {70, 70, 70, 70, 0};
  *dat = d;
  return true;
}

}  // namespace tavi::tact

#include "moc_TactTimeCalcForm.cpp"
