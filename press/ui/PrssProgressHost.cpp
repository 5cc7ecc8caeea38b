/*
 * Start creates or reuses the box in ProgressBarForm and arms a single-shot timer; ShowModal then
 * places the box over the owner, blocks in exec and runs the closing callback. Set and End do
 * nothing while no box exists. In driven mode the box is shown directly, so that callback is not
 * run.
 */
#include "press/ui/PrssProgressHost.h"

#include <QTimer>
#include <QWidget>

#include "common/dialogs/ProgressWait.h"

namespace tavi {

CPrssProgressHost::CPrssProgressHost(QWidget* owner, Place place)
    : owner_(owner), place_(place), timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(true);
  timer_->setInterval(20);
  QObject::connect(timer_.get(), &QTimer::timeout, owner_, [this] { ShowModal(); });
}

CPrssProgressHost::~CPrssProgressHost() {
  timer_->stop();
  // ProgressBarForm is not a member, so a box parented to another window is left alone.
  if (ProgressBarForm && ProgressBarForm->parent() == owner_) delete ProgressBarForm.data();
}

void CPrssProgressHost::Start(const QString& caption, int max) {
  if (!ProgressBarForm) ProgressBarForm = new TProgressBarForm(owner_, owner_->font());
  ProgressBarForm->StartProgress(caption, max);
  if (driven_)
    ProgressBarForm->show();
  else
    timer_->start();
}

void CPrssProgressHost::Set(int pos) {
  if (ProgressBarForm) ProgressBarForm->SetProgress(pos);
}

void CPrssProgressHost::End() {
  if (ProgressBarForm) ProgressBarForm->EndProgress();
}

// Over the window: centred, or with its bottom at the window's middle.
void CPrssProgressHost::ShowModal() {
  // The box may be gone by the time the timer fires.
  if (!ProgressBarForm) return;
  const QPoint centre = owner_->mapToGlobal(QPoint(owner_->width() / 2, owner_->height() / 2));
  const int h = ProgressBarForm->height();
  ProgressBarForm->move(centre.x() - ProgressBarForm->width() / 2,
                        centre.y() - (place_ == Place::Centred ? h / 2 : h));
  ProgressBarForm->exec();
  if (onClosed_) onClosed_();
}

}  // namespace tavi
