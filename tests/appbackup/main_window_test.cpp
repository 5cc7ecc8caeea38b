// The batch backup as its user meets it: ﾌｧｲﾙ > ﾊﾞｯｸｱｯﾌﾟ > 一括ﾊﾞｯｸｱｯﾌﾟ of a
// connected main window, the axes chosen, a folder chosen, and the result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "common/MsgText.h"
#include "parameter/ui/DispResultForm.h"
#include "tests/monitor/MonitRig.h"

namespace tavi {
namespace {

constexpr int kMsgBatchBackup = 967;

// The result window opens wide enough for its caption: the title bar
// shows "一括ﾊﾞｯｸｱｯﾌﾟ" with room for the frame's icon and edges, not "...".
TEST(BatchBackupWindow, ResultShowsItsWholeCaption) {
  test::MonitSession s;
  test::SimLine line;
  s.ConnectModbus(line);
  ASSERT_TRUE(s.connected);
  QTemporaryDir folder;
  QString caption;
  int width = 0, captionW = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<TDispResultForm*>(m)) {
      if (d->windowTitle() == MsgText(kMsgBatchBackup)) {
        caption = d->windowTitle();
        width = d->width();
        const QFontMetrics fm(d->font());
        captionW = fm.horizontalAdvance(caption) + 2 * fm.horizontalAdvance(QStringLiteral("WW"));
      }
      d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    } else if (auto* f = qobject_cast<QFileDialog*>(m); f && f->objectName() == QLatin1String("SlctFolderDlg")) {
      f->setDirectory(folder.path());
      f->selectFile(folder.path());
      static_cast<QDialog*>(f)->accept();
    }
  });
  answer.start(5);
  s.w->Act(QStringLiteral("FileBackupAllD"))->trigger();
  answer.stop();
  ASSERT_EQ(caption, MsgText(kMsgBatchBackup)) << "no result window";
  EXPECT_GE(width, captionW) << "the caption needs " << captionW << " pixels";
  EXPECT_FALSE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << "the backup was written";
}

}  // namespace
}  // namespace tavi
