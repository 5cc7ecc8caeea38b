/*
 * Shows a modal grid with one row per axis and fills in the state of each while a connection scan
 * runs. The form hands itself to the scan as its view and drives it from a single-shot timer, one
 * Tick per timeout, until Tick returns a negative number. Finish then runs the final checks and
 * accepts the dialog. Until that point Esc and closing the window only ask the scan to cancel, and
 * the form stays open for the ticks that wind it up.
 */
#include "link/ui/ConnectCheckForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"

namespace tavi {

// Set at the end of the constructor, so it points to the form built last. A QPointer also turns
// null by itself when its object is destroyed.
QPointer<TConnectCheckForm> ConnectCheckForm;

namespace {

constexpr int kGridFontPt = 10;

// Cells of the grid: the title row in the button face colour with a raised
// edge, the others in the grid colour; the state's colour tells it apart.
class GridDrawCell final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    // The axis number column is drawn like the title row.
    const bool fixed = index.row() == 0 || index.column() == 0;
    // The grid is disabled (it takes no input) but is drawn as an active one.
    QPalette pal = option.palette;
    pal.setCurrentColorGroup(QPalette::Active);
    p->save();
    if (fixed) {
      p->fillRect(r, pal.color(QPalette::Button));
      p->setPen(pal.color(QPalette::Light));
      p->drawLine(r.topLeft(), r.topRight());
      p->drawLine(r.topLeft(), r.bottomLeft());
      p->setPen(pal.color(QPalette::Dark));
      p->drawLine(r.bottomLeft(), r.bottomRight());
      p->drawLine(r.topRight(), r.bottomRight());
    } else {
      p->fillRect(r, pal.color(QPalette::Base));
    }
    const QString text = index.data().toString();
    const QString t = text.trimmed();
    // Grey stays for a text that matches none of the cases below. The state is recognised by its
    // displayed text alone, so ShowState and these comparisons must go on using the same message
    // numbers.
    QColor ink(128, 128, 128);
    if (fixed)
      ink = pal.color(QPalette::ButtonText);
    else if (t == MsgTextAbs(94).trimmed())
      ink = Qt::blue;
    else if (t == MsgTextAbs(96).trimmed())
      ink = Qt::black;
    else if (t == MsgTextAbs(473).trimmed() || t == MsgTextAbs(502).trimmed())
      ink = Qt::red;
    p->setPen(ink);
    p->setFont(option.font);
    p->drawText(r.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextSingleLine, text);
    p->restore();
  }
};

}  // namespace

