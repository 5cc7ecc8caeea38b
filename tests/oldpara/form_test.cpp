// The old-protocol parameter editor through its window: reading a
// simulated old-protocol controller, editing in both views, sending (with
// the positions cleared first where the controller needs it), the restart,
// files written and opened again, a file carried into a register
// controller, and lost links and stores that never get ready.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/ErrCodes.h"
#include "data/DataHooks.h"
#include "common/TextUtil.h"
#include "data/AxisMotion.h"
#include "data/files/OldParaFile.h"
#include "link/AsciiSeq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/ui/EditParaForm.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/OldParaRules.h"
#include "parameter/ParaDefTbl.h"
#include "sim/SimAscii.h"
#include "sim/SimFault.h"
#include "data/files/DataFileHdr.h"
#include "tests/paraedit/ParaFormRig.h"
#include "tests/support/CutFile.h"
#include "tests/support/InSight.h"

namespace tavi {
namespace {

// How long a window's read or write of every parameter may take: each of
// its requests (64 at the most) all its tries' time-outs on the old line, a
// busy machine's slack besides. A step that ends returns at once.
constexpr int kParaJobMs = 64 * 3 * SCommTimes{}.Ascii + 5000;

using test::Boxes;
using test::Pump;
using test::PumpFor;

// The line of the tests, dropped on demand: the controller stops answering.
// The replies are waited for as long as the program waits for them; a test
// that drops the line gives up sooner.
struct OldLine : test::AsciiSimLine {
  // Registers itself so that Send() can reach the simulated controller's store counter without
  // being handed the line. There is one slot, so two of these must not live at the same time.
  explicit OldLine(int model = 3, int timeoutMs = SCommTimes{}.Ascii) : AsciiSimLine(model, timeoutMs) {
    current = this;
  }
  ~OldLine() { current = nullptr; }
  // The flag is set before the fault is parsed, so Send() stops expecting a store even if the
  // assertion leaves this function early.
  void Drop() {
    dropped = true;
    sim::SFault fault;
    std::string why;
    ASSERT_TRUE(sim::ParseFault("noreply station=1 count=-1", &fault, &why)) << why;
    line.AddFault(fault);
  }
  bool dropped = false;
  static inline OldLine* current = nullptr;  // the line of the running test
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr int kReservedPara = 31;  // never written; the controller counts its stores there

// The settings record as the main window hands it to the data store.
struct EnvDataSettings final : IDataSettings {
  // Read from EnvSetting at each call, so a change to the record made during a test is seen at
  // once.
  int Prt() const override { return EnvSetting.Prt; }
  int AxisMax() const override { return EnvSetting.Axis; }
};

// Records what the editor hands to the report printer.
struct RecordingOldPrinter final : IParaOldPrinter {
  struct Job {
    bool sys;
    int axis, model, count, form;
    std::vector<int32_t> values;
    QString caption;
  };
  // 1 stands for an accepted settings dialog and 2 for a cancelled one; a test picks between them
  // with accept.
  int SetPrint(QWidget*) override { return accept ? 1 : 2; }
  void SetFontSize(int points) override { font = points; }
  void PrintSysParams(int axis, int modelRow, int count, const int32_t* raw, const QString& caption,
                      int form) override {
    // The values are copied out of the caller's buffer, so a test can still compare them after the
    // window has changed or gone.
    jobs.push_back({true, axis, modelRow, count, form, std::vector<int32_t>(raw, raw + count), caption});
  }
  void PrintUserParams(int axis, int modelRow, int count, const int32_t* user, const QString& caption) override {
    // User parameters have no choice of number form, so -1 fills that field.
    jobs.push_back({false, axis, modelRow, count, -1, std::vector<int32_t>(user, user + count), caption});
  }
  bool accept = true;
  int font = 0;
  std::vector<Job> jobs;
};

// Every test opens its windows through Track(), which keeps a QPointer to each. A window that
// deletes itself on closing thus turns null here, and TearDown deletes only those still alive.
class OldParaForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // This hook and the printer below point at members of the fixture, so TearDown has to take
    // them back before the fixture is destroyed.
    SetDataSettings(&settings);
    RegisterParaDefTbl();
    SetDispPntCur(0);
    SEditParaModbusEnv env;
    // Stands in for the controller restart. It notes the axis and closes the windows, so the
    // window that asked is closed from inside its own call and must cope with that.
    env.restart = [this](int axis) {
      restarts.push_back(axis);
      // The restart closes the windows of the axis, the one asking too.
      for (auto& w : windows)
        if (w) w->close();
      return 0;
    };
    env.saveDialog = [this](QWidget*, const QString&, const QString& ext, const QString&, int, const QString& name,
                            QString* path) {
      // An empty savePath plays the cancelled dialog. A test that expects a file has to set the
      // path before it clicks save.
      if (savePath.isEmpty()) return -1;
      savedExt = ext;
      savedName = name;
      *path = savePath;
      return 0;
    };
    env.selectAxes = [this](QWidget*, int) { return selectMask; };
    // A fixed clock keeps whatever the editor dates independent of when the tests run.
    env.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };
    env.oldPrinter = &printer;
    SetEditParaModbusEnv(env);
  }
  void TearDown() override {
    // The windows go first, while the settings, the parameter table and the environment they work
    // with are still in place.
    for (auto& w : windows)
      if (w) delete w.data();
    SetEditParaModbusEnv({});
    // The mask is global. Clearing it keeps an axis left busy by a failed test from blocking the
    // next one.
    AxisBusyMask = 0;
    SetParaDefTbl(nullptr);
    SetDataSettings(nullptr);
  }
  // Short ticks keep the steps quick. The stall limit is taken from stallMs at this moment, so a
  // test that wants another limit must set it before it opens the window.
  TEditParaForm* Track(TEditParaForm* f) {
    f->SetTickMs(10);
    f->SetStallLimitMs(stallMs);
    windows.push_back(f);
    return f;
  }
  // Opens a window on a live controller and returns once its first read has ended. The wait goes
  // through a QPointer because a window whose read fails closes and deletes itself.
  TEditParaForm* Online(bool sysView, int axis = 0) {
    auto* f = Track(new TEditParaForm(nullptr, true, sysView, axis));
    EXPECT_EQ(f->OpenResult(), 0);
    f->show();
    QPointer<TEditParaForm> p(f);
    EXPECT_TRUE(Pump([p] { return !p || p->Step() == 0; }, kParaJobMs));
    return f;
  }
  // With rc the caller receives the read's result and judges it; without rc any result but 0 fails
  // the test. The window is shown in both cases.
  TEditParaForm* File(const QString& path, bool sysView, int* rc = nullptr) {
    auto* f = Track(new TEditParaForm(nullptr, false, sysView, -1));
    const int r = f->ReadFilePara(path);
    if (rc) *rc = r;
    EXPECT_TRUE(rc || r == 0) << r;
    f->show();
    return f;
  }
  // Presses the send button and waits until the transfer is over, or until the window is gone
  // because a restart closed it.
  void Send(TEditParaForm* f) {
    QPointer<TEditParaForm> p(f);
    OldLine* old = OldLine::current;
    // Counted before the click, so that the wait at the end sees this send's store and not an
    // earlier one.
    const int stores = old ? old->ctl->ParaStores() : 0;
    f->tbSaveCtlClick();
    EXPECT_TRUE(Pump([p] { return !p || p->Step() == 0; }, std::max(15000, kParaJobMs)));
    // On the old protocol the store frame goes out after the last word's
    // reply, when the window has already ended its step.
    if (old && !old->dropped) {
      EXPECT_TRUE(Pump([old, stores] { return old->ctl->ParaStores() > stores; }, 5000)) << "the store never came";
    }
  }
  // sendEvent delivers the key before it returns, so the grid has already reacted when the next
  // line runs.
  static void Key(TEditParaForm* f, int key, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(f->Grid(), &e);
  }
  // Types into the value column as a user would, one key event for each character. The closing key
  // decides the outcome: Return takes the entry over, Escape gives it up.
  static void Type(TEditParaForm* f, int row, const QString& text, int end = Qt::Key_Return) {
    f->Grid()->setCurrentCell(row, 2);
    for (QChar c : text) Key(f, 0, QString(c));
    Key(f, end);
  }
  // This is the text on show, which can differ from the value held while a cell is being edited;
  // Raw() and User() give the latter.
  static QString Cell(TEditParaForm* f, int row) { return f->Grid()->item(row, 2)->text(); }
  QString Tmp(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // A row-3 or row-4 parameter file of the simulator's start values.
  QString SimFile(int model, const char* name) {
    sim::SAsciiAxisConfig c;
    c.Model = model;
    // Built only for its start values; it is not connected to a line. Words beyond its parameter
    // count stay zero in the array.
    sim::CSimAsciiAxis old(c);
    int32_t raw[kQntRawPara] = {};
    for (int i = 0; i < old.ParaCount(); ++i) raw[i] = old.Para(i);
    // Differs from the word a fresh simulator holds, so finding 2000 in a controller later proves
    // that it came from the file.
    raw[14] = 2000;
    const QString path = Tmp(name);
    EXPECT_EQ(WriteOldParaFile(path, model, raw, -1, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), 0);
    return path;
  }

  EnvDataSettings settings;
  RecordingOldPrinter printer;
  QTemporaryDir dir;
  std::vector<QPointer<TEditParaForm>> windows;
  std::vector<int> restarts;
  QString savePath, savedExt, savedName;
  // The answer of the axis selection as a bit mask: bit 0 chooses axis 0, where the tests put
  // their controller.
  int32_t selectMask = 1;
  uint32_t stallMs = 3000;
};

TEST_F(OldParaForm, AnOnlineWindowReadsTheRawWords) {
  OldLine line;
  TEditParaForm* f = Online(true);
  ASSERT_EQ(f->RowCount(), 48);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(f->Raw()[i], line.ctl->Para(i)) << i;
  // Each word is read by a request of its own, 48 + 19 = 67 in all, so a word read twice would
  // show up in this count.
  EXPECT_EQ(line.ctl->Answered("R4"), 48 + 19);  // and the identification words
  // The system view opens in the hexadecimal form, eight digits with leading zeros. The row labels
  // count in hexadecimal too, so row 23 is labelled 17.
  EXPECT_EQ(Cell(f, 23), QString::asprintf("%08X", uint32_t(line.ctl->Para(23))));
  EXPECT_EQ(f->Grid()->item(0x17, 0)->text(), QStringLiteral("17"));
  EXPECT_TRUE(f->tbSaveCtl->isEnabled());
  EXPECT_TRUE(f->CGauge->isHidden());
  // The axis must be released as soon as the read ends, or no other window could start a transfer
  // on it.
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(IsParaEditOpen(0));
  EXPECT_EQ(EditParaForm[0], f);
  // Destroying the window has to clear its entry, otherwise the axis would count as being edited
  // for good.
  delete f;
  EXPECT_FALSE(IsParaEditOpen(0));
  EXPECT_FALSE(EditParaForm[0]);
}

TEST_F(OldParaForm, AChangedUserParameterIsSentAndStored) {
  OldLine line;
  TEditParaForm* f = Online(false);
  ASSERT_EQ(f->RowCount(), 28);
  // Rows count from 0 and parameter numbers from 1, so No. 8 stands in row 7.
  EXPECT_EQ(Cell(f, 7), QStringLiteral("100"));  // No. 8: 600 rpm at 10 mm
  Type(f, 7, QStringLiteral("200"));
  EXPECT_EQ(f->Grid()->item(7, 2)->foreground().color(), QColor(0xFF, 0, 0));
  Boxes boxes;
  // Boxes answers Yes unless told otherwise. Yes here would restart the axis and close the window
  // that the checks below still need.
  boxes.Answer(213, kIdNo);
  Send(f);
  EXPECT_TRUE(boxes.Shown(456)) << boxes.texts.join(u'|').toStdString();
  EXPECT_FALSE(boxes.Shown(114));
  EXPECT_TRUE(boxes.Shown(213));  // model row 3 may be restarted
  EXPECT_TRUE(boxes.Shown(405));
  // At this lead a speed of 100 is raw 3000, 30 for each mm/s, so 200 becomes 6000.
  EXPECT_EQ(line.ctl->Para(14), 6000);
  for (int i = 0; i < 48; ++i) {
    // Storing changes this word in the controller itself, so it cannot match what the window
    // holds.
    if (i == kReservedPara) continue;
    EXPECT_EQ(line.ctl->Para(i), f->Raw()[i]) << i;
    EXPECT_EQ(line.ctl->SavedPara(i), f->Raw()[i]) << i;
  }
  EXPECT_EQ(line.ctl->ParaStores(), 1);
  // A new speed leaves the position table valid, so it is neither cleared nor stored; that is also
  // why question 114 must stay away.
  EXPECT_EQ(line.ctl->PntStores(), 0);
  EXPECT_FALSE(f->AnyChanged());
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(restarts.empty());

  // Opened again, the window shows what was sent.
  delete f;
  TEditParaForm* g = Online(false);
  EXPECT_EQ(Cell(g, 7), QStringLiteral("200"));
}

TEST_F(OldParaForm, AChangedHomeDirectionClearsThePositionsFirst) {
  OldLine line;
  // A cleared position reads 64 in this word. If the table started out like that, the loop after
  // sending would prove nothing.
  ASSERT_NE(line.ctl->PntWord(0, 1), 64);
  TEditParaForm* f = Online(false);
  Type(f, 4, QStringLiteral("1"));
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  Send(f);
  EXPECT_TRUE(boxes.Shown(114));
  for (int n = 0; n < line.ctl->Positions(); ++n) ASSERT_EQ(line.ctl->PntWord(n, 1), 64) << n;
  // One store for each position, so none was skipped and none was written twice.
  EXPECT_EQ(line.ctl->PntStores(), line.ctl->Positions());
  EXPECT_EQ(line.ctl->Para(6) & 1, 1);
  EXPECT_EQ(line.ctl->ParaStores(), 1);

  // Answered No, nothing is sent.
  Type(f, 4, QStringLiteral("0"));
  boxes.Answer(114, kIdNo);
  const int frames = line.ctl->AnsweredAll();
  f->tbSaveCtlClick();
  // Time for a frame to go out, should the refusal be ignored; without the wait the count would be
  // compared too early.
  PumpFor(100);
  EXPECT_EQ(line.ctl->AnsweredAll(), frames);
  // The refused change keeps its mark, so it can still be sent later.
  EXPECT_TRUE(f->AnyChanged());
}

TEST_F(OldParaForm, YesToTheRestartRestartsAndTheWindowSurvivesItsClosing) {
  OldLine line;
  // Held by a QPointer because the window is expected to be deleted during the test.
  QPointer<TEditParaForm> f = Online(true);
  Type(f, 0x0D, QStringLiteral("9"));
  // No answer is set, so the restart question gets Yes.
  Boxes boxes;
  Send(f);
  EXPECT_TRUE(Pump([this] { return !restarts.empty(); }, 2000));
  EXPECT_EQ(restarts, std::vector<int>{0});
  // The deletion follows the close through the event loop, so it has to be waited for.
  EXPECT_TRUE(Pump([&] { return !f; }, 2000));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(IsParaEditOpen(0));
}

TEST_F(OldParaForm, ModelRowsUpToTwoAreNotOfferedARestart) {
  OldLine line(2);
  TEditParaForm* f = Online(true);
  ASSERT_EQ(f->Model(), 2);
  Type(f, 0x0D, QStringLiteral("9"));
  Boxes boxes;
  Send(f);
  // The values are still written and stored, and 405 still appears; only the question about the
  // restart is left out.
  EXPECT_FALSE(boxes.Shown(213));
  EXPECT_TRUE(boxes.Shown(405));
  EXPECT_EQ(line.ctl->Para(13), 9);
}

TEST_F(OldParaForm, TheSystemViewsThreeForms) {
  OldLine line;
  TEditParaForm* f = Online(true);
  f->ComboBox1->setCurrentIndex(kOldSysUnsigned);
  EXPECT_EQ(Cell(f, 1), QString::number(uint32_t(line.ctl->Para(1))));
  // The key filter drops a sign in the unsigned form.
  Type(f, 2, QStringLiteral("-4294967295"));
  EXPECT_EQ(Cell(f, 2), QStringLiteral("4294967295"));
  // 4294967295 is FFFFFFFF in hexadecimal, the same 32 bits as -1. Changing the form changes the
  // text and not the word.
  EXPECT_EQ(f->Raw()[2], -1);
  f->ComboBox1->setCurrentIndex(kOldSysSigned);
  EXPECT_EQ(Cell(f, 2), QStringLiteral("-1"));
  Boxes boxes;
  // In the signed form the largest entry is 2147483647, so the text just accepted as unsigned is
  // refused here and the word stays as it was read.
  Type(f, 3, QStringLiteral("4294967295"));
  EXPECT_TRUE(boxes.ShownCode(kErrInputData));
  EXPECT_EQ(f->Raw()[3], line.ctl->Para(3));
  EXPECT_FALSE(f->Changed(3));
}

TEST_F(OldParaForm, EveryBadEntryGivesItsCodeAndChangesNothing) {
  OldLine line;
  TEditParaForm* f = Online(false);
  struct Case {
    int no;
    const char* text;
    int code;
  } const cases[] = {
      {8, "501", 0x105},     // above 3000 rpm
      {16, "12345", kErrInputData},
      {10, "0.01", 0x104},   // below one pulse
      {7, "16", 0x105},      // servo gain numbers 0..15
  };
  for (const Case& c : cases) {
    const QString before = Cell(f, c.no - 1);
    const int32_t value = f->User()[c.no - 1];
    // A new set of boxes for each case, so a code shown for the case before cannot satisfy this
    // one.
    Boxes boxes;
    Type(f, c.no - 1, QString::fromLatin1(c.text));
    EXPECT_TRUE(boxes.ShownCode(c.code)) << c.no;
    EXPECT_EQ(Cell(f, c.no - 1), before) << c.no;
    EXPECT_EQ(f->User()[c.no - 1], value) << c.no;
    EXPECT_FALSE(f->Changed(c.no - 1)) << c.no;
  }
  EXPECT_FALSE(f->AnyChanged());
}

TEST_F(OldParaForm, EscRestoresTheTextAndLeavesTheMark) {
  int rc = 0;
  TEditParaForm* f = File(SimFile(3, "a.pmx02"), false, &rc);
  ASSERT_EQ(rc, 0);
  // Accepted first, so that the Escape below has a changed value to go back to: it must restore
  // 12, not the value from the file, and the row stays marked.
  Type(f, 5, QStringLiteral("12"));
  EXPECT_TRUE(f->Changed(5));
  Type(f, 5, QStringLiteral("34"), Qt::Key_Escape);
  EXPECT_FALSE(f->Editing());
  EXPECT_EQ(Cell(f, 5), QStringLiteral("12"));
  EXPECT_TRUE(f->Changed(5));
  const QString six = Cell(f, 6);
  // This row had no accepted change, so after Escape it must carry no mark either.
  Type(f, 6, QStringLiteral("3"), Qt::Key_Escape);
  EXPECT_EQ(Cell(f, 6), six);
  EXPECT_FALSE(f->Changed(6));
}

TEST_F(OldParaForm, AFileIsSavedAndOpensWithTheSameValues) {
  int rc = 0;
  const QString src = SimFile(3, "Axis00.pmx02");
  TEditParaForm* f = File(src, false, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(f->windowTitle(), src);
  Type(f, 7, QStringLiteral("250"));
  Type(f, 4, QStringLiteral("1"));
  savePath = Tmp("saved.pmx02");
  f->tbSaveFileClick();
  // Extension and proposed name follow the opened file: a model row 3 file is pmx02, and the name
  // loses its extension.
  EXPECT_EQ(savedExt, QStringLiteral("pmx02"));
  EXPECT_EQ(savedName, QStringLiteral("Axis00"));
  EXPECT_FALSE(f->AnyChanged());
  // After saving, the window stands for the new file, and its marks are cleared.
  EXPECT_EQ(f->windowTitle(), savePath);
  const QByteArray bytes = ReadAll(savePath);
  // A window opened from a file has no axis, so no axis line may be written.
  EXPECT_FALSE(bytes.contains(";AXIS="));
  TEditParaForm* g = File(savePath, false);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(g->Raw()[i], f->Raw()[i]) << i;
  EXPECT_EQ(Cell(g, 7), QStringLiteral("250"));
  EXPECT_EQ(Cell(g, 4), QStringLiteral("1"));
  TEditParaForm* sys = File(savePath, true);
  EXPECT_EQ(sys->RowCount(), 48);
  // The direction typed sets bit 0 of the controller's home method (8),
  // the method's other bits kept.
  EXPECT_EQ(Cell(sys, 6), QStringLiteral("00000009"));
}

TEST_F(OldParaForm, ClosingWithChangesAsksAndSavesFirst) {
  QPointer<TEditParaForm> f = File(SimFile(3, "a.pmx02"), true);
  Type(f, 0x0D, QStringLiteral("20"));
  const QString question = ComposeTextAxisPnt(411, 415, -1, -1);
  QStringList asked;
  int answer = kIdCancel;
  // The hook is set directly because the answer to this one question changes during the test;
  // every other box gets Yes.
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    asked << r.text;
    return r.text == question ? answer : int(kIdYes);
  });
  f->close();
  EXPECT_TRUE(Pump([&] { return !asked.isEmpty(); }, 2000)) << "no question when closing";
  // Cancel must keep the window open with its changes.
  ASSERT_TRUE(f);
  EXPECT_EQ(asked.value(0), question);
  answer = kIdYes;
  savePath = Tmp("closed.pmx02");
  f->close();
  EXPECT_TRUE(Pump([&] { return !f; }, 2000));
  // The hook refers to local variables by reference and must be gone before they are.
  SetMsgBoxHook({});
  SOldParaFile saved;
  ASSERT_EQ(ReadOldParaFile(savePath, &saved), 0);
  // The system view takes hexadecimal, so the typed 20 is stored as 32.
  EXPECT_EQ(saved.Raw[0x0D], 0x20);
}

