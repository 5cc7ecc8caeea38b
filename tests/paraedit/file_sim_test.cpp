// Parameter files of the register controllers through the editor: saved
// from a controller and from a file window, read back, refused, and
// written to controllers of the same and of other models.
#include "tests/paraedit/ParaFormRig.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

#include "common/ErrCodes.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/files/OldParaFile.h"
#include "link/MakerCmd.h"
#include "parameter/ui/EditParaForm.h"
#include "sim/SimAscii.h"
#include "tests/support/WorkArea.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#ifndef TAVI_PARAEDIT_FIXTURES
// Without a folder given by the build, the fixtures are looked for in the working directory of the
// test run.
#define TAVI_PARAEDIT_FIXTURES "."
#endif

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace file_sim_test {
namespace {

using test::Boxes;
using test::Frames;
using test::SimLine;

// Page index of the user parameter list. Its rows count from 0 and the parameter numbers from 1,
// so row 7 is No. 8.
constexpr int kList = 5;
// Item 9 of region 7 stands behind No. 8 of the list and holds it in hundredths: 321 typed is
// 32100 in the controller.
constexpr int kVcmd = 9;

// A file that cannot be opened gives an empty array, which the caller cannot tell from an empty
// file.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The register lines of a file, with or without the maintenance region.
QList<QByteArray> RegLines(const QByteArray& text, bool withMainte = true) {
  QList<QByteArray> out;
  for (const QByteArray& l : text.split('\n')) {
    // The split at the line feed leaves the carriage return on each line; trimming takes it off.
    const QByteArray line = l.trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    // A register line starts with its address as four hexadecimal digits, so "0C00,..." gives
    // 0x0C00.
    const int addr = line.left(4).toInt(nullptr, 16);
    // The maintenance region is 86 registers long, 0x0C00 to 0x0C55; the upper bound is exclusive.
    if (!withMainte && addr >= 0x0C00 && addr < 0x0C00 + 86) continue;
    out << line;
  }
  return out;
}

QString Fixture(const char* name) { return QStringLiteral(TAVI_PARAEDIT_FIXTURES "/") + QString::fromLatin1(name); }

// Adds to the rig a save that waits for its file, and the ownership of editor windows of other
// classes. The destructor body runs before the rig's own, so those windows go while the rig still
// stands; a QPointer is null for a window already deleted, which keeps it from being deleted
// twice.
class ParaFile : public test::ParaFormRig {
 public:
  ~ParaFile() override {
    for (auto& w : others)
      if (w) delete w.data();
  }
  // Windows of other kinds the test made.
  std::vector<QPointer<QWidget>> others;
  // Public, like Temp, because the open functions of kFontCases get the fixture by reference and
  // are not members of it.
  TEditParaModbusForm* OpenFile(const QString& path) { return File(path); }
  QString Temp(const QString& name) const { return TempPath(name); }

 protected:
  // Saves the window's data through its save button; true when written.
  bool Save(TEditParaModbusForm* f, const QString& path) {
    savePath = path;
    // A file left from an earlier save would satisfy the wait below before anything new was
    // written.
    QFile::remove(path);
    f->tbSaveFileClick();
    // Both conditions are needed: an idle window may have failed to write, and a file that exists
    // may belong to a save still running.
    return test::Pump([&] { return f->Step() == 0 && QFileInfo::exists(path); }, 5000);
  }
};

// Follows one set of values through three saves: controller to first file, first to second through
// a file window, second to third. The online save and the file save differ in their header and in
// the maintenance region; two file saves in a row must not differ at all.
TEST_F(ParaFile, SavedOnlineReopenedAndSavedAgain) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* online = Online(0);
  const QString first = TempPath(QStringLiteral("Axis00.prx09"));
  ASSERT_TRUE(Save(online, first));
  EXPECT_EQ(savedExt, QStringLiteral("prx09"));
  EXPECT_EQ(savedName, AxisFileStem(0));
  const QByteArray a = Bytes(first);
  EXPECT_TRUE(a.contains(";CTL=AC000100\r\n"));
  EXPECT_TRUE(a.contains(";AXIS=00\r\n"));
  EXPECT_TRUE(a.contains(";PC=0C000000\r\n"));
  // The EDIT line belongs to a save from a file window; an online save has the PC line alone.
  EXPECT_FALSE(a.contains(";EDIT="));
  EXPECT_TRUE(a.contains("\r\n0C00,"));  // the maintenance region
  // The fixture is compared byte for byte, so a deliberate change of the header, the line order or
  // the simulator's start values needs a new fixture as well.
  EXPECT_EQ(a, Bytes(Fixture("online_ct11.prx09")));

  TEditParaModbusForm* file = File(first);
  ASSERT_EQ(file->OpenResult(), 0);
  EXPECT_EQ(file->windowTitle(), first + QStringLiteral(" [CV10]"));
  EXPECT_EQ(Cell(file, kList, 7), Cell(online, kList, 7));
  const QString second = TempPath(QStringLiteral("Again.prx09"));
  ASSERT_TRUE(Save(file, second));
  // The name offered is the opened file's own stem here, where the online window offered the one
  // made from the axis number.
  EXPECT_EQ(savedName, QStringLiteral("Axis00"));
  const QByteArray b = Bytes(second);
  // A file window has no axis of its own: it writes 10 here, although the file it read said 00.
  EXPECT_TRUE(b.contains(";AXIS=10\r\n"));
  EXPECT_TRUE(b.contains(";PC=0C000000\r\n;EDIT=0C000000\r\n"));
  // The file window drops the maintenance region on saving; the other register lines come through
  // unchanged and in the same order.
  EXPECT_EQ(RegLines(b), RegLines(a, false));
  EXPECT_EQ(b, Bytes(Fixture("file_ct11.prx09")));
  EXPECT_EQ(file->windowTitle(), second + QStringLiteral(" [CV10]"));

  // A file window saved, read back and saved again gives the same bytes.
  TEditParaModbusForm* reopened = File(second);
  const QString third = TempPath(QStringLiteral("Third.prx09"));
  ASSERT_TRUE(Save(reopened, third));
  EXPECT_EQ(Bytes(third), b);
}

TEST_F(ParaFile, AFileWithoutVersionWordsGetsTheOldestOnSave) {
  QByteArray text = Bytes(Fixture("file_ct11.prx09"));
  text.replace(";PC=0C000000\r\n;EDIT=0C000000\r\n", "");
  const QString path = TempPath(QStringLiteral("NoVer.prx09"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  // Closed before the window opens the path, or part of the text could still lie in the write
  // buffer.
  f.close();
  TEditParaModbusForm* w = File(path);
  ASSERT_EQ(w->OpenResult(), 0);
  const QString out = TempPath(QStringLiteral("Ver.prx09"));
  ASSERT_TRUE(Save(w, out));
  // EDIT follows CHK directly, so the save adds its own version line but makes up no PC line for a
  // file that had none.
  EXPECT_TRUE(Bytes(out).contains(";CHK=01010100\r\n;EDIT=0C000000\r\n"));
}

TEST_F(ParaFile, FilesThatCannotBeUsed) {
  const QString unknown = TempPath(QStringLiteral("Unknown.prx09"));
  {
    QByteArray text = Bytes(Fixture("file_ct11.prx09"));
    text.replace(";CTL=AC000100", ";CTL=BEEF0100");
    QFile f(unknown);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The end of the block destroys f, which flushes and closes the file before a window reads it.
    f.write(text);
  }
  const QString keysOnly = TempPath(QStringLiteral("Keys.prx09"));
  {
    QFile f(keysOnly);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Header lines without a single register line: the file opens but has no values, so the code
    // is that of a failed read and not of a failed open.
    f.write(";CTL=AC000100\r\n;PC=0C000000\r\n");
  }
  struct {
    QString path;
    int code;
  } const cases[] = {
      {TempPath(QStringLiteral("Missing.prx09")), kErrFileOpenRead},
      {keysOnly, kErrFileRead},
      {unknown, 273},
  };
  for (const auto& c : cases) {
    Boxes boxes;
    TEditParaModbusForm* w = File(c.path);
    EXPECT_EQ(w->OpenResult(), c.code) << c.path.toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());  // the caller reports it
  }
}

// The content is the ordinary fixture that other tests save without trouble, so the extension
// alone takes away saving to a file and printing.
TEST_F(ParaFile, APressControllersFileCanBeWrittenButNotSavedOrPrinted) {
  const QString path = TempPath(QStringLiteral("Press.$$prx12"));
  ASSERT_TRUE(QFile::copy(Fixture("file_ct11.prx09"), path));
  TEditParaModbusForm* w = File(path);
  ASSERT_EQ(w->OpenResult(), 0);
  EXPECT_FALSE(w->tbSaveFile->isEnabled());
  EXPECT_FALSE(w->tbPrint->isEnabled());
  EXPECT_TRUE(w->tbSaveCtl->isEnabled());
}

TEST_F(ParaFile, AFileEditedAndWrittenToAControllerOfItsModel) {
  sim::SAxisConfig a, b;
  b.Station = 2;
  SimLine line({a, b});
  sim::CSimAxis& target = *line.ctls[1];
  // A value unlike the file's, so that the check after the send can only pass if the item was
  // really written.
  target.SetItemLong(7, kVcmd, 0, 777);
  TEditParaModbusForm* w = File(Fixture("file_ct11.prx09"));
  ASSERT_EQ(w->OpenResult(), 0);
  Type(w, kList, 7, QStringLiteral("321"));
  // One bit for each axis, and the axis number is the station less one: station 2 is axis 1.
  selectMask = 1 << 1;
  Boxes boxes;
  // Box 213 asks for the restart; No keeps the controller running and the window open.
  boxes.Answer(213, kIdNo);
  Send(w);
  // A write from a file reports with 749; 456 belongs to the write of an online window's changes.
  EXPECT_TRUE(boxes.Shown(749)) << boxes.texts.join("|").toStdString();
  EXPECT_FALSE(boxes.Shown(456));
  EXPECT_EQ(target.ItemLong(7, kVcmd), 32100u);
  EXPECT_EQ(target.ItemLong(8, 5), line.ctls[0]->ItemLong(8, 5));  // supplied by the file
  EXPECT_EQ(target.Stores(), 1);
  EXPECT_EQ(line.ctls[0]->Stores(), 0);
}

TEST_F(ParaFile, ARow20FileToARow29ControllerInitialisesRestartsThenWrites) {
  sim::SAxisConfig src, t0, t1;
  src.TypeCode = 0xAE28;  // row 20
  t0.TypeCode = t1.TypeCode = 0xAE4A;  // row 29, a two-axis board
  t0.Station = 3;
  t1.Station = 4;
  SimLine line({src, t0, t1});
  sim::CSimAxis& target = *line.ctls[1];
  const QString path = TempPath(QStringLiteral("Row20.prx18"));
  ASSERT_TRUE(Save(Online(0), path));
  ASSERT_EQ(windows.front()->CloseIfIdle(), 0);
  line.ctls[0]->SetItemLong(7, kVcmd, 0, 4242);  // not in the file

  TEditParaModbusForm* w = File(path);
  ASSERT_EQ(w->OpenResult(), 0);
  // Bit 2 is axis 2, which is station 3 and thus ctls[1], since the stations on this line are 1, 3
  // and 4. The same number comes back in restarts.
  selectMask = 1 << 2;
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  // Notes how long the log is, so that the frames examined below are only those that the send
  // added.
  const size_t from = line.log.Take().size();
  Send(w);
  EXPECT_TRUE(boxes.Shown(749));
  EXPECT_EQ(target.UserDatInits(), 1);
  EXPECT_EQ(restarts, std::vector<int>{2});
  // The two axes share a board, so the one reset may arrive through either of them; the sum must
  // be one.
  EXPECT_EQ(target.SoftResets() + line.ctls[2]->SoftResets(), 1);
  EXPECT_EQ(target.Stores(), 1);
  // In this order: the initialisation, the restart, the writes.
  size_t init = SIZE_MAX, reset = SIZE_MAX, firstWrite = SIZE_MAX;
  const std::vector<test::Frame> frames = Frames(line.log.Take(), from);
  for (size_t i = 0; i < frames.size(); ++i) {
    const test::Frame& f = frames[i];
    // Only the first frame of each kind is kept; SIZE_MAX means not seen yet. Function 0x45
    // carries the maker's commands, 0x10 is the Modbus write of several registers.
    if (f.fc == 0x45 && f.cmd == CmdInitUserDat && init == SIZE_MAX) init = i;
    if (f.fc == 0x45 && f.cmd == CmdReset && f.p1 == 1 && reset == SIZE_MAX) reset = i;
    if (f.fc == 0x10 && f.station == 3 && firstWrite == SIZE_MAX) firstWrite = i;
  }
  // The two comparisons also prove that init and reset were seen, as nothing is greater than
  // SIZE_MAX. They do not prove it for firstWrite, hence the third check.
  EXPECT_LT(init, reset);
  EXPECT_LT(reset, firstWrite);
  EXPECT_NE(firstWrite, SIZE_MAX);
  // What row 29 does not take from row 20 stays as it was.
  const int budo = target.ItemAddr(8, 103);
  for (const test::Frame& f : frames) {
    if (f.fc == 0x10) {
      EXPECT_NE(f.start, budo);
    }
  }
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
}

TEST_F(ParaFile, ARefusedInitialisationSendsNoParameter) {
  sim::SAxisConfig src, t0, t1;
  src.TypeCode = 0xAE28;
  t0.TypeCode = t1.TypeCode = 0xAE4A;
  t0.Station = 3;
  t1.Station = 4;
  // The controller turns down the first step, so the send must end before the restart and the
  // writes that depend on it.
  t0.RefuseUserDatInit = true;
  SimLine line({src, t0, t1});
  const QString path = TempPath(QStringLiteral("Row20.prx18"));
  ASSERT_TRUE(Save(Online(0), path));
  TEditParaModbusForm* w = File(path);
  selectMask = 1 << 2;
  Boxes boxes;
  const size_t from = line.log.Take().size();
  Send(w);
  EXPECT_TRUE(restarts.empty());
  EXPECT_TRUE(test::WriteStarts(Frames(line.log.Take(), from)).empty());
  // A refusal has to release both masks and the button, or the axis would stay locked for later
  // transfers.
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(w->tbSaveCtl->isEnabled());
}

TEST_F(ParaFile, AFileThatCannotBeCreatedShowsItsCode) {
  TEditParaModbusForm* w = File(Fixture("file_ct11.prx09"));
  Boxes boxes;
  // The folders do not exist, so creating the file fails. The click is made directly because Save
  // would wait for a file that cannot appear.
  savePath = TempPath(QStringLiteral("no/such/folder/x.prx09"));
  w->tbSaveFileClick();
  EXPECT_TRUE(boxes.ShownCode(kErrFileOpenWrite));
  // The title takes a new path only after a successful save, so it still names the file that was
  // opened.
  EXPECT_EQ(w->windowTitle(), Fixture("file_ct11.prx09") + QStringLiteral(" [CV10]"));
}

TEST_F(ParaFile, AWrongSystemPasswordSendsNothing) {
  SimLine line({sim::SAxisConfig{}});
  // With a system password set, the send asks for it first.
  EnvSetting.SysPass = QStringLiteral("1234");
  TEditParaModbusForm* w = File(Fixture("file_ct11.prx09"));
  selectMask = 1;
  Boxes boxes;
  int asked = 0;
  QTimer answer;
  // The timer ticks in the event loop while the send waits for the password, and cancels the
  // dialog as soon as it is visible.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (PasswordForm && PasswordForm->isVisible()) {
      ++asked;
      PasswordForm->bbCancel->click();
    }
  });
  answer.start(5);
  const size_t from = line.log.Take().size();
  Send(w);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(test::WriteStarts(Frames(line.log.Take(), from)).empty());
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
}