TConnectCheckForm::TConnectCheckForm(QWidget* owner, const SCnctChkConfig& config, Services services)
    : QDialog(owner), services_(std::move(services)) {
  setObjectName(QStringLiteral("ConnectCheckForm"));
  setModal(true);
  // Grid does not exist yet and ShowState needs it, so the scan may report states only once the
  // constructor has built the grid.
  scan_ = std::make_unique<CCnctChk>(config, static_cast<ICnctChkView*>(this));
  if (owner) setFont(owner->font());
  QString caption = MsgTextAbs(90);
  if (EnvSetting.Flg0 & kFlg0NoBreak) caption += QStringLiteral("(Break)");
  setWindowTitle(caption);

  // The setting is the highest axis number, not a count: 3 gives five rows, the title and axes 0
  // to 3.
  const int axes = qBound(0, int(EnvSetting.Axis), 15);
  Grid = new QTableWidget(axes + 2, 2, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  QFont gf = font();
  gf.setPointSize(kGridFontPt);
  Grid->setFont(gf);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  // The view does not take ownership of a delegate; Grid as its parent deletes it.
  Grid->setItemDelegate(new GridDrawCell(Grid));
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setShowGrid(true);
  Grid->setEnabled(false);
  auto cell = [this](int row, int col, const QString& text) { Grid->setItem(row, col, new QTableWidgetItem(text)); };
  cell(0, 0, MsgTextAbs(91));
  cell(0, 1, MsgTextAbs(92));
  // Each axis gets an item even while its state is empty, because ShowState and StateText look the
  // item up and do nothing useful without one. Axis a sits in row a + 1, below the title.
  for (int a = 0; a <= axes; ++a) {
    cell(a + 1, 0, QString::number(a));
    cell(a + 1, 1, QString());
  }

  // Columns as wide as their longest text in half-width columns.
  const QFontMetrics fm(gf);
  const int w = fm.horizontalAdvance(QLatin1Char('W'));
  const int col0 = qMax(WidthTextHalf(MsgTextAbs(91)), WidthTextHalf(QString::number(axes)));
  int col1 = WidthTextHalf(MsgTextAbs(92));
  // These are the state texts the column must hold without cutting, whichever appears later.
  for (int n : {473, 502, 93, 94, 96}) col1 = qMax(col1, WidthTextHalf(MsgTextAbs(n)));
  Grid->setColumnWidth(0, w * col0 + 12);
  Grid->setColumnWidth(1, w * col1 + 12);
  const int rowH = fm.height() + 2;
  Grid->verticalHeader()->setMinimumSectionSize(rowH);
  Grid->verticalHeader()->setDefaultSectionSize(rowH);
  Grid->horizontalHeader()->setMinimumSectionSize(1);
  for (int r = 0; r < Grid->rowCount(); ++r) Grid->setRowHeight(r, rowH);
  // With both scroll bars off, a cell outside the fixed size could not be reached, so the size
  // takes in both columns, all rows and the frame on either side.
  const int gridW = Grid->columnWidth(0) + Grid->columnWidth(1) + 2 * Grid->frameWidth();
  const int gridH = rowH * Grid->rowCount() + 2 * Grid->frameWidth();
  Grid->setFixedSize(gridW, gridH);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(Grid, 0, Qt::AlignCenter);
  // Wide enough for the caption too.
  const int capW = QFontMetrics(font()).horizontalAdvance(caption) + 80;
  setFixedSize(qMax(gridW, capW), gridH);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Timer1Timer starts it again with the pause each tick asks for. A repeating timer could fire
  // into a tick that is still waiting in a message box.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TConnectCheckForm::Timer1Timer);
  Timer1->start(static_cast<int>(config.Timing.TickMs));
  ConnectCheckForm = this;
}

TConnectCheckForm::~TConnectCheckForm() {
  // A form built later may have taken the pointer over, and then it must be left alone.
  if (ConnectCheckForm == this) ConnectCheckForm = nullptr;
  if (services_.onDestroyed) services_.onDestroyed();
}

QString TConnectCheckForm::StateText(int axis) const {
  QTableWidgetItem* it = Grid->item(axis + 1, 1);
  return it ? it->text() : QString();
}

void TConnectCheckForm::Timer1Timer() {
  // The timer stands still while a step runs (and while its boxes are open).
  const int next = scan_->Tick();
  // Zero is a valid pause, which runs the next tick as soon as the event loop is free; only a
  // negative value ends the scan.
  if (next < 0) {
    Finish();
    return;
  }
  Timer1->start(next);
}

void TConnectCheckForm::Finish() {
  if (finished_) return;
  // Set before the final checks, so that a second call returns at once and reject and closeEvent
  // pass through to QDialog from here on.
  finished_ = true;
  scan_->FinalChecks();
  accept();
}

void TConnectCheckForm::FormKeyPress(int key) {
  if (key == Qt::Key_Escape) Cancel();
}

void TConnectCheckForm::Cancel() {
  scan_->Cancel();
  // The tick that sees it comes now, not at the end of a pause.
  if (Timer1->isActive()) Timer1->start(0);
}

// QDialog's own key handling is never called, so Enter has no default action and Esc goes through
// Cancel.
void TConnectCheckForm::keyPressEvent(QKeyEvent* event) {
  FormKeyPress(event->key());
  event->accept();
}

void TConnectCheckForm::reject() {
  // Closing from the window frame counts as Esc: the scan tidies up first.
  if (!finished_) {
    Cancel();
    return;
  }
  QDialog::reject();
}

void TConnectCheckForm::closeEvent(QCloseEvent* event) {
  if (!finished_) {
    Cancel();
    // The window must outlast the cancelled scan, which still uses it as its view; Finish closes
    // it.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TConnectCheckForm::ShowState(int axis, int state) {
  QTableWidgetItem* it = Grid->item(axis + 1, 1);
  if (!it) return;
  // Apart from kCnctStateNone, a state is itself the number of its message text: 94 shows text 94,
  // which GridDrawCell draws in blue.
  it->setText(state == kCnctStateNone ? QString() : MsgTextAbs(state));
}

void TConnectCheckForm::ShowErr(int code, int axis) {
  if (services_.dspMsgErr) {
    services_.dspMsgErr(code, axis);
    return;
  }
  // Without a handler the code is shown in upper-case hex padded to three digits, and the axis is
  // left out: 26 becomes 0x01A, 774 becomes 0x306.
  ShowMsgBox(QStringLiteral("0x") + QString::number(code, 16).toUpper().rightJustified(3, u'0'), kMbIconStop);
}

void TConnectCheckForm::ShowMsg(const QString& text, unsigned flags) { ShowMsgBox(text, flags); }

}  // namespace tavi

#include "moc_ConnectCheckForm.cpp"
