#include "common/dialogs/DlgCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QWidget>

#include "common/Layout.h"

namespace tavi {

namespace {

// The application's style, but a drop-down list opens as a plain list of
// the lines it was given.
class CPlainListStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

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

void ShowListLines(QComboBox* list, int lines) {
  list->setMaxVisibleItems(lines);
  // A style of its own, freed with the list (a proxy owns its base).
  auto* style = new CPlainListStyle(QStyleFactory::create(QApplication::style()->name()));
  style->setParent(list);
  list->setStyle(style);
}

void NoDefaultButton(QDialog* dialog) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    b->setDefault(false);
    b->setAutoDefault(false);
  }
}

}  // namespace tavi