// The file is for row 11 and the controller is of row 14: the send must stop with the format code
// before the first write.
TEST_F(ParaFile, AnIncompatibleModelIsRefused) {
  sim::SAxisConfig t;
  t.TypeCode = 0xAA02;  // row 14
  SimLine line({t});
  TEditParaModbusForm* w = File(Fixture("file_ct11.prx09"));  // row 11
  selectMask = 1;
  Boxes boxes;
  const size_t from = line.log.Take().size();
  Send(w);
  EXPECT_TRUE(boxes.ShownCode(kErrFileFormat));
  EXPECT_FALSE(boxes.Shown(749));
  EXPECT_TRUE(test::WriteStarts(Frames(line.log.Take(), from)).empty());
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
}

TEST_F(ParaFile, AnotherRegionLayoutShowsTheComparisonAndSendsNothing) {
  sim::SAxisConfig t;
  t.InfoFormat[1] = 0x0001;  // the axis region in its short layout
  SimLine line({t});
  TEditParaModbusForm* w = File(Fixture("file_ct11.prx09"));
  selectMask = 1;
  Boxes boxes;
  // Made before the send, because the comparison opens during it; it closes the table and counts
  // how often one was shown.
  test::InfoTableCloser closer;
  const size_t from = line.log.Take().size();
  Send(w);
  EXPECT_TRUE(boxes.ShownCode(291));
  EXPECT_EQ(closer.shown, 1);
  EXPECT_TRUE(test::WriteStarts(Frames(line.log.Take(), from)).empty());
  EXPECT_EQ(line.ctls[0]->Stores(), 0);
}

