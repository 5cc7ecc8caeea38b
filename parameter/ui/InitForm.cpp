#include "parameter/ui/InitForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/RadioGroup.h"
#include "common/WidgetFit.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "link/AsciiSeq.h"

namespace tavi {

QPointer<TInitForm> InitForm;

namespace {
constexpr int kInitMsgCaption = 362;  // "ｺﾝﾄﾛｰﾗ初期化"
constexpr int kMsgChooseAxis = 363;   // "初期化する軸番号を選択   "
constexpr int kMsgClose = 365;        // "閉じる"
constexpr int kMsgInit = 370;         // "初期化"
constexpr int kMsgHomeDir = 373;      // "原点復帰方向"
constexpr int kMsgHome0 = 366;        // the four home directions, 366..369
constexpr int kMsgNo = 102;
constexpr int kMsgFactor = 364;          // "初期化ﾌｧｸﾀ"
constexpr int kMsgValue = 371;           // "設定値"
constexpr int kMsgReading = 372;         // "ﾃﾞｰﾀ取得中"
constexpr int kMsgInitialising = 361;    // "ｺﾝﾄﾛｰﾗ初期化中"
constexpr int kMsgInitDone = 360;        // "初期化が完了しました。"
constexpr int kInitMsgCommErr = 1732;    // "通信ｴﾗｰ"
constexpr int kInitMsgCheckLink = 1835;  // "接続状態を確認して下さい。"
constexpr int kErrAxisNo = 0x120;
constexpr int kErrInput = 0x122;
constexpr int kPauseMs = 300;

constexpr SInitRowDef kRows[kQntInitValue] = {
    {374, 5, 0, false, false}, {375, 3, 1, false, false}, {376, 5, 0, false, false}, {377, 3, 0, false, false},
    {378, 1, 2, false, false}, {379, 3, 0, false, false}, {383, 8, 0, true, false},  {384, 8, 0, true, false},
};
// Home-direction items and their codes.
constexpr int kHomeCodeOfItem[4] = {1, 3, 2, 0};

int ItemOfHomeCode(int code) {
  for (int i = 0; i < 4; ++i)
    if (kHomeCodeOfItem[i] == code) return i;
  return -1;
}

// The grid's keys: Enter commits the cell and moves to the next row,
// Up and Down commit and move up or down (both wrapping from the last row
// to the first and back), Escape puts back what the cell held before it
// was typed into; Left and Right stay in the value column and Page Up and
// Page Down do nothing while a cell is typed into; Delete empties a value
// cell. None of these keys leaves the grid, so none reaches the dialog.
class CInitGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

  // A key pressed in the grid, or in the cell editor when one is open;
  // true when the grid took it.
  bool GridKey(QWidget* editor, const QKeyEvent* e) {
    const bool editing = editor != nullptr;
    switch (e->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Commit(editor);
        MoveRow(1);
        return true;
      case Qt::Key_Escape:
        if (editing) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (e->modifiers() & Qt::ShiftModifier) return false;
        Commit(editor);
        MoveRow(e->key() == Qt::Key_Up ? -1 : 1);
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
        return !editing;  // an open editor moves its own cursor
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        return editing;
      case Qt::Key_Delete:
        if (editing) return false;
        if (QTableWidgetItem* it = currentItem(); it && (it->flags() & Qt::ItemIsEditable)) it->setText(QString());
        return true;
      default:
        return false;
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    QWidget* editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
    if (!GridKey(editor, e)) QTableWidget::keyPressEvent(e);
  }
  // A character typed on a cell that takes none (a reserved row) is
  // dropped: the view's search by typed text would move the selection to
  // another row, whose editor the next character then opens.
  void keyboardSearch(const QString&) override {}

 private:
  void Commit(QWidget* editor) {
    if (!editor) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  void MoveRow(int step) {
    const int n = rowCount();
    if (n == 0) return;
    const int row = currentRow() < 0 ? 0 : (currentRow() + step + n) % n;
    setCurrentCell(row, currentColumn() < 0 ? 2 : currentColumn());
  }
};

// The value cells take what their row allows: digits (hexadecimal digits
// on the kind rows) within the row's digits, a point only with decimals,
// never a sign. The grid's keys reach the grid before the editor's own
// handling.
class CInitCellDelegate : public QStyledItemDelegate {
 public:
  CInitCellDelegate(const int* model, CInitGrid* grid) : QStyledItemDelegate(grid), model_(model), grid_(grid) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    const SInitRowDef d = InitRowDef(*model_, idx.row());
    if (d.Reserved || idx.column() != 2) return nullptr;
    auto* e = static_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, opt, idx));
    const QString pattern = d.Hex ? QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(d.Digits)
                            : d.Dec > 0 ? QStringLiteral("[0-9]{0,%1}(\\.[0-9]{0,%2})?").arg(d.Digits).arg(d.Dec)
                                        : QStringLiteral("[0-9]{0,%1}").arg(d.Digits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
  }
  void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& idx) const override {
    const SInitRowDef d = InitRowDef(*model_, idx.row());
    QString t = static_cast<QLineEdit*>(editor)->text().trimmed();
    if (d.Hex) {
      t = t.toUpper();
    } else if (!t.isEmpty()) {
      double v = 0;
      if (DecToDbl(t, &v) != 0) return;  // unreadable: the cell keeps its text
      t = FrmtDblToText(v, 30, d.Dec).trimmed();
    }
    m->setData(idx, t);
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && obj->isWidgetType() &&
        grid_->GridKey(static_cast<QWidget*>(obj), static_cast<QKeyEvent*>(e)))
      return true;
    return QStyledItemDelegate::eventFilter(obj, e);
  }

 private:
  const int* model_;
  CInitGrid* grid_;
};
}  // namespace

