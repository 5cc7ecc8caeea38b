// The single-axis backup and restore actions against simulated controllers:
// a controller restored from its backup holds what was backed up, refused
// files change nothing, a backup that cannot complete writes nothing, and
// the conversions of other models' backups.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "AppBkupTestUtil.h"
#include "app/BackupActions.h"
#include "alarm/ErrDef.h"
#include "common/ErrCodes.h"
#include "common/StallWatch.h"
#include "common/TextUtil.h"
#include "data/AxisMotion.h"
#include "data/files/BkupAscii.h"
#include "data/files/DataFileHdr.h"
#include "data/files/RegDump.h"
#include "link/AsciiSeq.h"
#include "link/TryLog.h"
#include "parameter/AsciiParaReg.h"
#include "platform/Clock.h"
#include "sim/SimAscii.h"
#include "tests/backup/BkupTestUtil.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

using test::Answers;
using test::ModalDriver;

std::vector<QString> Msgs(std::initializer_list<int> nums) {
  std::vector<QString> v;
  for (int n : nums) v.push_back(MsgText(n));
  return v;
}

bool HasWrite(const std::vector<sim::Bytes>& frames, int station) {
  for (const sim::Bytes& f : frames)
    if (f.size() >= 2 && f[0] == station && (f[1] == 0x10 || f[1] == 0x05 || f[1] == 0x06 || f[1] == 0x45)) return true;
  return false;
}

class OneAxis : public ::testing::Test {
 protected:
  void SetUp() override {
    EnvSetting.Axis = 15;
    ClearAllAxisMotion();
  }
  void TearDown() override { EnvSetting.Prt = 1; }

  QTemporaryDir dir;
  test::TestHost host;
  test::EnvDataSettings settings;
  ModalDriver driver;
};

// ---- Register controller ------------------------------------------------------------------------

TEST_F(OneAxis, RegisterControllerRestoredFromItsBackupBacksUpTheSame) {
  sim::SAxisConfig cfg;
  cfg.Positions = 7;
  test::SimLine line({cfg});
  sim::CSimAxis& ctl = *line.ctls[0];
  test::FillWritableParams(ctl, 1);
  test::PutPositions(ctl, test::MakePositions(7, 1));
  ASSERT_EQ(GetAxisModel(0), 11);

  const QString first = dir.filePath(QStringLiteral("Axis00.bkx09"));
  EXPECT_EQ(test::SaveBackup(host, first), Msgs({401, 402}));
  ASSERT_EQ(host.preps.size(), 1u);
  QString filter;
  int index = 0;
  MakeFilterBkupFile(11, false, &filter, &index);
  const test::TestHost::Prep& save = host.preps[0];
  EXPECT_EQ(save.save, 1);
  EXPECT_EQ(save.folder, QStringLiteral("/start/"));
  EXPECT_EQ(save.defaultExt, QStringLiteral("bkx09"));
  EXPECT_EQ(save.filter, filter);
  EXPECT_EQ(save.filterIndex, index);
  EXPECT_EQ(save.fileName, QStringLiteral("Axis00"));
  EXPECT_EQ(host.folderDat, dir.path() + u'/');
  const std::vector<uint16_t> before = test::SimRegs(ctl);

  // Everything the restore writes is changed on the controller.
  test::FillWritableParams(ctl, 2);
  test::PutPositions(ctl, test::MakePositions(7, 2));
  ASSERT_NE(test::SimRegs(ctl), before);
  host.openPath = first;
  host.folderDat = QStringLiteral("/elsewhere/");
  {
    Answers a;
    a.Answer(213, kIdNo);
    FileBackupUExecute(host);
    EXPECT_EQ(a.Texts(), Msgs({403, 404, 213, 405}));
  }
  ASSERT_EQ(host.preps.size(), 2u);
  QString all, models;
  MakeFilterAllModel(3, &all);
  MakeFilterBkupFile(0, true, &models, &index);
  const test::TestHost::Prep& open = host.preps[1];
  EXPECT_EQ(open.save, 0);
  EXPECT_EQ(open.folder, QStringLiteral("/elsewhere/"));
  EXPECT_EQ(open.defaultExt, QStringLiteral("0"));
  EXPECT_EQ(open.filter, all + models);
  EXPECT_EQ(open.filterIndex, -1);
  EXPECT_EQ(open.fileName, QString());
  EXPECT_EQ(test::SimRegs(ctl), before);
  EXPECT_EQ(host.folderDat, dir.path() + u'/');
  EXPECT_TRUE(host.restarts.empty());
  EXPECT_EQ(AxisBusyMask.load(), 0);

  // Backed up again, the controller gives the same file (but for its date).
  test::ForgetBackupRegions(0);
  const QString second = dir.filePath(QStringLiteral("Axis00b.bkx09"));
  test::SaveBackup(host, second);
  EXPECT_EQ(test::Undated(second), test::Undated(first));
  EXPECT_GT(test::Undated(first).size(), 1000);

  // Yes to the restart question restarts through the main window.
  {
    Answers a;
    FileBackupUExecute(host);
    EXPECT_EQ(a.Texts(), Msgs({403, 404, 213}));
  }
  EXPECT_EQ(host.restarts, std::vector<int>{0});
}

