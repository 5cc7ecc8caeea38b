/*
 * Joins a sampling engine to the chart that draws it, and shows the warning that can come before
 * an online engine. The constructor asks the core class whether the warning is due, then builds
 * the core with this chart as its view and binds the two; the destructor undoes the binding before
 * it frees the core. The warning dialog presets its box from one bit of EnvSetting.Flg0 and writes
 * that bit back when its button is pressed.
 */
#include "record/ui/MonitSrvBuf.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>

#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgText.h"

namespace tavi {

CMonitSrvBuf::CMonitSrvBuf(QWidget* owner, int axis, const QString& fileName)
    : TSrvBufChart(owner, kSrvBufSeries) {
  // The dialog runs its own event loop while core_ is still empty, so nothing reached from that
  // loop may call Core().
  if (CSrvBufCore::WantsLowSpeedWarning(axis)) ShowLowSpeedWarning(owner);
  core_ = std::make_unique<CSrvBufCore>(nullptr, axis, fileName, *this);
  core_->SetBarYShown([this] { return IsScrollBarYVisible(); });
  Bind(core_.get());
}

CMonitSrvBuf::~CMonitSrvBuf() {
  // The base class part outlives core_, so it has to let go of the core before the core is
  // destroyed.
  Bind(nullptr);
  core_.reset();
}

// ---- Low-speed warning ------------------------------------------------------------------

TLowSpeedWarnForm::TLowSpeedWarnForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
  setWindowTitle(MsgTextAbs(115));
  const QFontMetrics fm(font());
  auto* icon = new QLabel(this);
  const int is = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(is, is));
  icon->setGeometry(10, 10, is, is);
  lblText = new QLabel(MsgTextAbs(1291), this);
  lblText->setObjectName(QStringLiteral("lblText"));
  lblText->adjustSize();
  lblText->move(icon->x() + is + 10, 10);
  chkNoWarn = new QCheckBox(MsgTextAbs(1292), this);
  chkNoWarn->setObjectName(QStringLiteral("chkNoWarn"));
  FitSizeCheckBox(fm, chkNoWarn);
  chkNoWarn->move(10, lblText->y() + lblText->height() + 20);
  chkNoWarn->setChecked(uint32_t(EnvSetting.Flg0) & kFlg0NoLowSpeedWarn);
  lblNote = new QLabel(MsgTextAbs(1293), this);
  lblNote->setObjectName(QStringLiteral("lblNote"));
  lblNote->adjustSize();
  lblNote->move(10, chkNoWarn->y() + chkNoWarn->height() + 5);
  btnYes = new QPushButton(MsgTextAbs(1531), this);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  FitSizeCtrl(fm, btnYes);
  const int right = lblText->x() + lblText->width();
  btnYes->move(right - btnYes->width(), lblNote->y() + lblNote->height() + 10);
  btnYes->setDefault(true);
  // Its contents and the margin they keep on the left, below the button.
  const int width = std::max({right, chkNoWarn->x() + chkNoWarn->width(), lblNote->x() + lblNote->width()}) + 10;
  setFixedSize(width, btnYes->y() + btnYes->height() + 10);
  connect(btnYes, &QPushButton::clicked, this, [this] {
    uint32_t f = EnvSetting.Flg0;
    // Just this one bit changes; the other flags in Flg0 keep their values.
    f = chkNoWarn->isChecked() ? (f | kFlg0NoLowSpeedWarn) : (f & ~uint32_t(kFlg0NoLowSpeedWarn));
    EnvSetting.Flg0 = f;
    // Escape closes the dialog without coming here, so the box is then not stored.
    done(6);
  });
}

namespace {

// The window the warning stands over, centred: the owner's once it is
// shown; a window still being made (the engine is made in its constructor)
// is not, so the window in front, or else the program's main window.
QWidget* WarningHost(QWidget* owner) {
  if (owner && owner->window()->isVisible()) return owner->window();
  if (QWidget* a = QApplication::activeWindow(); a && a->isVisible()) return a;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && qobject_cast<QMainWindow*>(top)) return top;
  // Without a visible window to stand over, the owner is the parent even if it is hidden or null.
  return owner;
}

}  // namespace

void ShowLowSpeedWarning(QWidget* owner) {
  TLowSpeedWarnForm dlg(WarningHost(owner));
  dlg.exec();
}

}  // namespace tavi

#include "moc_MonitSrvBuf.cpp"
