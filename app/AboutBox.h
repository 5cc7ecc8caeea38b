#pragma once
// TAboutBox: the version dialog. The product title, the program's version
// and date, the versions of the two closed tool libraries, and one grid row
// per axis with the connected controllers' versions and manufacturing data.
// The logo carries a hidden gesture (Ctrl+Alt and a mouse button, with no
// child window open) that turns maker mode on for the rest of the run.
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tavi {

class TMainForm;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(TMainForm* main);
  ~TAboutBox() override;

  // The texts of one grid row (column 0 the axis number) as built for the
  // current protocol.
  static QStringList RowTexts(int axis);
  // Text of 32-bit words read byte by byte from the most significant down,
  // up to the first zero byte, in the file code page, without trailing
  // blanks and control characters.
  static QString WordsText(const int32_t* words, int count);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sbMorvekMouseDown(Qt::KeyboardModifiers mods);

  TMainForm* main_;
  QToolButton* sbMorvek = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Date = nullptr;
  QLabel* Maker = nullptr;
  QFrame* Bevel1 = nullptr;
  QPushButton* OKButton = nullptr;
  QTableWidget* VerGrid = nullptr;
  QPlainTextEdit* memoVerDll = nullptr;
  QSize base_;
  QRect baseGrid_, baseMemo_, baseButton_, baseBevel_;
};

// The open About box, or null.
extern QPointer<TAboutBox> AboutBox;

}  // namespace tavi