SInitRowDef InitRowDef(int model, int row) {
  if (row < 0 || row >= kQntInitValue) return {0, 0, 0, false, true};
  SInitRowDef d = kRows[row];
  if (model == 0 && row >= 6) {
    d.NameMsg = 385;  // "(予約)"
    d.Reserved = true;
  }
  return d;
}

int InitRowCount(int model) {
  const SCntlrModel* m = CntlrModelRow(model);
  return m && m->QntInitPara > 0 ? std::min<int>(m->QntInitPara, kQntInitValue) : 6;
}

bool ParseInitCell(const QString& text, const SInitRowDef& def, int32_t* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  if (def.Hex) return HexToInt(t, value) == 0;
  double v = 0;
  if (DecToDbl(t, &v) != 0) return false;
  *value = RoundToInt(v * Pow10Int(def.Dec));
  return true;
}

TInitForm::TInitForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  InitForm = this;
  setFont(OwnerFont(owner));
  setWindowTitle(MsgText(kInitMsgCaption));
  auto* label = NewPlainLabel(QStringLiteral("Label3"), this);
  label->setText(MsgText(kMsgChooseAxis));
  cbNoAxis = new QComboBox(this);
  cbNoAxis->setObjectName(QStringLiteral("cbNoAxis"));
  cbNoAxis->addItem(QString());
  for (int a = 0; a <= std::min<int>(EnvSetting.Axis, 15); ++a)
    if (IsAxisCnct(a)) cbNoAxis->addItem(QString::number(a));
  connect(cbNoAxis, &QComboBox::currentIndexChanged, this, [this] { cbNoAxisChange(); });

  auto* grid = new CInitGrid(kQntInitValue, 3, this);
  Grid = grid;
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->verticalHeader()->hide();
  Grid->setHorizontalHeaderLabels({MsgText(kMsgNo), MsgText(kMsgFactor), MsgText(kMsgValue)});
  Grid->setItemDelegate(new CInitCellDelegate(&model_, grid));
  Grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                        QAbstractItemView::EditKeyPressed);
  rgOrg = new CRadioGroup(this);
  rgOrg->setObjectName(QStringLiteral("rgOrg"));
  rgOrg->setTitle(MsgText(kMsgHomeDir));
  rgOrg->SetItems({MsgText(kMsgHome0), MsgText(kMsgHome0 + 1), MsgText(kMsgHome0 + 2), MsgText(kMsgHome0 + 3)});
  rgOrg->SetColumns(2);
  rgOrg->SetItemIndex(0);
  bbInit = new QPushButton(MsgText(kMsgInit), this);
  bbInit->setObjectName(QStringLiteral("bbInit"));
  bbClose = new QPushButton(MsgText(kMsgClose), this);
  bbClose->setObjectName(QStringLiteral("bbClose"));
  connect(bbInit, &QPushButton::clicked, this, [this] { bbInitClick(); });
  connect(bbClose, &QPushButton::clicked, this, [this] { reject(); });
  // Only a click (or the space bar on the focused button) initialises;
  // Enter in the axis list moves into the grid, in the grid to its next
  // row.
  NoDefaultButton(this);
  cbNoAxis->installEventFilter(this);
  lStatus = NewPlainLabel(QStringLiteral("lStatus"), this);
  CGauge = new QProgressBar(this);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->hide();
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(kTimerMs);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

  BuildGrid(0);
  Grid->setEnabled(false);

  // Layout: the axis line, the grid, the home direction, the buttons and
  // the status line.
  const QFontMetrics fm(font());
  const int w = WidthW(font());
  Grid->setColumnWidth(0, 4 * w);
  // The factor names carry their units at their ends: the column takes the
  // longest name of every model as this font draws it, beside the cell's
  // margins, and never less than 24 "W".
  int nameW = 24 * w;
  for (int m : {374, 375, 376, 377, 378, 379, 383, 384, 385})
    nameW = std::max(nameW, fm.horizontalAdvance(MsgText(m)) + 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
  Grid->setColumnWidth(1, nameW);
  Grid->setColumnWidth(2, 10 * w);
  const int rowH = fm.height() + 4;
  for (int r = 0; r < kQntInitValue; ++r) Grid->setRowHeight(r, rowH);
  const QSize gridSize = GridFullSize(Grid);
  const int gridW = gridSize.width(), gridH = gridSize.height();
  label->adjustSize();
  label->move(10, 10);
  cbNoAxis->setGeometry(10 + gridW - 50, 5, 50, cbNoAxis->sizeHint().height());
  Grid->setGeometry(10, cbNoAxis->geometry().bottom() + 1 + 10, gridW, gridH);
  rgOrg->setGeometry(10, Grid->geometry().bottom() + 1 + 5, gridW, 80);
  const int bh = fm.height() + 10;
  const int bw1 = fm.horizontalAdvance(bbInit->text()) + 30, bw2 = fm.horizontalAdvance(bbClose->text()) + 30;
  const int top = rgOrg->geometry().bottom() + 1 + 10;
  bbClose->setGeometry(10 + gridW - bw2, top, bw2, bh);
  bbInit->setGeometry(bbClose->x() - 10 - bw1, top, bw1, bh);
  const int statusTop = top + bh + 10;
  lStatus->setGeometry(10, statusTop, 20 * w, fm.height() + 4);
  CGauge->setGeometry(10 + 20 * w + 5, statusTop, gridW - 20 * w - 5, fm.height() + 4);
  setFixedSize(gridW + 20, statusTop + fm.height() + 10);
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    move(scr->availableGeometry().center() - rect().center());
  cbNoAxis->setFocus();
}