// Files that do not fit the controller are refused before anything is
// written or asked.
TEST_F(OneAxis, RefusedFilesChangeNothing) {
  sim::SAxisConfig cfg;
  cfg.Positions = 4;
  test::SimLine line({cfg});
  test::FillWritableParams(*line.ctls[0], 1);
  const QString good = dir.filePath(QStringLiteral("Axis00.bkx09"));
  test::SaveBackup(host, good);
  const QByteArray text = test::ReadAll(good);
  ASSERT_TRUE(text.contains(";CTL=AC000100"));
  ASSERT_TRUE(text.contains("\r\n0039,0100\r\n"));  // format word of the axis-information region

  struct Case {
    const char* name;
    const char* file;
    QByteArray data;
    int code;
    int tables;
  } cases[] = {
      {"another controller type", "Other.bkx09", QByteArray(text).replace(";CTL=AC000100", ";CTL=AC030100"),
       kErrFileFormat, 0},
      {"no controller type", "NoCtl.bkx09", QByteArray(text).replace(";CTL=AC000100\r\n", ""), kErrFileFormat, 0},
      {"extension of another model", "Axis00.bkx10", text, kErrFileFormat, 0},
      {"information region of another layout", "Layout.BKX09",
       QByteArray(text).replace("\r\n0039,0100\r\n", "\r\n0039,0200\r\n"), 0x123, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(test::WriteAll(path, c.data));
    host.openPath = path;
    host.folderDat = QStringLiteral("/kept/");
    driver.infoTables = 0;
    line.log.Take();
    Answers a;
    FileBackupUExecute(host);
    EXPECT_EQ(a.Texts(), (std::vector<QString>{MsgText(403), ComposeTextMsgErr(c.code, -1, -1)}));
    EXPECT_EQ(driver.infoTables, c.tables);
    EXPECT_FALSE(HasWrite(line.log.Take(), 1));
    EXPECT_EQ(host.folderDat, QStringLiteral("/kept/"));
  }
}

// A backup cut inside a line is refused with the read error; one cut at a
// line end reads as a smaller dump, so the restore first asks, naming how
// many of the controller's registers the file lacks: No writes nothing, Yes
// writes what the file holds.
TEST_F(OneAxis, CutBackupsAreRefusedOrAskFirst) {
  sim::SAxisConfig cfg;
  cfg.Positions = 4;
  test::SimLine line({cfg});
  test::FillWritableParams(*line.ctls[0], 1);
  const QString good = dir.filePath(QStringLiteral("Axis00.bkx09"));
  test::SaveBackup(host, good);
  const QByteArray text = test::ReadAll(good);
  const qsizetype at = text.indexOf("\r\n", text.size() * 8 / 10) + 2;
  const QByteArray head = text.left(at);
  // The registers only the lost part names.
  const QRegularExpression reg(QStringLiteral("^([0-9A-F]{4}),"), QRegularExpression::MultilineOption);
  QSet<QString> kept, lost;
  for (auto it = reg.globalMatch(QString::fromLatin1(head)); it.hasNext();) kept.insert(it.next().captured(1));
  for (auto it = reg.globalMatch(QString::fromLatin1(text.mid(at))); it.hasNext();) {
    const QString a = it.next().captured(1);
    if (!kept.contains(a)) lost.insert(a);
  }
  ASSERT_GT(lost.size(), 0);
  const QString ask = BkupMissingRegsText(int32_t(lost.size()));
  const QString cut = dir.filePath(QStringLiteral("Cut.bkx09"));
  host.openPath = cut;

  struct Case {
    const char* what;
    QByteArray bytes;
    int answer;
    std::vector<QString> boxes;
    bool written;
  } const cases[] = {
      {"cut before the LF", text.left(at - 1), kIdYes, {MsgText(403), ComposeTextMsgErr(kErrFileRead, -1, -1)}, false},
      {"cut inside a value", text.left(at + 7), kIdYes, {MsgText(403), ComposeTextMsgErr(kErrFileRead, -1, -1)},
       false},
      {"cut at a line end, No", head, kIdNo, {MsgText(403), ask}, false},
      {"cut at a line end, Yes", head, kIdYes, {MsgText(403), ask, MsgText(404), MsgText(213), MsgText(405)}, true},
      {"whole", text, kIdYes, {MsgText(403), MsgText(404), MsgText(213), MsgText(405)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test::WriteAll(cut, c.bytes));
    line.log.Take();
    Answers a;
    a.byText[ask] = c.answer;
    a.Answer(213, kIdNo);
    FileBackupUExecute(host);
    EXPECT_EQ(a.Texts(), c.boxes);
    EXPECT_EQ(HasWrite(line.log.Take(), 1), c.written);
  }
}

// A file whose positions carry more decimals than the controller takes
// asks before their last digit is lost: No writes nothing, Yes restores.
TEST_F(OneAxis, FewerDecimalsOnTheControllerAskFirst) {
  sim::SAxisConfig cfg;
  cfg.Positions = 4;
  test::SimLine line({cfg});
  test::PutPositions(*line.ctls[0], test::MakePositions(4, 1));
  const QString saved = dir.filePath(QStringLiteral("Axis00.bkx09"));
  test::SaveBackup(host, saved);
  QByteArray text = test::ReadAll(saved);
  ASSERT_TRUE(text.contains(";LENDEC_POS=00000002\r\n"));
  const QString three = dir.filePath(QStringLiteral("Three.bkx09"));
  ASSERT_TRUE(test::WriteAll(three, text.replace(";LENDEC_POS=00000002", ";LENDEC_POS=00000003")));
  host.openPath = three;
  line.log.Take();
  {
    Answers a;
    a.Answer(1225, kIdNo);
    FileBackupUExecute(host);
    EXPECT_EQ(a.Texts(), Msgs({403, 404, 1225}));
    ASSERT_EQ(a.boxes.size(), 3u);
    EXPECT_EQ(a.boxes[2].flags, MakeMsgBox(MsgText(1225), kMbYesNo | kMbIconWarning).flags);
  }
  EXPECT_FALSE(HasWrite(line.log.Take(), 1));
  {
    Answers a;
    a.Answer(213, kIdNo);
    FileBackupUExecute(host);
    EXPECT_EQ(a.Texts(), Msgs({403, 404, 1225, 213, 405}));
  }
  EXPECT_TRUE(HasWrite(line.log.Take(), 1));
}

TEST_F(OneAxis, CancelAfterTheReadKeepsTheDataAndWritesNoFile) {
  sim::SAxisConfig cfg;
  cfg.Positions = 4;
  test::SimLine line({cfg});
  test::FillWritableParams(*line.ctls[0], 7);
  host.savePath = dir.filePath(QStringLiteral("Axis00.bkx09"));
  Answers a;
  a.Answer(401, kIdCancel);
  FileBackupDExecute(host);
  EXPECT_EQ(a.Texts(), Msgs({401}));
  EXPECT_EQ(host.fileDlgRuns, 0);
  EXPECT_FALSE(QFileInfo::exists(host.savePath));
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(0, kAreaDrvPara, &start, &len);
  ASSERT_GT(len, 0);
  for (int32_t i = 0; i < len; ++i) ASSERT_EQ(test::Img(0, start + i), line.ctls[0]->Reg(start + i)) << i;
}

TEST_F(OneAxis, BackupThatCannotCompleteWritesNothing) {
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx09"));
  ASSERT_TRUE(test::WriteAll(path, "a good backup\r\n"));
  sim::SAxisConfig cfg;
  cfg.Positions = 200;
  test::SimLine line({cfg}, test::kGiveUpSoonMs);
  test::PutPositions(*line.ctls[0], test::MakePositions(200, 1));
  std::atomic<int> reads{0};
  line.onFrame = [&](const uint8_t* p, size_t n) {
    if (n < 2 || p[1] != 0x03 || ++reads != 30) return;
    sim::SFault f;
    f.Kind = sim::FaultKind::NoReply;
    f.Count = -1;
    line.bus.AddFault(f);
  };
  host.savePath = path;
  Answers a;
  FileBackupDExecute(host);
  EXPECT_TRUE(a.boxes.empty());  // no "read complete", no "written"
  EXPECT_EQ(host.fileDlgRuns, 0);
  EXPECT_EQ(test::ReadAll(path), QByteArray("a good backup\r\n"));
  EXPECT_GE(line.ui.ErrorCount(), 1u);  // the link's error box
  EXPECT_FALSE(IsAxisCnct(0));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(host.folderDat, QStringLiteral("/start/"));
}

TEST_F(OneAxis, PcMotionRunningStopsBothActions) {
  test::ResetLinkState();
  SetAxisCnct(2, 1);
  SetPcMotionActive(2, 1);
  for (auto action : {&FileBackupDExecute, &FileBackupUExecute, &FileBackupAllDExecute, &FileBackupAllUExecute}) {
    Answers a;
    action(host);
    EXPECT_EQ(a.Texts(), (std::vector<QString>{ComposeTextAxisPnt(216, 217, 2, -1)}));
    EXPECT_EQ(a.boxes[0].flags, unsigned(kMbIconWarning));
  }
  EXPECT_EQ(host.fileDlgRuns, 0);
  EXPECT_TRUE(host.folderStarts.empty());
  SetPcMotionActive(2, 0);
}

// ---- Backups of other models --------------------------------------------------------------------------

// An old-protocol backup (row 3) into a register controller of row 15,
// whose own model row keeps no raw parameters: all 48 are read and written.
TEST_F(OneAxis, OldProtocolBackupConvertedIntoTheRegisterController) {
  sim::SAsciiAxisConfig oc;
  oc.Model = 3;
  sim::CSimAsciiAxis old(oc);
  int32_t raw[kQntRawPara] = {};
  for (int i = 0; i < old.ParaCount(); ++i) raw[i] = old.Para(i) ^ (i * 0x111);
  std::vector<int32_t> words(static_cast<size_t>(old.Positions()) * kQntPntRawWord);
  for (int n = 0; n < old.Positions(); ++n)
    for (int j = 0; j < kQntPntRawWord; ++j) words[n * kQntPntRawWord + j] = old.PntWord(n, j);
  const QString path = dir.filePath(QStringLiteral("Axis00.BKX02"));
  ASSERT_EQ(WriteFileTextAll(path, FormatBkupAscii(0, QDateTime::currentDateTime(), raw, old.ParaCount(),
                                                    reinterpret_cast<const int32_t(*)[kQntPntRawWord]>(words.data()),
                                                    old.Positions())),
            0);

  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAE30;  // model row 15
  cfg.Positions = old.Positions();
  test::SimLine line({cfg});
  ASSERT_EQ(GetAxisModel(0), 15);
  ASSERT_EQ(CntlrModelRow(15)->QntRawPara, 0);
  host.openPath = path;
  Answers a;
  a.Answer(213, kIdNo);
  FileBackupUExecute(host);
  EXPECT_EQ(a.Texts(), Msgs({403, 468, 213, 405}));
  for (int i = 0; i < kQntRawPara; ++i) EXPECT_EQ(GetRawPara(kAxisFile, i), raw[i]) << i;
  std::vector<SRegLongWrite> writes;
  MakeAsciiParaRegWrites(0, raw, &writes);
  ASSERT_GT(writes.size(), 40u);
  for (const SRegLongWrite& w : writes)
    EXPECT_EQ(line.ctls[0]->Long(w.Addr), static_cast<uint32_t>(w.Val)) << w.Addr;
}

// The same backup cut at a line end: the conversion asks first, as the
// restore of the axis's own kind does, naming what the file lacks; No
// writes nothing.
TEST_F(OneAxis, CutOldProtocolBackupAsksBeforeItIsConverted) {
  sim::SAsciiAxisConfig oc;
  oc.Model = 3;
  sim::CSimAsciiAxis old(oc);
  int32_t raw[kQntRawPara] = {};
  for (int i = 0; i < old.ParaCount(); ++i) raw[i] = old.Para(i);
  std::vector<int32_t> words(static_cast<size_t>(old.Positions()) * kQntPntRawWord);
  const QByteArray whole = FormatBkupAscii(0, QDateTime::currentDateTime(), raw, old.ParaCount(),
                                           reinterpret_cast<const int32_t(*)[kQntPntRawWord]>(words.data()),
                                           old.Positions())
                               .toLatin1();
  const QString path = dir.filePath(QStringLiteral("Axis00.BKX02"));
  ASSERT_TRUE(test::WriteAll(path, whole.left(whole.indexOf("\r\n", whole.size() * 4 / 10) + 2)));
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAE30;  // model row 15
  test::SimLine line({cfg});
  host.openPath = path;
  for (int answer : {int(kIdNo), int(kIdYes)}) {
    SCOPED_TRACE(answer);
    line.log.Take();
    Answers a;
    QString asked;
    SetMsgBoxHook([&](const MsgBoxRequest& r) {
      a.boxes.push_back({false, r.caption, r.text, r.flags});
      if (r.text.startsWith(BkupMissingRegsText(0).left(12))) return asked = r.text, answer;
      if (r.text == MsgText(213)) return int(kIdNo);  // no restart
      return (r.flags & 0x0F) == kMbYesNo ? int(kIdYes) : int(kIdOk);
    });
    FileBackupUExecute(host);
    ASSERT_FALSE(asked.isEmpty()) << "the missing values are asked about";
    ASSERT_GE(a.Texts().size(), 2u);
    EXPECT_EQ(a.Texts()[1], asked) << "before anything else";
    EXPECT_EQ(HasWrite(line.log.Take(), 1), answer == kIdYes);
  }
}

// The checks of a small multi-axis controller's backup before it is
// written into a CT29 controller, without a line: a refused file gives the
// file-format error, an accepted one reaches the question (answered Cancel).
TEST_F(OneAxis, SmallControllerBackupIntoCt29ByTypeAndPioPattern) {
  struct Case {
    const char* name;
    uint16_t axisCode;
    uint16_t fileCode;
    int32_t iopn;
    bool accepted;
  } cases[] = {
      {"CT20 backup into code AE4A", 0xAE4A, 0xAE28, 6, true},
      {"CT20 backup of another PIO pattern", 0xAE4A, 0xAE28, 5, false},
      {"CT26 backup into code AE4A", 0xAE4A, 0xAE2B, 6, false},
      {"CT26 backup into code AE4B", 0xAE4B, 0xAE2B, 6, true},
      {"CT20 backup into code AE4B", 0xAE4B, 0xAE28, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ResetLinkState();
    sim::SAxisConfig ac, fc;
    ac.TypeCode = c.axisCode;
    fc.TypeCode = c.fileCode;
    const sim::CSimAxis target(ac), source(fc);
    test::InstallSimMap(0, target);
    test::InstallSimMap(1, source);
    ASSERT_EQ(GetAxisModel(0), 29);
    ASSERT_EQ(SetMapItemLong(1, mi::IOPN.Area, mi::IOPN.Item, 0, c.iopn), 0);
    const QString path = dir.filePath(QStringLiteral("Axis01.bkx"));
    ASSERT_EQ(WriteRegDumpFile(1, path), 0);
    Answers a;
    a.Answer(404, kIdCancel);
    EXPECT_EQ(WrtBkupFromDova(host, path, 0, 1), -1);
    EXPECT_EQ(a.Texts(), (std::vector<QString>{c.accepted ? MsgText(404) : ComposeTextMsgErr(kErrFileFormat, -1, -1)}));
  }
}

// ---- Old-protocol controller ------------------------------------------------------------------------

// Model rows 2 (never restarted by command) and 3.
class OneAsciiAxis : public test::AsciiSimLinkFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    AsciiSimLinkFixture::SetUp();
    ClearAllAxisMotion();
    ctl = &AddAxis(0, GetParam());
    StartLink();
    // Identified as the connection scan leaves it (its position count).
    ASSERT_EQ(AsciiReqCntlrInfo(0), 0);
    ASSERT_TRUE(test::WaitFor([] { return IsCntlrIdRcvd(0) == 1; }, 3000));
    ASSERT_EQ(GetAxisModel(0), GetParam());
  }
  QString File(const char* name) const {
    return dir.filePath(QString::fromLatin1(name) + QString::fromUtf16(CntlrModelRow(GetParam())->ExtBkup));
  }
  void Mutate(int seed) {
    for (int i = 0; i < ctl->ParaCount(); ++i)
      if (i != kStoreCounter) ctl->SetPara(i, ctl->Para(i) ^ (seed << 4));
    for (int n = 0; n < ctl->Positions(); ++n)
      for (int j : {0, 1, 3, 4, 5, 6, 7, 8, 9}) ctl->SetPntWord(n, j, n * 16 + j + seed);
  }
  // The backup text with the controller's store counter blanked out.
  QByteArray WithoutCounter(const QString& path) {
    QByteArray t = test::Undated(path);
    const qsizetype line = t.indexOf("\n1C:");  // parameters 28..31
    return line < 0 ? t : t.left(line + 4 + 27) + t.mid(line + 4 + 35);
  }

  static constexpr int kStoreCounter = 31;  // the controller counts its parameter stores in it
  sim::CSimAsciiAxis* ctl = nullptr;
  QTemporaryDir dir;
  test::TestHost host;
  test::EnvDataSettings settings;
};

TEST_P(OneAsciiAxis, RestoredControllerHoldsTheBackedUpMemory) {
  Mutate(1);
  const QString first = File("Axis00");
  EXPECT_EQ(test::SaveBackup(host, first), Msgs({401, 402}));
  ASSERT_EQ(host.preps.size(), 1u);
  EXPECT_EQ(u'.' + host.preps[0].defaultExt, QString::fromUtf16(CntlrModelRow(GetParam())->ExtBkup));
  std::vector<int32_t> para(ctl->ParaCount());
  for (int i = 0; i < ctl->ParaCount(); ++i) para[i] = ctl->Para(i);

  Mutate(2);
  host.openPath = first;
  {
    Answers a;
    a.Answer(213, kIdNo);
    FileBackupUExecute(host);
    // Model rows 0..2 are never offered the restart.
    EXPECT_EQ(a.Texts(), GetParam() <= 2 ? Msgs({403, 404, 405}) : Msgs({403, 404, 213, 405}));
  }
  for (int i = 0; i < ctl->ParaCount(); ++i) {
    if (i != kStoreCounter) {
      EXPECT_EQ(ctl->SavedPara(i), para[i]) << i;
    }
  }

  const QString second = File("Axis00b");
  test::SaveBackup(host, second);
  EXPECT_EQ(WithoutCounter(second), WithoutCounter(first));
  EXPECT_NE(test::ReadAll(second), QByteArray());
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_P(OneAsciiAxis, OnlyTheModelsOwnExtensionIsTaken) {
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx03"));
  ASSERT_TRUE(test::WriteAll(path, ";AXIS:00;DATE:2024/05/06;TIME:07:08:09\r\n"));
  host.openPath = path;
  Answers a;
  FileBackupUExecute(host);
  EXPECT_EQ(a.Texts(), (std::vector<QString>{MsgText(403), ComposeTextMsgErr(kErrFileFormat, -1, -1)}));
}

// A backup while replies are lost now and then (by default the first two
// losses of one reply in thirty; TAVI_BACKUP_LOSSES sets how many, 0 for a
// reply in thirty lost all along): the file is the one a quiet line gives,
// and each lost reply costs the backup one try given up at its time-out,
// and nothing more is given up.
TEST_P(OneAsciiAxis, RepliesLostNowAndThenCostTheBackupOnlyTheirTimeOuts) {
  host.stallMs = CStallWatch::kDefaultLimitMs;  // the program's own
  Mutate(3);
  const QString quiet = File("Quiet");
  const uint64_t t0 = TimeGetUs();
  EXPECT_EQ(test::SaveBackup(host, quiet), Msgs({401, 402}));
  const uint64_t quietUs = TimeGetUs() - t0;
  const char* n = std::getenv("TAVI_BACKUP_LOSSES");
  const int losses = n ? std::atoi(n) : 2;
  sim::SFault f;
  f.Kind = sim::FaultKind::NoReply;
  f.Station = 1;
  f.PerMillion = 1000000 / 30;
  f.Count = losses > 0 ? losses : -1;
  line.AddFault(f);
  const QString lossy = File("Lossy");
  const uint64_t t1 = TimeGetUs();
  const std::vector<QString> said = test::SaveBackup(host, lossy);
  std::string told;
  for (const QString& t : said) told += t.toStdString() + " | ";
  std::string log;
  {
    std::lock_guard<std::mutex> g(ui.m);
    for (size_t i = 0; i < ui.log.size(); ++i)
      if (i + 40 >= ui.log.size()) log += std::to_string(ui.logMs[i]) + " " + ui.log[i].toStdString() + "\n";
  }
  EXPECT_EQ(said, Msgs({401, 402})) << told << "\nthe line's last lines:\n" << log;
  const uint64_t lossyUs = TimeGetUs() - t1;
  const uint64_t struck = line.Faults().RandomTaken(sim::FaultKind::NoReply);
  line.ClearFaults();
  size_t given = 0;
  for (const SGivenUpTry& t : TriesGivenUpSince(t1)) given += t.Ascii && t.Code == kErrRecvTimeout;
  std::printf("[ figures  ] model row %d: the backup took %.1f s on a quiet line, %.1f s with %zu tries given up "
              "(%.1f s more: %.2f s a loss, the time-out %.1f s)\n",
              GetParam(), quietUs / 1e6, lossyUs / 1e6, given, (double(lossyUs) - double(quietUs)) / 1e6,
              given ? (double(lossyUs) - double(quietUs)) / 1e6 / double(given) : 0.0, test::kProgramReplyMs / 1e3);
  EXPECT_EQ(WithoutCounter(lossy), WithoutCounter(quiet));
  EXPECT_GE(given, 1u);
  // Each reply the controller left out cost one try given up at the
  // program's time-out, and nothing else was given up. (The times above are
  // printed to be read, not judged: a busy machine stretches them.)
  EXPECT_EQ(given, struck) << "tries given up for a time-out against replies the simulator left out\n" << log;
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, OneAsciiAxis, ::testing::Values(2, 3));

}  // namespace
}  // namespace tavi
