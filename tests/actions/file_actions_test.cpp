// The file actions of the main window against stand-in windows: what they
// ask the openers for, the recent files, the data folder and the captions
// of new tables.
#include <QTemporaryDir>

#include <vector>

#include "common/MsgText.h"
#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"
#include "tests/actions/ActionsTestUtil.h"

namespace tavi::test {
namespace {

// Every window kind has a recording factory from the start. A test that wants a kind to be missing
// clears the registry itself; the base TearDown clears it in any case.
class FileActionsTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    spy.InstallAll();
  }
  // A press program file of 64 empty programs.
  QString PrgFile() {
    const QString path = dir.filePath("progs.prg");
    // The vector starts as zeros, which makes the programs empty. Its length must be
    // kQntPrgFileWord, the full content of the file.
    std::vector<uint16_t> words(kQntPrgFileWord);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_EQ(WritePressProgramFile(path, -1, 0, words.data(), nullptr), 0);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(FileActionsTest, OpenFileAutoAsksForTheWindowOfTheExtension) {
  const QString path = "/d/table.PTX06";
  EXPECT_EQ(OpenFileAuto(host, path), 0);
  ASSERT_EQ(spy.calls.size(), 1u);
  const WinOpenArgs& a = spy.calls[0];
  EXPECT_EQ(a.kind, WinKind::EditPnt);
  // The model sits in the upper half and the position format in the lower: 8 * 65536 + 1 = 524289.
  // The capitals in PTX06 do not matter for this extension.
  EXPECT_EQ(a.model, (8 << 16) | 1);
  EXPECT_EQ(a.colSet, 1);
  EXPECT_EQ(a.online, 0);
  EXPECT_EQ(a.axis, -1);
  EXPECT_EQ(a.path, path);
  EXPECT_EQ(a.caption, path);
  EXPECT_EQ(host.history, std::vector<QString>{path});

  // A monitor recording and a press controller's second parameter extension.
  spy.calls.clear();
  EXPECT_EQ(OpenFileAuto(host, "/d/rec.bsmks"), 0);
  EXPECT_EQ(OpenFileAuto(host, "/d/p.$$prx12"), 0);
  ASSERT_EQ(spy.calls.size(), 2u);
  EXPECT_EQ(spy.calls[0].kind, WinKind::MonitSrvBuf);
  EXPECT_EQ(spy.calls[0].axis, -1);
  EXPECT_EQ(spy.calls[1].kind, WinKind::EditParaModbus);
  EXPECT_EQ(spy.calls[1].path, "/d/p.$$prx12");
  EXPECT_EQ(host.history.size(), 3u);
}

// Three kinds of failure are kept apart: a positive code is shown in a box, -1 from a reader is
// passed on silently, and a missing window gives its own message. The recording extension matches
// in lower case only, so BSMKS in capitals finds no rule. The boxes are not cleared in between, so
// their count runs on from step to step.
TEST_F(FileActionsTest, OpenFileAutoFailures) {
  // An extension no rule names: nothing at all.
  EXPECT_EQ(OpenFileAuto(host, "/d/rec.BSMKS"), -1);
  EXPECT_TRUE(spy.calls.empty());
  EXPECT_TRUE(boxes.empty());
  // A reader error goes to the alarm box; the file is not remembered.
  spy.Answer(WinKind::EditPnt, 0x10D);
  EXPECT_EQ(OpenFileAuto(host, "/d/t.ptx06"), 0x10D);
  EXPECT_EQ(boxes.size(), 1u);
  // A reader that reported the error itself: no second box.
  spy.Answer(WinKind::EditPnt, -1);
  EXPECT_EQ(OpenFileAuto(host, "/d/t.ptx06"), -1);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(host.history.empty());
  // A window that is not there yet: its one message.
  Openers().Clear();
  EXPECT_EQ(OpenFileAuto(host, "/d/t.ptx06"), -1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, WinNotAvailableText());
  EXPECT_TRUE(host.history.empty());
}

TEST_F(FileActionsTest, ParameterFileInMakerModeAsksTheKindFirst) {
  EnvSetting.ModeMaker = 1;
  // Code 2 plays the cancel button. The value 1 given with it must not be used: no editor may be
  // asked for.
  spy.Answer(WinKind::SelectPara, 2, 1);
  EXPECT_EQ(OpenFileAuto(host, "/d/p.pmx00"), -1);
  EXPECT_TRUE(spy.Of(WinKind::EditPara).empty());
  spy.Answer(WinKind::SelectPara, 0, 1);
  EXPECT_EQ(OpenFileAuto(host, "/d/p.pmx00"), 0);
  ASSERT_EQ(spy.Of(WinKind::EditPara).size(), 1u);
  // The kind chosen in the selection window, value 1, travels on to the editor as modePara.
  EXPECT_EQ(spy.Of(WinKind::EditPara)[0].modePara, 1);
  EXPECT_EQ(spy.Of(WinKind::EditPara)[0].caption, "/d/p.pmx00");
}

TEST_F(FileActionsTest, PressProgramFileByProgramChoice) {
  ASSERT_TRUE(dir.isValid());
  const QString path = PrgFile();
  // Cancel: no window, recent files unchanged.
  spy.Answer(WinKind::SlctNoPrgrm, 2);
  EXPECT_EQ(OpenFileAuto(host, path), -1);
  ASSERT_EQ(spy.Of(WinKind::SlctNoPrgrm).size(), 1u);
  EXPECT_EQ(spy.Of(WinKind::SlctNoPrgrm)[0].count, 64);
  // The choice is the single request so far, which proves that neither the table nor the editor
  // was asked for.
  EXPECT_EQ(spy.calls.size(), 1u);
  EXPECT_TRUE(host.history.empty());
  // All programs: the table; one program: its editor.
  spy.Answer(WinKind::SlctNoPrgrm, 0, -1);
  EXPECT_EQ(OpenFileAuto(host, path), 0);
  spy.Answer(WinKind::SlctNoPrgrm, 0, 5);
  EXPECT_EQ(OpenFileAuto(host, path), 0);
  ASSERT_EQ(spy.Of(WinKind::PrgrmTblSrvPrss).size(), 1u);
  EXPECT_EQ(spy.Of(WinKind::PrgrmTblSrvPrss)[0].caption, path);
  ASSERT_EQ(spy.Of(WinKind::ProgramSrvPrss).size(), 1u);
  EXPECT_EQ(spy.Of(WinKind::ProgramSrvPrss)[0].program, 5);
  // Both successful openings are remembered. The recording host does not merge equal paths, so the
  // same file counts twice.
  EXPECT_EQ(host.history.size(), 2u);
  // A file that cannot be read: its reader's code, and no choice.
  spy.calls.clear();
  EXPECT_EQ(OpenFileAuto(host, dir.filePath("missing.prg")), 267);
  // The file has to be read before the choice is offered, so a read error leaves no request at
  // all.
  EXPECT_TRUE(spy.calls.empty());
}

TEST_F(FileActionsTest, OpenActionPreparesTheDialogAndKeepsTheFolder) {
  host.chosen.clear();
  FileOpen1Execute(host);
  EXPECT_EQ(host.prepSave, 0);
  EXPECT_EQ(host.prepFolder, "/start/");
  EXPECT_EQ(host.prepExt, "0");
  EXPECT_EQ(host.prepIndex, -1);
  EXPECT_TRUE(host.prepName.isEmpty());
  EXPECT_EQ(host.prepFilter, FileOpenFilter());
  // A cancelled dialog must not write the folder, not even with its old value, which is why the
  // calls are counted.
  EXPECT_EQ(host.folderSets, 0);
  // The folder is kept whatever the result.
  host.chosen = "/other/x.unknown";
  FileOpen1Execute(host);
  // The folder is the path up to and including the last slash. It is stored even though no rule
  // names the extension and no window is asked for.
  EXPECT_EQ(host.folder, "/other/");
  EXPECT_TRUE(spy.calls.empty());
}

TEST_F(FileActionsTest, NewTablesCountTheirCaptionsInAByte) {
  spy.Answer(WinKind::SlctPosFrmt, 0, 8 << 16 | 1);
  // The caption uses the counter before it is raised, with at least two digits: 254 and 255, then
  // 255 + 1 wraps to 0 in the byte and gives NewFile00. After that the counter stands at 1.
  host.cntNewFile = 254;
  for (int i = 0; i < 3; ++i) FileNew1Execute(host);
  const auto eds = spy.Of(WinKind::EditPnt);
  ASSERT_EQ(eds.size(), 3u);
  EXPECT_EQ(eds[0].caption, "NewFile254");
  EXPECT_EQ(eds[1].caption, "NewFile255");
  EXPECT_EQ(eds[2].caption, "NewFile00");
  EXPECT_EQ(eds[2].model, 8 << 16 | 1);
  EXPECT_EQ(eds[2].axis, -1);
  EXPECT_EQ(eds[2].online, 0);
  EXPECT_EQ(host.cntNewFile, 1);
  // The chosen format is also written to the settings, model and format in one number.
  EXPECT_EQ(EnvSetting.FrmtPos, uint32_t(8 << 16 | 1));
}

TEST_F(FileActionsTest, NewTableByFamily) {
  host.cntNewFile = 4;
  // Small controller: the PIO pattern, then its editor.
  spy.Answer(WinKind::SlctPosFrmt, 0, 12 << 16 | 1);
  spy.Answer(WinKind::PIOSlct, 0, 3);
  FileNew1Execute(host);
  ASSERT_EQ(spy.Of(WinKind::PIOSlct).size(), 1u);
  // Only the model, 12, goes to the pattern choice, taken from the upper half of the format
  // answer.
  EXPECT_EQ(spy.Of(WinKind::PIOSlct)[0].model, 12);
  EXPECT_EQ(spy.Of(WinKind::PIOSlct)[0].value, -1);
  ASSERT_EQ(spy.Of(WinKind::EditPntDova).size(), 1u);
  // There is no real axis behind a new table, so the number is negative; here it fits -100 - 3,
  // with 3 the pattern just chosen.
  EXPECT_EQ(spy.Of(WinKind::EditPntDova)[0].axis, -103);
  EXPECT_EQ(spy.Of(WinKind::EditPntDova)[0].caption, "NewFile04");
  // Pattern choice cancelled, the simple screen's family, the format
  // choice cancelled: nothing opens and the counter stays.
  spy.Answer(WinKind::PIOSlct, 2);
  // The format answer from above is still in force, so this run gets as far as the pattern choice
  // and stops there.
  FileNew1Execute(host);
  spy.Answer(WinKind::SlctPosFrmt, 0, 53 << 16 | 1);
  FileNew1Execute(host);
  // Three runs are cancelled or refused in this part, but only family 53 brings a box; a cancelled
  // choice is silent.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgText(1206));
  // The mask keeps the icon bits and leaves out the button bits, so the check holds whatever
  // buttons the box has.
  EXPECT_EQ(boxes[0].flags & 0x70u, unsigned(kMbIconWarning));
  spy.Answer(WinKind::SlctPosFrmt, 2);
  FileNew1Execute(host);
  EXPECT_EQ(spy.Of(WinKind::EditPntDova).size(), 1u);
  EXPECT_TRUE(spy.Of(WinKind::EditPnt).empty());
  EXPECT_TRUE(spy.Of(WinKind::EditPntQV).empty());
  // From 4 to 5: the one table that was opened raised the counter, the three runs without a window
  // did not.
  EXPECT_EQ(host.cntNewFile, 5);
}

// Loading into a controller and opening backups: which window, whether the
// transfer button is pressed, and the folder and history rules.
TEST_F(FileActionsTest, FolderAndHistoryRules) {
  // One run of an action on one file. If opened is false, a request for kind is itself an error;
  // folder and history say whether the action has to store the path's folder and remember the
  // file.
  struct Row {
    const char* what;
    void (*action)(IFileHost&);
    const char* path;
    int readRc;          // answer of the editor
    bool maker;          // maker mode with the kind choice cancelled
    WinKind kind;        // the window asked for (when opened)
    bool opened;
    int32_t model;       // -1: not checked
    int colSet;
    int presses;
    bool folder;
    bool history;
  };
  // The rules behind the rows: loading presses the transfer button once after a good opening,
  // while opening a backup neither presses it nor enters the history. A position file of unknown
  // model leaves the folder alone, but a parameter file of unknown model stores both folder and
  // history. After a read error loading stores nothing, whereas the position backup still stores
  // its folder.
  const Row rows[] = {
      {"position file in capitals", &FileLoadPntExecute, "/d/a.PTX06", 0, false, WinKind::EditPnt, true,
       8 << 16 | 1, 1, 1, true, true},
      {"position file of the simple screen", &FileLoadPntExecute, "/d/a.ptx52", 0, false, WinKind::EditPntQV, true,
       53 << 16 | 1, 1, 1, true, true},
      {"small-controller position file", &FileLoadPntExecute, "/d/a.ptx10", 0, false, WinKind::EditPntDova, true,
       12 << 16 | 1, 1, 1, true, true},
      {"position file of no model", &FileLoadPntExecute, "/d/a.xyz", 0, false, WinKind::EditPnt, false, -1, 0, 0,
       false, false},
      {"unreadable position file", &FileLoadPntExecute, "/d/a.ptx00", 0x10D, false, WinKind::EditPnt, true,
       0 << 16 | 0, 0, 0, false, false},
      {"parameter file of no model", &FileLoadParaExecute, "/d/a.xyz", 0, false, WinKind::EditPara, false, -1, 0, 0,
       true, true},
      {"second parameter extension", &FileLoadParaExecute, "/d/a.$$prx12", 0, false, WinKind::EditPara, false, -1, 0,
       0, true, true},
      {"old-protocol parameter file", &FileLoadParaExecute, "/d/a.PMX00", 0, false, WinKind::EditPara, true, -1, 0, 1,
       true, true},
      {"unreadable old-protocol parameter file", &FileLoadParaExecute, "/d/a.pmx00", 0x10D, false, WinKind::EditPara,
       true, -1, 0, 0, false, false},
      {"register-controller parameter file", &FileLoadParaExecute, "/d/a.prx06", 0, false, WinKind::EditParaModbus,
       true, -1, 0, 1, true, true},
      {"backup parameters in capitals", &FileBackupOpenParaExecute, "/d/a.BKX06", 0, false, WinKind::EditParaModbus,
       true, -1, 0, 0, true, false},
      {"old-protocol backup parameters", &FileBackupOpenParaExecute, "/d/a.bkx00", 0, false, WinKind::EditPara, true,
       -1, 0, 0, true, false},
      {"backup parameters, kind choice cancelled", &FileBackupOpenParaExecute, "/d/a.bkx06", 0, true,
       WinKind::EditParaModbus, false, -1, 0, 0, false, false},
      {"backup of unknown model: parameters", &FileBackupOpenParaExecute, "/d/a.unknown", 0, false,
       WinKind::EditParaModbus, true, -1, 0, 0, true, false},
      {"backup of unknown model: positions", &FileBackupOpenPntExecute, "/d/a.unknown", 0, false, WinKind::EditPnt,
       true, 54 << 16 | 1, 1, 0, true, false},
      {"servo-press backup has no positions", &FileBackupOpenPntExecute, "/d/a.bkx35", 0, false, WinKind::EditPnt,
       false, -1, 0, 0, false, false},
      {"unreadable backup positions", &FileBackupOpenPntExecute, "/d/a.bkx02", 0x10D, false, WinKind::EditPnt, true,
       3 << 16 | 0, 0, 0, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one fixture, so host, calls, answers, presses and boxes are all reset. A
    // leftover answer, such as the cancelled kind choice, would change the following rows.
    host = FakeHost();
    host.chosen = QString::fromLatin1(r.path);
    spy.calls.clear();
    spy.answers.clear();
    spy.presses = 0;
    boxes.clear();
    // Has to follow the clearing of the answers. It sets the editor's result, 0 or the read error
    // 0x10D.
    spy.Answer(r.kind, r.readRc);
    EnvSetting.ModeMaker = r.maker ? 1 : 0;
    if (r.maker) spy.Answer(WinKind::SelectPara, 2);
    r.action(host);
    const auto asked = spy.Of(r.kind);
    ASSERT_EQ(asked.size(), r.opened ? 1u : 0u);
    // No other kind of window may be asked for. In maker mode the kind choice is one extra
    // request, so the cancelled row gives 1 - 1 = 0 editors.
    EXPECT_EQ(spy.calls.size() - (r.maker ? 1 : 0), asked.size());
    if (r.opened) {
      EXPECT_EQ(asked[0].path, host.chosen);
      EXPECT_EQ(asked[0].axis, -1);
      EXPECT_EQ(asked[0].online, 0);
      // A model of -1 skips the check of colSet too, so the 0 in those rows says nothing.
      if (r.model >= 0) {
        EXPECT_EQ(asked[0].model, r.model);
        EXPECT_EQ(asked[0].colSet, r.colSet);
      }
    }
    EXPECT_EQ(spy.presses, r.presses);
    // Exactly one call is wanted, so storing the folder twice would fail as well.
    EXPECT_EQ(host.folderSets, r.folder ? 1 : 0);
    if (r.folder) {
      EXPECT_EQ(host.folder, "/d/");
    }
    EXPECT_EQ(host.history.size(), r.history ? 1u : 0u);
    // Only a positive read code brings a box. An unknown model or a cancelled choice ends without
    // a message.
    EXPECT_EQ(boxes.size(), r.readRc > 0 ? 1u : 0u);
  }
}

TEST_F(FileActionsTest, CancelledFileDialogsDoNothing) {
  host.chosen.clear();
  // The four actions run on the same host one after another, so the zero counts below hold for all
  // of them together.
  for (auto action : {&FileLoadPntExecute, &FileLoadParaExecute, &FileBackupOpenParaExecute,
                      &FileBackupOpenPntExecute}) {
    action(host);
    EXPECT_EQ(host.prepSave, 0);
    // Each dialog starts in the folder of the host, which is still the first one because no
    // cancelled action changed it.
    EXPECT_EQ(host.prepFolder, "/start/");
  }
  EXPECT_TRUE(spy.calls.empty());
  EXPECT_EQ(host.folderSets, 0);
  EXPECT_TRUE(host.history.empty());
}

}  // namespace
}  // namespace tavi::test
