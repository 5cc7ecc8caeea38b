/*
 * Mirrors the history list into a menu and opens the entry clicked. Each Add changes the list and
 * then rebuilds all items, so an item's position in the menu equals its index in the list. A click
 * only calls the owner's open routine; the list changes when Add is called.
 */
#include "common/FileHistoryMenu.h"

#include <QAction>
#include <QMenu>

namespace tavi {

TFileHistory::TFileHistory(int maximum, const QString& file, QMenu* menu, OpenFile open,
                           ShowError showError, QObject* parent)
    : QObject(parent), list_(maximum, file), menu_(menu), open_(std::move(open)),
      showError_(std::move(showError)) {
  RebuildMenu();
}

TFileHistory::~TFileHistory() {
  // Add also rebuilds the menu, so a menu given at construction must still exist here.
  Add(QString());
  list_.Save();
}

QString TFileHistory::ItemCaption(int index, const QString& path) {
  QString shown = path;
  shown.replace(u'&', QStringLiteral("&&"));
  // Only the first digit becomes the shortcut key: entry 10 starts with "&10" and shares key 1
  // with entry 1.
  return QStringLiteral("&") + QString::number(index) + u' ' + shown;
}

void TFileHistory::Add(const QString& path) {
  list_.Add(path);
  RebuildMenu();
}

void TFileHistory::RebuildMenu() {
  list_.Trim();
  if (!menu_) return;
  // The items go later: the open routine may add a file (and so rebuild)
  // while the clicked item is still delivering its signal.
  for (QAction* old : menu_->actions()) {
    menu_->removeAction(old);
    old->deleteLater();
  }
  const QStringList& entries = list_.Entries();
  menu_->menuAction()->setEnabled(!entries.isEmpty());
  for (int i = 0; i < entries.size(); ++i) {
    QAction* a = menu_->addAction(ItemCaption(i, entries[i]));
    connect(a, &QAction::triggered, this, [this, a] { OnClickItem(a); });
  }
}

void TFileHistory::OnClickItem(QObject* item) {
  if (!menu_) return;
  const int index = int(menu_->actions().indexOf(static_cast<QAction*>(item)));
  // An item already removed by a rebuild is not found (-1) and is ignored.
  if (index < 0 || !open_) return;
  const int r = open_(list_.Entry(index));
  if (r > 0 && showError_) showError_(r);
}

}  // namespace tavi

#include "moc_FileHistoryMenu.cpp"
