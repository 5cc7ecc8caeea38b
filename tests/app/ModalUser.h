#pragma once
// The modal windows of the main window answered as a user answers them:
// message boxes through their buttons, the axis choice, the file dialogs
// with a path typed into their name box.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <vector>

#include "common/MsgBox.h"
#include "tests/app/AppTestUtil.h"

namespace tavi::test {

// While it lives, answers each modal window once: a message box by the
// button told for its text (OK, else Yes, when not told), the axis choice
// with the axis in row axisRow of its list, a file dialog with filePath.
// Other windows (the backup window, which runs by itself) are left alone.
// Message boxes are real while it lives; then the home's recorder answers
// them again.
class CModalUser {
 public:
  struct Box {
    QString text;
    bool noIsDefault;  // No is the box's default button
    QString title;     // the box's window title
  };
  explicit CModalUser(TempHome& home) : home_(home) {
    SetMsgBoxHook(nullptr);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }
  ~CModalUser() {
    timer_.stop();
    SetMsgBoxHook([h = &home_](const MsgBoxRequest& r) {
      h->boxes.boxes.push_back(r);
      return h->boxes.answer;
    });
  }
  CModalUser(const CModalUser&) = delete;
  CModalUser& operator=(const CModalUser&) = delete;

  std::map<QString, QMessageBox::StandardButton> byText;
  QString filePath;
  int axisRow = 0;
  std::vector<Box> boxes;

  bool Asked(const QString& text) const {
    for (const Box& b : boxes)
      if (b.text == text) return true;
    return false;
  }

 private:
  void Poll() {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == last_) return;
    if (auto* box = qobject_cast<QMessageBox*>(m)) {
      last_ = m;
      boxes.push_back({box->text(), box->defaultButton() == box->button(QMessageBox::No), box->windowTitle()});
      const auto it = byText.find(box->text());
      QAbstractButton* b = it != byText.end() ? box->button(it->second) : box->button(QMessageBox::Ok);
      if (!b) b = box->button(QMessageBox::Yes);
      if (b) b->click();
    } else if (auto* fd = qobject_cast<QFileDialog*>(m)) {
      last_ = m;
      if (auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(filePath);
      else
        fd->selectFile(filePath);
      static_cast<QDialog*>(fd)->accept();  // as its Open or Save button
    } else if (auto* list = m->findChild<QListWidget*>(QStringLiteral("ListBox1"))) {
      last_ = m;
      if (axisRow < list->count()) list->setCurrentRow(axisRow);
      if (auto* one = m->findChild<QPushButton*>(QStringLiteral("bSelectOne"))) one->click();
      if (auto* ok = m->findChild<QPushButton*>(QStringLiteral("bOK"))) ok->click();
    }
  }

  TempHome& home_;
  QTimer timer_;
  QPointer<QWidget> last_;
};

}  // namespace tavi::test
