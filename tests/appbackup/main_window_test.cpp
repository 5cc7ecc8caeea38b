// The backup actions as a user gives them from the main window against
// simulated controllers: a backup made through File > Backup, cut short,
// and restored into a controller of the partner model through the restore
// action, every dialog answered through its buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "app/BackupActions.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "sim/SimBus.h"
#include "sim/SimStation.h"
#include "tests/app/ModalUser.h"
#include "tests/monitor/MonitRig.h"
#include "tests/support/SimPositions.h"

namespace tavi {
namespace {

using test::WaitFor;

class BkupMainWindow : public ::testing::Test, public test::MonitSession {
 protected:
  void TearDown() override {
    home.boxes.answer = kIdNo;
    Close();
  }

  // Controllers of the given types at stations 1, 2, ..., connected in a
  // teach mode as the program's start leaves them.
  std::vector<sim::CSimAxis*> Connect(test::SimLine& line, std::initializer_list<uint16_t> types) {
    std::vector<sim::CSimAxis*> ctls;
    int station = 1;
    for (uint16_t type : types) {
      sim::SAxisConfig c;
      c.Station = station++;
      c.TypeCode = type;
      c.Positions = 6;
      ctls.push_back(&line.Bus().AddAxis(c));
    }
    line.Start();
    Open(QStringLiteral("00000001"));
    const int n = int(ctls.size());
    connected = WaitFor([&] { return AxisNodes() == n && manu.answered >= 1; }, 20000) && WaitFor([&] {
                  for (int a = 0; a < n; ++a)
                    if (!IsModeTeach(a)) return false;
                  return !w->IsGaugeVisible();
                }, 10000);
    return ctls;
  }

  // Writes of the requests the controller at the station took from index
  // `from` of the line's frames on.
  static int Writes(test::SimLine& line, size_t from, int station) {
    const std::vector<test::SimFrame> frames = line.Frames();
    int n = 0;
    for (size_t i = from; i < frames.size(); ++i) {
      const std::vector<uint8_t>& f = frames[i].bytes;
      n += frames[i].rx && f.size() >= 2 && f[0] == station && (f[1] == 0x10 || f[1] == 0x06 || f[1] == 0x05);
    }
    return n;
  }

  // Registers of a controller's position region, records 0..count-1.
  static std::vector<uint16_t> PntRegs(const sim::CSimAxis& ctl, int axis, int count) {
    const int32_t start = GetAreaField(axis, kAreaPnt, kAreaFldStart);
    int32_t stride = 0;
    GetAreaStride(axis, kAreaPnt, &stride);
    std::vector<uint16_t> v;
    for (int32_t a = start; a < start + count * stride; ++a) v.push_back(ctl.Reg(uint32_t(a)));
    return v;
  }

  QTemporaryDir dir;
};

// A CT52 backup made by the program, cut at the line end before its
// position 3, restored into a CT43 (the partner model, converted on the
// way): the restore first asks, naming the registers of the positions the
// file lacks. No writes nothing; Yes writes what the file holds, and the
// positions it lacks keep what the controller holds.
TEST_F(BkupMainWindow, ARestoreConvertedFromACutBackupAsksWithWhatItLacks) {
  test::SimLine line;
  const std::vector<sim::CSimAxis*> ctls = Connect(line, {0xAE66, 0xAE68});  // CT43, CT52
  ASSERT_TRUE(connected);
  ASSERT_EQ(GetAxisModel(0), 43);
  ASSERT_EQ(GetAxisModel(1), 52);
  sim::CSimAxis& target = *ctls[0];
  sim::CSimAxis& source = *ctls[1];
  // Positions 0..5 of each, told apart by their values.
  test::FillSimPositions(source, 6, 5);
  test::FillSimPositions(target, 6, 9);
  auto items = [](const sim::CSimAxis& ctl, int first, int last) {
    std::vector<uint32_t> v;
    for (int i = first; i < last; ++i)
      for (int k = 0; k < kQntPntRawItem; ++k) v.push_back(ctl.ItemLong(kAreaPnt, k, i));
    return v;
  };

  // The CT52's backup, through File > Backup > read.
  const QString whole = dir.filePath(QStringLiteral("Axis01.bkx51"));
  {
    test::CModalUser user(home);
    user.filePath = whole;
    user.axisRow = 1;
    QAction* backup = w->Act(QStringLiteral("FileBackupD"));
    ASSERT_TRUE(WaitFor([&] { return backup->isEnabled(); }, 5000));
    backup->trigger();
    ASSERT_TRUE(user.Asked(MsgText(402)));
  }
  QFile in(whole);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray text = in.readAll();
  // Cut before position 3 of the source's region.
  const int32_t start = GetAreaField(1, kAreaPnt, kAreaFldStart);
  int32_t stride = 0;
  GetAreaStride(1, kAreaPnt, &stride);
  int32_t maxp = 0;
  GetMapItemLong(1, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
  ASSERT_GE(maxp, 4);
  const qsizetype at =
      text.indexOf("\r\n" + QByteArray::number(start + 3 * stride, 16).toUpper().rightJustified(4, '0') + ',');
  ASSERT_GT(at, 0);
  const QString cut = dir.filePath(QStringLiteral("Cut.bkx51"));
  {
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.left(at + 2));
  }
  // What the restore takes and the file lacks: the registers of positions
  // 3..MAXP-1.
  const QString ask = BkupMissingRegsText((maxp - 3) * stride);

  // Restored into the CT43 through File > Backup > write.
  const std::vector<uint16_t> before = PntRegs(target, 0, 6);
  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
    const size_t mark = line.Frames().size();
    test::CModalUser user(home);
    user.filePath = cut;
    user.axisRow = 0;
    user.byText[ask] = answer;
    user.byText[MsgText(213)] = QMessageBox::No;  // no restart
    QAction* restore = w->Act(QStringLiteral("FileBackupU"));
    ASSERT_TRUE(WaitFor([&] { return restore->isEnabled(); }, 5000));
    restore->trigger();
    ASSERT_TRUE(user.Asked(ask)) << (user.boxes.empty() ? std::string("no box") : user.boxes.back().text.toStdString());
    for (const test::CModalUser::Box& b : user.boxes) {
      if (b.text == ask) {
        EXPECT_TRUE(b.noIsDefault);
      }
    }
    const std::vector<uint16_t> now = PntRegs(target, 0, 6);
    if (answer == QMessageBox::No) {
      EXPECT_EQ(Writes(line, mark, 1), 0);
      EXPECT_EQ(now, before);
    } else {
      ASSERT_TRUE(user.Asked(MsgText(405)));
      EXPECT_GT(Writes(line, mark, 1), 0);
      EXPECT_EQ(items(target, 0, 3), items(source, 0, 3)) << "positions 0..2 from the file";
      EXPECT_TRUE(std::equal(now.begin() + 3 * stride, now.end(), before.begin() + 3 * stride))
          << "positions 3..5 as the controller held them";
    }
  }
}

}  // namespace
}  // namespace tavi
