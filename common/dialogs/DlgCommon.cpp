#include "common/dialogs/DlgCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "common/Layout.h"

namespace tavi {

QFont OwnerFont(const QWidget* owner) {
  if (owner) return owner->window()->font();
  return QApplication::font();
}

QLabel* NewPlainLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

int WidthW(const QFont& font) { return QFontMetrics(font).horizontalAdvance(u'W'); }

int HeightW(const QFont& font) { return QFontMetrics(font).height(); }

void FitComboInLayout(QComboBox* list) {
  FitWidthCombo(QFontMetrics(list->font()), list);
  // The dialogs are laid out by layouts, which would undo a plain resize.
  list->setMinimumWidth(list->width());
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void NoDefaultButton(QDialog* dialog) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    b->setDefault(false);
    b->setAutoDefault(false);
  }
}

}  // namespace tavi
