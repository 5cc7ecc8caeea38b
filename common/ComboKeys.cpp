#include "common/ComboKeys.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace tavi {

namespace {

class CComboKeys final : public QObject {
 public:
  CComboKeys(QComboBox* combo, SComboKeys keys) : QObject(combo), combo_(combo), keys_(std::move(keys)) {
    setObjectName(QStringLiteral("tavi_comboKeys"));
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::FocusOut) return false;
    // A combo box being destroyed is no combo box any more (its line edit
    // may still hear of the focus going): nothing is typed or committed then.
    auto* combo = qobject_cast<QComboBox*>(combo_);
    if (!combo || (o != combo && o != combo->lineEdit())) return false;
    if (e->type() == QEvent::KeyPress) return keys_.key && keys_.key(static_cast<QKeyEvent*>(e));
    // The line edit hears of the combo's leaving directly; the combo's own
    // event is the one to follow.
    if (o == combo && keys_.leave) keys_.leave();
    return false;
  }

 private:
  QObject* combo_;
  SComboKeys keys_;
};

}  // namespace

void FilterComboKeys(QComboBox* combo, SComboKeys keys) {
  if (!combo) return;
  auto* f = new CComboKeys(combo, std::move(keys));
  combo->installEventFilter(f);
  if (QLineEdit* e = combo->lineEdit()) e->installEventFilter(f);
}

void EndComboKeys(QComboBox* combo) {
  if (!combo) return;
  for (QObject* f : combo->findChildren<QObject*>(QStringLiteral("tavi_comboKeys"), Qt::FindDirectChildrenOnly))
    delete f;  // its filters go with it
}

bool TypeCapital(QComboBox* combo, QKeyEvent* key) {
  const QString t = key->text();
  QLineEdit* e = combo->lineEdit();
  if (!e || t.size() != 1 || t[0] < u'a' || t[0] > u'z') return false;
  e->insert(t.toUpper());
  return true;
}

}  // namespace tavi