// The parameter editors of a file in the main window's work area, the main
// window's font size changed (the window follows it): the frame takes the
// width the list asks in the new font, wider for a larger font and as
// narrow as it opened for the font it opened in.
struct SFontCase {
  const char* name;
  // Returns null when the file could not be opened, which ends the test with a failed assertion.
  std::function<QWidget*(ParaFile&)> open;
  std::function<void(QWidget*, const QFont&)> setFont;
};

// GoogleTest finds this overload by its name and prints the case's name in place of the object's
// raw bytes.
void PrintTo(const SFontCase& c, std::ostream* os) { *os << c.name; }

const SFontCase kFontCases[] = {
    {"RegisterControllers",
     [](ParaFile& rig) -> QWidget* {
       TEditParaModbusForm* f = rig.OpenFile(Fixture("file_ct11.prx09"));
       return f->OpenResult() == 0 ? f : nullptr;
     },
     [](QWidget* w, const QFont& font) { static_cast<TEditParaModbusForm*>(w)->SetFontForm(font); }},
    {"OldProtocol",
     [](ParaFile& rig) -> QWidget* {
       // A row-3 controller's file of the simulator's start values.
       const QString path = rig.Temp(QStringLiteral("Old.pmx02"));
       sim::SAsciiAxisConfig c;
       c.Model = 3;
       const sim::CSimAsciiAxis old(c);
       // Starts at zero, so entries beyond the model's parameter count are written as 0.
       int32_t raw[kQntRawPara] = {};
       for (int i = 0; i < old.ParaCount(); ++i) raw[i] = old.Para(i);
       if (WriteOldParaFile(path, 3, raw, -1, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))) != 0) return nullptr;
       auto* f = new TEditParaForm(nullptr, false, false, -1);
       // Handed over before the file is read, so the window is freed even when reading fails and
       // null is returned.
       rig.others.push_back(f);
       return f->ReadFilePara(path) == 0 ? f : nullptr;
     },
     [](QWidget* w, const QFont& font) { static_cast<TEditParaForm*>(w)->SetFontForm(font); }},
};