// A parameter file cut at a line end before the model's last raw
// parameter: the window says so in sight and asks before anything goes to
// a controller; No sends nothing. The whole file says nothing.
TEST_F(OldParaForm, ACutFileSaysSoAndAsksBeforeItIsSent) {
  OldLine line;
  const QString whole = SimFile(3, "whole.pmx02");
  const QString cut = Tmp("cut.pmx02");
  ASSERT_TRUE(test::WriteCutCopy(whole, cut, 50));
  QStringList asked;
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    asked << r.text;
    return int(kIdNo);
  });
  TEditParaForm* f = File(cut, false);
  auto* notice = f->findChild<QLabel*>(QStringLiteral("lblFileCut"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), DataFileCutText());
  EXPECT_TRUE(test::WhollyInSight(notice));
  f->tbSaveCtlClick();
  // Exactly one question: No to it ends the send before any other box is shown.
  EXPECT_EQ(asked, QStringList{DataFileCutAskText()});
  EXPECT_EQ(f->Step(), 0) << "nothing sent";
  SetMsgBoxHook({});
  TEditParaForm* g = File(whole, false);
  // The label exists in every such window and is only hidden when the file is complete, so its
  // visibility is tested and not its presence.
  EXPECT_FALSE(g->findChild<QLabel*>(QStringLiteral("lblFileCut"))->isVisible());
}