TInitForm::~TInitForm() = default;

int TInitForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

bool TInitForm::Busy() const { return reading_ || seq_.Running() || pause_; }

void TInitForm::reject() {
  if (seq_.Running() || pause_) return;
  QDialog::reject();
}

bool TInitForm::eventFilter(QObject* obj, QEvent* e) {
  if (obj == cbNoAxis && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Grid->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(obj, e);
}

void TInitForm::BuildGrid(int model) {
  for (int r = 0; r < kQntInitValue; ++r) {
    const SInitRowDef d = InitRowDef(model, r);
    const bool used = r < InitRowCount(model) || d.Reserved;
    auto cell = [&](int c, const QString& t, Qt::Alignment a, bool editable) {
      auto* it = new QTableWidgetItem(t);
      it->setTextAlignment(a | Qt::AlignVCenter);
      Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (editable) f |= Qt::ItemIsEditable;
      it->setFlags(f);
      Grid->setItem(r, c, it);
    };
    cell(0, QString::number(r + 1), Qt::AlignHCenter, false);
    cell(1, used ? MsgText(d.NameMsg) : QString(), Qt::AlignLeft, false);
    cell(2, QString(), Qt::AlignRight, used && !d.Reserved);
  }
  Grid->setCurrentCell(0, 2);
}

void TInitForm::FillGrid() {
  for (int r = 0; r < kQntInitValue; ++r) {
    const SInitRowDef d = InitRowDef(model_, r);
    if (d.Reserved || r >= InitRowCount(model_)) continue;
    const int32_t v = GetInitSysPara(axis_, r);
    QString t;
    if (d.Hex) {
      t = QString::asprintf("%08X", static_cast<unsigned>(v));
    } else if (d.Dec > 0) {
      IntDecToText(v, d.Dec, QLatin1Char('.'), &t);
    } else {
      t = QString::number(v);
    }
    Grid->item(r, 2)->setText(t);
  }
  rgOrg->SetItemIndex(ItemOfHomeCode(GetInitSysPara(axis_, -1)));
}

bool TInitForm::ChosenAxis(int* axis) {
  bool ok = false;
  const int a = cbNoAxis->currentText().toInt(&ok);
  if (!ok || a < 0 || a > 15) {
    DspMsgErr(kErrAxisNo, -1, -1);
    cbNoAxis->setFocus();
    Grid->setEnabled(false);
    return false;
  }
  *axis = a;
  return true;
}

void TInitForm::SetIdle(bool idle) {
  // The focus leaves the controls as they are disabled and comes back to
  // where the user left it once they are enabled again.
  if (!idle && !refocus_) refocus_ = focusWidget();
  for (QWidget* w : std::initializer_list<QWidget*>{cbNoAxis, bbInit, Grid, rgOrg}) w->setEnabled(idle);
  if (idle && refocus_) {
    if (refocus_->isEnabled()) refocus_->setFocus();
    refocus_ = nullptr;
  }
}

void TInitForm::cbNoAxisChange() {
  int a = -1;
  if (!ChosenAxis(&a)) return;
  axis_ = a;
  model_ = GetAxisModel(a);
  BuildGrid(model_);
  if (GetAxisDatFlg(a, kDatFlgRawParaAll) == 1) {
    Grid->setEnabled(true);
    FillGrid();
    return;
  }
  SetParaXferNo(a, 0);
  if (AsciiReadAllPara(a) != 0) {
    ShowMsgBox(MsgText(kInitMsgCommErr) + QLatin1Char('\n') + MsgText(kInitMsgCheckLink), kMbIconStop | kMbTopMost);
    return;
  }
  reading_ = true;
  SetIdle(false);
  const SCntlrModel* m = CntlrModelRow(model_);
  CGauge->setRange(0, m ? m->QntRawPara : 48);
  CGauge->setValue(0);
  CGauge->show();
  lStatus->setText(MsgText(kMsgReading));
  Timer->start();
}

void TInitForm::bbInitClick() {
  int a = -1;
  if (!ChosenAxis(&a)) return;
  axis_ = a;
  SAsciiInitInput in;
  in.model = model_ = GetAxisModel(a);
  for (int r = 0; r < InitRowCount(model_); ++r) {
    const SInitRowDef d = InitRowDef(model_, r);
    if (d.Reserved) continue;
    if (!ParseInitCell(Grid->item(r, 2)->text(), d, &in.v[r])) {
      Grid->setFocus();
      Grid->setCurrentCell(r, 2);
      DspMsgErr(kErrInput, -1, -1);
      return;
    }
  }
  const int item = rgOrg->ItemIndex();
  in.homeCode = item >= 0 ? kHomeCodeOfItem[item] : 1;
  const int check = AsciiInitCheck(in);
  if (check != 0) {
    Grid->setFocus();
    Grid->setCurrentCell(AsciiInitRowOf(check), 2);
    DspMsgErr(kErrInput, -1, -1);
    return;
  }
  if (!seq_.Start(a, in)) {
    ShowMsgBox(MsgText(kInitMsgCommErr) + QLatin1Char('\n') + MsgText(kInitMsgCheckLink), kMbIconStop | kMbTopMost);
    return;
  }
  input_ = in;
  CGauge->setRange(0, std::max(1, seq_.Positions()));
  CGauge->setValue(0);
  CGauge->show();
  lStatus->setText(MsgText(kMsgInitialising));
  SetIdle(false);
  bbClose->setEnabled(false);
  Timer->start();
}

void TInitForm::TimerTimer() {
  if (pause_) {
    // The pause after the last answer is over.
    pause_ = false;
    CGauge->hide();
    lStatus->clear();
    if (reading_) {
      reading_ = false;
      SetIdle(true);
      FillGrid();
      return;
    }
    ShowMsgBox(MsgText(kMsgInitDone), kMbIconInformation);
    SetIdle(true);
    bbClose->setEnabled(true);
    for (int i = 0; i < kQntInitValue; ++i) SetInitSysPara(axis_, i, input_.v[i]);
    SetInitSysPara(axis_, -1, input_.homeCode);
    return;
  }
  if (reading_) {
    if (!IsAxisCnct(axis_)) {
      reading_ = false;
      done(kIdCancel);
      return;
    }
    const int n = GetParaXferNo(axis_);
    if (n > 0) CGauge->setValue(std::min(n + 1, CGauge->maximum()));
    if (GetAxisDatFlg(axis_, kDatFlgRawParaAll) == 1) {
      pause_ = true;
      Timer->start(kPauseMs);
      return;
    }
    Timer->start(kTimerMs);
    return;
  }
  const ESeq r = seq_.Tick();
  CGauge->setValue(std::clamp(seq_.Stored(), 0, CGauge->maximum()));
  if (r == ESeq::kRunning) {
    Timer->start(kTimerMs);
    return;
  }
  if (r == ESeq::kDone) {
    pause_ = true;
    Timer->start(kPauseMs);
    return;
  }
  // The controller stopped answering: the initialisation is incomplete.
  CGauge->hide();
  lStatus->clear();
  ShowMsgBox(MsgText(kInitMsgCommErr) + QLatin1Char('\n') + MsgText(kInitMsgCheckLink), kMbIconStop | kMbTopMost);
  done(kIdCancel);
}

}  // namespace tavi

#include "moc_InitForm.cpp"