class ParaFrameFont : public ParaFile, public ::testing::WithParamInterface<SFontCase> {};

TEST_P(ParaFrameFont, TheFrameTakesTheWidthTheListAsksInTheNewFont) {
  const SFontCase& c = GetParam();
  QWidget* form = c.open(*this);
  ASSERT_NE(form, nullptr);
  test::WorkArea area;
  QMdiSubWindow* sub = area.Put(form);
  const QSize opened = sub->size();
  // What the frame adds to the form on both sides, measured once and added to each width the list
  // asks for.
  const int margins = sub->width() - form->width();
  const QFont was = form->font();
  QFont larger = was;
  larger.setPointSize(was.pointSize() + 4);
  c.setFont(form, larger);
  // Works out the width from the size hint of the moment, so it must be called after setFont. The
  // area limits it: a hint of 900 with margins of 10 in a viewport of 800 gives 800.
  const auto takes = [&] {
    const int want = std::min(form->sizeHint().width() + margins, area.area.viewport()->width());
    return test::Pump([&] { return sub->width() == want; }, 5000);
  };
  EXPECT_TRUE(takes()) << "the frame is " << sub->width() << " px wide, the list asks " << form->sizeHint().width();
  EXPECT_GT(sub->width(), opened.width());
  c.setFont(form, was);
  EXPECT_TRUE(takes()) << "the frame is " << sub->width() << " px wide, the list asks " << form->sizeHint().width();
  // Back in the first font the frame must shrink again to its opening width, not just stop
  // growing.
  EXPECT_EQ(sub->width(), opened.width());
  EXPECT_TRUE(area.area.viewport()->rect().contains(sub->geometry()));
}

INSTANTIATE_TEST_SUITE_P(Editors, ParaFrameFont, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<SFontCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace file_sim_test
}  // namespace tavi