TEST_F(OldParaForm, AFileThatCannotBeReadLeavesTheWindowAsItWas) {
  QFile bad(Tmp("bad.pmx00"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The second value has seven digits instead of eight. One bad line refuses the whole file, so
  // the good word before it must not reach the window either: word 0 stays 0.
  bad.write(";x\r\n00:00000001\r\n01:0000002\r\n");
  bad.close();
  int rc = 0;
  TEditParaForm* f = File(bad.fileName(), true, &rc);
  EXPECT_EQ(rc, kErrFileRead);
  EXPECT_EQ(f->Model(), 2);
  EXPECT_EQ(f->Raw()[0], 0);
}

TEST_F(OldParaForm, AFileSentOnTheOldProtocolClearsThePositionsFirst) {
  OldLine line;
  int rc = 0;
  TEditParaForm* f = File(SimFile(3, "a.pmx02"), true, &rc);
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  Send(f);
  EXPECT_TRUE(boxes.Shown(126));
  EXPECT_EQ(line.ctl->PntStores(), line.ctl->Positions());
  // The value SimFile() put in, now in the controller.
  EXPECT_EQ(line.ctl->Para(14), 2000);
  EXPECT_EQ(line.ctl->ParaStores(), 1);
  EXPECT_TRUE(f->tbSaveCtl->isEnabled());

  // A file of another model is refused.
  TEditParaForm* g = File(SimFile(4, "b.pmx03"), false, &rc);
  // A row 4 file against the row 3 controller: the refusal has to come before any step starts.
  Boxes refused;
  g->tbSaveCtlClick();
  EXPECT_TRUE(refused.ShownCode(kErrFileFormat));
  EXPECT_EQ(g->Step(), 0);
}

TEST_F(OldParaForm, TheLinkDroppedDuringTheFirstReadClosesTheWindow) {
  OldLine line(3, test::kGiveUpSoonMs);
  line.Drop();
  Boxes boxes;
  // Built without Online(), which expects the first read to leave a window behind.
  QPointer<TEditParaForm> f = Track(new TEditParaForm(nullptr, true, true, 0));
  f->show();
  EXPECT_TRUE(Pump([&] { return !f; }, 10000));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(IsParaEditOpen(0));
}

TEST_F(OldParaForm, TheLinkDroppedDuringAWriteEndsItCleanly) {
  OldLine line(3, test::kGiveUpSoonMs);
  TEditParaForm* f = Online(true);
  // The window has read over a working line and the edit is in place, so the loss strikes the
  // write alone.
  Type(f, 0x0D, QStringLiteral("9"));
  line.Drop();
  Boxes boxes;
  Send(f);
  EXPECT_EQ(f->Step(), 0);
  EXPECT_EQ(f->XferAxis(), -1);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(f->tbSaveFile->isEnabled());
  EXPECT_TRUE(f->CGauge->isHidden());
  // What could not be sent stays marked as changed, so the user can send it again.
  EXPECT_TRUE(f->AnyChanged());
}

// ---- Into a register controller ---------------------------------------------------------------------

TEST_F(OldParaForm, ARowFourFileIsConvertedIntoARowSevenController) {
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAD11;
  test::SimLine line({cfg});
  // The type code decides the model row, and the conversion depends on that row, so the test stops
  // if it is not 7.
  ASSERT_EQ(GetAxisModel(0), 7);
  int rc = 0;
  TEditParaForm* f = File(SimFile(4, "a.pmx03"), true, &rc);
  ASSERT_EQ(rc, 0);
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  Send(f);
  EXPECT_TRUE(boxes.Shown(468));
  EXPECT_FALSE(boxes.Shown(126));
  EXPECT_TRUE(boxes.Shown(405));
  const sim::CSimAxis& ctl = *line.ctls[0];
  std::vector<SRegLongWrite> writes;
  // The same conversion gives the expected writes, so this checks that each one arrived in its
  // register, not that the conversion rules are right.
  MakeAsciiParaRegWrites(0, f->Raw(), &writes);
  ASSERT_FALSE(writes.empty());
  for (const SRegLongWrite& w : writes) EXPECT_EQ(ctl.Long(w.Addr), uint32_t(w.Val)) << w.Addr;
  EXPECT_EQ(ctl.Stores(), 1);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(OldParaForm, TheSameFileIsRefusedByARowFiveController) {
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAD10;
  test::SimLine line({cfg});
  // Row 5 takes files of row 3 but not of row 4, as the table in the rules test shows.
  ASSERT_EQ(GetAxisModel(0), 5);
  TEditParaForm* f = File(SimFile(4, "a.pmx03"), true);
  Boxes boxes;
  const size_t before = line.log.Take().size();
  f->tbSaveCtlClick();
  EXPECT_TRUE(Pump([&] { return boxes.ShownCode(kErrFileFormat); }, 2000));
  PumpFor(50);  // nothing goes to the controller after the refusal
  EXPECT_FALSE(boxes.Shown(468));
  EXPECT_EQ(line.log.Take().size(), before);
  EXPECT_EQ(f->Step(), 0);
}

TEST_F(OldParaForm, AStoreThatNeverGetsReadyEndsAfterTheDeadline) {
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAD11;
  cfg.StoreNeverReady = true;
  test::SimLine line({cfg});
  // Has to come before File(), because Track() hands the limit to the window when it is opened.
  stallMs = 400;
  TEditParaForm* f = File(SimFile(4, "a.pmx03"), true);
  Boxes boxes;
  // No OldLine exists here, so Send() does not wait for a store on the old protocol.
  Send(f);
  EXPECT_TRUE(boxes.ShownCode(kErrRecvTimeout));
  EXPECT_FALSE(boxes.Shown(405));
  EXPECT_EQ(f->Step(), 0);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(f->tbSaveCtl->isEnabled());
}

TEST_F(OldParaForm, PrintsTheValuesAsTheyStandInTheViewsForm) {
  OldLine line;
  TEditParaForm* f = Online(true);
  f->ComboBox1->setCurrentIndex(kOldSysUnsigned);
  Type(f, 2, QStringLiteral("7"));  // changed, not sent: printed as it stands
  printer.accept = false;
  f->tbPrint->click();
  EXPECT_TRUE(printer.jobs.empty()) << "the settings dialog was cancelled";
  printer.accept = true;
  f->tbPrint->click();
  ASSERT_EQ(printer.jobs.size(), 1u);
  const auto& sys = printer.jobs[0];
  EXPECT_TRUE(sys.sys);
  EXPECT_EQ(sys.form, kOldSysUnsigned);
  EXPECT_EQ(sys.axis, 0);
  EXPECT_EQ(sys.model, f->Model());
  EXPECT_EQ(sys.count, f->RowCount());
  EXPECT_EQ(sys.values[1], line.ctl->Para(1));
  EXPECT_EQ(sys.values[2], 7);
  EXPECT_EQ(sys.caption, f->windowTitle());
  EXPECT_EQ(printer.font, 9);

  // Nothing is printed while a transfer runs.
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  QPointer<TEditParaForm> p(f);
  f->tbSaveCtlClick();
  // The transfer runs on ticks after the click returns, so it is certain to be under way when the
  // print button is pressed.
  ASSERT_NE(f->Step(), 0);
  f->tbPrint->click();
  EXPECT_EQ(printer.jobs.size(), 1u);
  // Lets the transfer end while the simulated line still exists; the line is destroyed before
  // TearDown deletes the window.
  EXPECT_TRUE(Pump([p] { return !p || p->Step() == 0; }, 15000));
}

TEST_F(OldParaForm, AFileWindowPrintsItsUserParametersWithoutAnAxis) {
  const QString path = SimFile(3, "a.pmx02");
  TEditParaForm* f = File(path, false);
  f->tbPrint->click();
  ASSERT_EQ(printer.jobs.size(), 1u);
  const auto& user = printer.jobs[0];
  EXPECT_FALSE(user.sys);
  // -1 marks values that belong to no controller; the caption is then the path of the file.
  EXPECT_EQ(user.axis, -1);
  EXPECT_EQ(user.caption, path);
  EXPECT_EQ(user.count, f->RowCount());
  EXPECT_TRUE(std::equal(user.values.begin(), user.values.end(), f->User()));
}

}  // namespace
}  // namespace tavi
