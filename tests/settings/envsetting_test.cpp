/*
 * Checks how settings text is parsed, formatted, loaded and saved, mostly by putting text through
 * the reader and comparing fields, or by saving and comparing bytes. The fixture points the
 * settings code at two folders under a temporary directory and fills the global EnvSetting with
 * the defaults, so a test can change that global freely. Rules about single lines run on text
 * alone, while rules about locks, missing files and replacement go through real files. Folders,
 * display callbacks, the file code page and the failed-read mark live outside the fixture, so its
 * set-up and tear-down put them back for the next test.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "common/Cipher.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/FileHistory.h"
#include "common/Folders.h"
#include "platform/CodePage.h"
#include "tests/support/HostileFiles.h"

namespace tavi {
namespace {

// The file every installation writes from the defaults.
const char kDefaultFile[] =
    "Port:COM1\r\n"
    "Baud:230400\r\n"
    "Axis:15\r\n"
    "Disp:0\r\n"
    "Font:12\r\n"
    "Flg0:00000001\r\n"
    "Prt :00000001\r\n"
    "FrmtPos:00000000\r\n"
    "MntAxis:FFFFFFFF\r\n"
    "Print:00020505\r\n"
    "SysPass:FC8C486D1AAFCD1C\r\n"
    "PosPass:4839D88FE3D3CA28\r\n"
    "SetFileSav1:00000002\r\n"
    "ClrLogComm:2\r\n"
    "IndexTimeExtendJdgRcvCmplt:0\r\n"
    "IndexMthodAcqDatMonit:0\r\n";

// Gives a marker text for a file that cannot be opened, so a missing file is told apart from an
// empty one when a comparison fails.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return f.readAll();
}

// The QFile destructor closes and flushes the file on return, so the caller can read it at once. A
// failed ASSERT leaves this helper but not the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class EnvSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs on an unusable folder.
    ASSERT_TRUE(dir_.isValid());
    // Both folder names keep their trailing slash, because the tests append the file name
    // directly.
    setting_ = dir_.path() + "/setting/";
    program_ = dir_.path() + "/program/";
    QDir().mkpath(setting_);
    QDir().mkpath(program_);
    SetEnvLocation({setting_, program_, false});
    // Drops display callbacks before the defaults are set, since DefaultSettings calls them. A
    // test that ended early could have left callbacks that refer to its own dead local variables.
    SetEnvDispAccess({});
    ClearEnvSetting();
    DefaultSettings();
  }
  void TearDown() override {
    // Loading a CodePage line changes the code page of the whole process, and a failed start-up
    // read leaves a mark that blocks saving at exit. Both are undone here so that the order of
    // tests does not matter.
    SetFileCodePage("CP932");
    ConfirmSettings();
  }

  // Parses text over the defaults (the text gets the reader's end marker).
  int Parse(const QString& text, SEnvSetting* env, EnvNotices* notices = nullptr) {
    *env = EnvSetting;
    // env starts as a copy of EnvSetting as it stands now, so values a test puts there beforehand
    // show which fields the text left untouched.
    return ParseSettingsText(text + QChar(0x1A), env, notices);
  }

  QTemporaryDir dir_;
  QString setting_, program_;
};

// The comparison is on whole bytes, so the order of the lines, the CR LF endings, the zero padding
// and the blank in "Prt :" all count.
TEST_F(EnvSettingTest, DefaultFileIsWrittenByteForByte) {
  ASSERT_EQ(SaveSettings(nullptr), 0);
  EXPECT_EQ(ReadBytes(setting_ + "Tavi.env"), QByteArray(kDefaultFile));
}

TEST_F(EnvSettingTest, DefaultFileReadsBackToTheSameRecord) {
  ASSERT_EQ(SaveSettings(nullptr), 0);
  const SEnvSetting before = EnvSetting;
  ClearEnvSetting();
  DefaultSettings();
  // Port and Font are moved away from what the file holds (1 and 12), so a load that does nothing
  // cannot pass.
  EnvSetting.Port = 7;
  EnvSetting.Font = 8;
  EnvNotices notices;
  ASSERT_EQ(LoadSettings(&notices), 0);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(EnvSetting.Port, 1);
  // Baud holds an index into the rate table, not the rate: 230400 is index 5.
  EXPECT_EQ(EnvSetting.Baud, 5);
  EXPECT_EQ(int(EnvSetting.Axis), 15);
  EXPECT_EQ(EnvSetting.Font, 12);
  EXPECT_EQ(uint32_t(EnvSetting.Flg0), 1u);
  EXPECT_EQ(int(EnvSetting.Prt), 1);
  // The eight F digits fill all 32 bits, which a signed field shows as -1.
  EXPECT_EQ(EnvSetting.MntAxis, -1);
  // The hex text 00020505 has its highest byte first, while Print[0] is the lowest byte, giving 05
  // 05 02 00. The length is passed because the last byte is zero and would otherwise end the
  // literal.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(EnvSetting.Print), 4), QByteArray("\x05\x05\x02\x00", 4));
  EXPECT_EQ(EnvSetting.SysPass, before.SysPass);
  EXPECT_EQ(EnvSetting.PosPass, before.PosPass);
  EXPECT_EQ(EnvSetting.SetFileSav1, 2u);
  EXPECT_EQ(EnvSetting.ClrLogComm, 2);
  EXPECT_EQ(EnvSetting.IndexTimeExtendJdgRcvCmplt, 0);
  EXPECT_EQ(EnvSetting.IndexMthodAcqDatMonit, 0);
}

TEST_F(EnvSettingTest, ChangedValuesRoundTrip) {
  EnvSetting.Port = 12;
  EnvSetting.Baud = 6;
  EnvSetting.Axis = 3;
  // The ErrInfo filter bit has to be on for the ErrInfo lines to be written at all. Bit 25 has no
  // meaning to the program and is there to show that unknown bits survive a save and a load.
  EnvSetting.Flg0 = kFlg0ErrInfoFilter | kFlg0Maker | (2u << kFlg0TreeLabelShift) | (1u << 25);
  EnvSetting.Prt = 0;
  EnvSetting.FrmtPos = 0x00120001;
  EnvSetting.MntAxis = 0x7F;
  EnvSetting.Print[3] = 1;
  EnvSetting.SysPass = "1234";
  EnvSetting.PosPass = "9999";
  EnvSetting.ClrLogComm = 20;
  // Each entry gets its own value, so a swapped or shifted group would show up in the text and
  // after reading back.
  for (int i = 0; i < 12; ++i) EnvSetting.ErrInfo[i] = 0x100 + i;
  EnvSetting.IndexTimeExtendJdgRcvCmplt = 127;
  EnvSetting.IndexMthodAcqDatMonit = 2;
  // Kept aside because the global is cleared before the file is read back.
  const SEnvSetting saved = EnvSetting;
  ASSERT_EQ(SaveSettings(nullptr), 0);
  const QByteArray bytes = ReadBytes(setting_ + "Tavi.env");
  // The twelve entries go out as three lines of four groups, four hex digits each: entry 5 (0x105)
  // is the second group of ErrInfo2.
  EXPECT_TRUE(bytes.contains("ErrInfo1:0100010101020103\r\nErrInfo2:0104010501060107\r\n"
                             "ErrInfo3:0108010901"
                             "0A010B\r\nIndexTimeExtendJdgRcvCmplt:127\r\n"));

  // Back to the defaults first, so the values checked below can only have come from the file.
  ClearEnvSetting();
  DefaultSettings();
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(EnvSetting.Port, 12);
  EXPECT_EQ(EnvSetting.Baud, 6);
  EXPECT_EQ(int(EnvSetting.Axis), 3);
  EXPECT_EQ(uint32_t(EnvSetting.Flg0), uint32_t(saved.Flg0));  // meaningless bits come back too
  EXPECT_EQ(int(EnvSetting.Prt), 0);
  EXPECT_EQ(EnvSetting.FrmtPos, 0x00120001u);
  EXPECT_EQ(EnvSetting.MntAxis, 0x7F);
  EXPECT_EQ(EnvSetting.Print[3], 1);
  EXPECT_EQ(EnvSetting.SysPass, "1234");
  EXPECT_EQ(EnvSetting.PosPass, "9999");
  EXPECT_EQ(EnvSetting.ClrLogComm, 20);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(EnvSetting.ErrInfo[i], uint32_t(0x100 + i));
  EXPECT_EQ(EnvSetting.IndexTimeExtendJdgRcvCmplt, 127);
  // This field has no line of its own in the file; it is derived as the index plus one, so 127
  // gives 128.
  EXPECT_EQ(int(EnvSetting.TimeExtendJdgRcvCmplt), 128);
  EXPECT_EQ(EnvSetting.IndexMthodAcqDatMonit, 2);
  EXPECT_EQ(EnvSetting.MthodAcqDatMonit, 2);
}

TEST_F(EnvSettingTest, ErrInfoLinesOnlyWithTheirOptionBitButAlwaysRead) {
  EnvSetting.ErrInfo[0] = 0x41;
  ASSERT_EQ(SaveSettings(nullptr), 0);
  EXPECT_FALSE(ReadBytes(setting_ + "Tavi.env").contains("ErrInfo"));
  SEnvSetting env;
  // Line n starts at entry (n - 1) * 4, so the two groups of ErrInfo3 land in entries 8 and 9.
  // They are read although the option bit is off.
  ASSERT_EQ(Parse("ErrInfo3:00110022\r\n", &env), 0);
  EXPECT_EQ(env.ErrInfo[8], 0x11u);
  EXPECT_EQ(env.ErrInfo[9], 0x22u);
}

// One line of the reader's rules: the text, the result, what must hold.
struct ReadCase {
  const char* name;
  QString text;
  int result;
  // May be null when the result code is all that matters. It also runs for cases that fail, to
  // show what was taken before the bad line.
  std::function<void(const SEnvSetting&)> check;
};

TEST_F(EnvSettingTest, ReaderRules) {
  // Values the cases expect to stay put.
  EnvSetting.IndexTimeExtendJdgRcvCmplt = 5;
  // Kept one above the index, as a load would leave the pair, so that both can be seen to stay
  // when an index is refused.
  EnvSetting.TimeExtendJdgRcvCmplt = 6;
  EnvSetting.IndexMthodAcqDatMonit = 1;
  EnvSetting.MthodAcqDatMonit = 1;
  // 7 marks an entry the reader did not touch.
  for (int i = 0; i < 12; ++i) EnvSetting.ErrInfo[i] = 7;
  // "Font:9" is 6 characters and the 92 blanks make 98. The blanks after the number do not spoil
  // it, so only the length decides between this line and the next one.
  const QString line98 = "Font:9" + QString(92, u' ');  // 98 characters before CR LF
  const QString line99 = line98 + u' ';

  const ReadCase cases[] = {
      {"port COM12", "Port:COM12\r\n", 0, [](auto& e) { EXPECT_EQ(e.Port, 12); }},
      {"port skips three characters", "Port:X1234\r\n", 0, [](auto& e) { EXPECT_EQ(e.Port, 34); }},
      {"port too short", "Port:12\r\n", 0, [](auto& e) { EXPECT_EQ(e.Port, 0); }},
      {"port not a number", "Port:COMab\r\n", kErrFileRead, nullptr},
      {"baud in table", "Baud:460800\r\n", 0, [](auto& e) { EXPECT_EQ(e.Baud, 6); }},
      {"baud not in table", "Baud:14400\r\n", kErrFileRead, nullptr},
      {"axis above 15", "Axis:20\r\n", 0, [](auto& e) { EXPECT_EQ(int(e.Axis), 15); }},
      {"axis negative", "Axis:-1\r\n", 0, [](auto& e) { EXPECT_EQ(int(e.Axis), 15); }},
      {"axis with blanks", "Axis: 7 \r\n", 0, [](auto& e) { EXPECT_EQ(int(e.Axis), 7); }},
      {"axis with junk", "Axis:7x\r\n", kErrFileRead, nullptr},
      {"font unchecked", "Font:11\r\n", 0, [](auto& e) { EXPECT_EQ(e.Font, 11); }},
      {"flg0 one", "Flg0:1\r\n", 0, [](auto& e) { EXPECT_EQ(uint32_t(e.Flg0), 1u); }},
      {"flg0 timer bit", "Flg0:00080000\r\n", 0, [](auto& e) { EXPECT_EQ(e.AccrcyUpTimrPC, 1); }},
      {"flg0 bad hex", "Flg0:0000000G\r\n", kErrFileRead, nullptr},
      {"hex either case", "FrmtPos:00ab00cD\r\n", 0, [](auto& e) { EXPECT_EQ(e.FrmtPos, 0x00AB00CDu); }},
      {"print bytes", "Print:01030406\r\n", 0,
       [](auto& e) {
         // 01030406 is read as one hex number, so its last two digits, 06, become byte 0 and its
         // first two, 01, byte 3.
         EXPECT_EQ(e.Print[0], 6);
         EXPECT_EQ(e.Print[1], 4);
         EXPECT_EQ(e.Print[2], 3);
         EXPECT_EQ(e.Print[3], 1);
       }},
      {"extension too large", "IndexTimeExtendJdgRcvCmplt:200\r\n", 0,
       [](auto& e) {
         // An index of 200 is dropped without an error, and both the index and the value derived
         // from it keep what the set-up above gave them.
         EXPECT_EQ(e.IndexTimeExtendJdgRcvCmplt, 5);
         EXPECT_EQ(int(e.TimeExtendJdgRcvCmplt), 6);
       }},
      {"extension negative", "IndexTimeExtendJdgRcvCmplt:-1\r\n", 0,
       [](auto& e) { EXPECT_EQ(e.IndexTimeExtendJdgRcvCmplt, 5); }},
      {"extension largest", "IndexTimeExtendJdgRcvCmplt:127\r\n", 0,
       [](auto& e) {
         EXPECT_EQ(e.IndexTimeExtendJdgRcvCmplt, 127);
         EXPECT_EQ(int(e.TimeExtendJdgRcvCmplt), 128);
       }},
      {"acquisition out of range", "IndexMthodAcqDatMonit:5\r\n", 0,
       [](auto& e) {
         // Unlike the extension index, an out-of-range method does not keep the old value: the 1
         // from the set-up becomes 0.
         EXPECT_EQ(e.IndexMthodAcqDatMonit, 0);
         EXPECT_EQ(e.MthodAcqDatMonit, 0);
       }},
      {"acquisition 2", "IndexMthodAcqDatMonit:2\r\n", 0, [](auto& e) { EXPECT_EQ(e.MthodAcqDatMonit, 2); }},
      {"errinfo stops at a bad group", "ErrInfo1:0012ZZZZ0034\r\n", 0,
       [](auto& e) {
         // 0012 is taken, ZZZZ ends the line, and the valid 0034 behind it is never reached. The
         // result is still 0, where a bad Flg0 fails the read.
         EXPECT_EQ(e.ErrInfo[0], 0x12u);
         EXPECT_EQ(e.ErrInfo[1], 7u);
         EXPECT_EQ(e.ErrInfo[2], 7u);
       }},
      {"errinfo short group", "ErrInfo2:00AB1\r\n", 0,
       [](auto& e) {
         // Five digits split into 00AB and a leftover 1, which counts as a group of its own.
         // ErrInfo2 starts at entry 4, so entry 6 keeps its 7.
         EXPECT_EQ(e.ErrInfo[4], 0xABu);
         EXPECT_EQ(e.ErrInfo[5], 1u);
         EXPECT_EQ(e.ErrInfo[6], 7u);
       }},
      {"later duplicate wins", "Font:10\r\nFont:14\r\n", 0, [](auto& e) { EXPECT_EQ(e.Font, 14); }},
      {"unknown, skipped and empty lines", "Hello\r\n\r\nPortDS_I:xyz\r\nPathS_I:\r\nFont:8\r\n", 0,
       [](auto& e) { EXPECT_EQ(e.Font, 8); }},
      {"keys are case-sensitive prefixes", "font:10\r\nFontX:10\r\nPrt:0\r\nPrt :0\r\n", 0,
       [](auto& e) {
         // Neither "font:10" nor "FontX:10" matches the key "Font:", so the default 12 stays.
         EXPECT_EQ(e.Font, 12);
         EXPECT_EQ(int(e.Prt), 0);
       }},
      {"98 characters fit", line98 + "\r\n", 0, [](auto& e) { EXPECT_EQ(e.Font, 9); }},
      {"99 characters do not", "Font:10\r\n" + line99 + "\r\n", kErrFileRead,
       [](auto& e) { EXPECT_EQ(e.Font, 10); }},
      {"text after the last CR LF", "Font:10\r\nFont:11", kErrFileRead,
       [](auto& e) { EXPECT_EQ(e.Font, 10); }},
      {"LF alone does not end a line", "Font:10\n", kErrFileRead, nullptr},
      {"password edited by hand", "SysPass:0123456789ABCDEF\r\nFont:8\r\n", 0,
       [](auto& e) {
         // A stored password that cannot be read falls back to the default password and does not
         // stop the reading: the Font line after it still counts.
         EXPECT_EQ(e.SysPass, "0582");
         EXPECT_EQ(e.Font, 8);
       }},
      {"password lower case", "PosPass:4839d88fe3d3ca28\r\n", 0, [](auto& e) { EXPECT_EQ(e.PosPass, "0582"); }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SEnvSetting env;
    EXPECT_EQ(Parse(c.text, &env), c.result);
    // Checked even after an error, because a failing text keeps the lines before the bad one:
    // "Font:10" followed by an overlong line leaves Font at 10.
    if (c.check) c.check(env);
  }
}

TEST_F(EnvSettingTest, UnreadablePasswordAsksForItsMessageAndFallsBack) {
  SEnvSetting env;
  EnvNotices notices;
  // Neither password is the default one, so falling back to the default can be told from keeping
  // the old value.
  EnvSetting.SysPass = "1111";
  EnvSetting.PosPass = "2222";
  EXPECT_EQ(Parse("SysPass:0000000000000000\r\nPosPass:FC8C486D1AAFCD1C\r\n", &env, &notices), 0);
  // An unreadable password adds a message number to the notices while the parse itself still
  // returns 0.
  EXPECT_EQ(notices, (EnvNotices{1899, 1900}));  // the system key's value does not fit the other key
  EXPECT_EQ(env.SysPass, "0582");
  EXPECT_EQ(env.PosPass, "0582");
}

TEST_F(EnvSettingTest, DispGoesToTheDataStore) {
  // 9 is a value that neither the defaults nor the text sets, so an untouched variable is easy to
  // see.
  uint8_t cur = 9, setting = 9;
  // In order: read the value in force, set the value in force, set the stored setting.
  SetEnvDispAccess({[&] { return cur; }, [&](uint8_t v) { cur = v; }, [&](uint8_t v) { setting = v; }});
  DefaultSettings();
  EXPECT_EQ(cur, 0);
  EXPECT_EQ(setting, 9);  // the defaults set the value in force only
  SEnvSetting env;
  // 257 is 0x101, so its low byte is 1. Reading a file sets both values, where the defaults set
  // just one.
  ASSERT_EQ(Parse("Disp:257\r\n", &env), 0);  // low byte
  EXPECT_EQ(cur, 1);
  EXPECT_EQ(setting, 1);
  // The Disp line is written from the value passed in, which comes from the data store and not
  // from EnvSetting.
  EXPECT_TRUE(FormatSettingsText(EnvSetting, EnvDispPntCur(), nullptr).contains("Disp:1\r\n"));
  // The callbacks refer to local variables of this test and must be gone before it returns.
  SetEnvDispAccess({});
}

TEST_F(EnvSettingTest, FileErrorCodes) {
  const QString path = setting_ + "Tavi.env";
  SEnvSetting env = EnvSetting;
  EXPECT_EQ(LoadSettingsFile(path, &env, nullptr), kErrFileOpenRead);  // missing
  WriteBytes(path, "");
  EXPECT_EQ(LoadSettingsFile(path, &env, nullptr), kErrFileRead);  // empty
  WriteBytes(path, "Font:10\r\nFont:11");
  EXPECT_EQ(LoadSettingsFile(path, &env, nullptr), kErrFileRead);  // unterminated
  // The error does not roll back: the caller's record already holds the complete line before the
  // unterminated one.
  EXPECT_EQ(env.Font, 10);
  // The content is valid now, so the lock is the one thing that can make the next read fail.
  WriteBytes(path, "Font:10\r\n");
  {
    // Held by another writer: not read half-way.
    QFile holder(path);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // flock locks belong to the open file, not the process, so this lock also stands against a
    // second open in the same process. It ends when holder is closed at the end of the block.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    EXPECT_EQ(LoadSettingsFile(path, &env, nullptr), kErrFileOpenRead);
  }
  EXPECT_EQ(LoadSettingsFile(path, &env, nullptr), 0);
  // Saving does not create missing parent folders.
  EXPECT_EQ(SaveSettingsFile(dir_.path() + "/no/such/folder/Tavi.env", env, nullptr), kErrFileOpenWrite);
}

// The settings file and the history file: a FIFO in their place is not
// waited on, and a file far larger than they can be is not read.
TEST_F(EnvSettingTest, SettingsAndHistoryReadersRefuseAFifoAndAFileBeyondTheirCap) {
  struct Reader {
    const char* name;
    QByteArray good;  // a file the reader takes
    // The largest size in bytes the reader still accepts.
    qint64 cap;
    std::function<bool(const QString&)> reads;  // true when the file was taken
  } const readers[] = {
      {"settings", "Font:10\r\n", kEnvFileMax,
       [](const QString& p) {
         // Each call starts from a fresh copy with Font 12, so a 10 proves that this file's
         // content was taken.
         SEnvSetting env = EnvSetting;
         return LoadSettingsFile(p, &env, nullptr) == 0 && env.Font == 10;
       }},
      {"history", "/data/a.ptx06\r\n", kHisFileMax,
       [](const QString& p) { return CFileHistoryList(10, p).Entry(0) == QStringLiteral("/data/a.ptx06"); }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    const QString path = setting_ + QString::fromLatin1(r.name);
    EXPECT_EQ(test::ReadFifo(path, [&](const QString& p) { return r.reads(p) ? 1 : 0; }), 0);
    // Opening a leftover FIFO for writing would wait for a reader and hang the test.
    QFile::remove(path);
    // A file of exactly the cap is taken and one byte more is refused.
    for (qint64 size : {r.cap, r.cap + 1}) {
      WriteBytes(path, test::PadWithCommentLines(r.good, size));
      EXPECT_EQ(r.reads(path), size <= r.cap) << size;
    }
  }
}

TEST_F(EnvSettingTest, SavingReplacesTheFileWhole) {
  const QString path = setting_ + "Tavi.env";
  // Longer than the default file, so writing over it without cutting it off would leave a tail of
  // x.
  WriteBytes(path, QByteArray(4000, 'x'));
  ASSERT_EQ(SaveSettings(nullptr), 0);
  EXPECT_EQ(ReadBytes(path), QByteArray(kDefaultFile));
  // Hidden files are counted too, since a temporary file may have a name that starts with a dot.
  EXPECT_TRUE(QDir(setting_).entryList(QDir::Files | QDir::Hidden).size() == 1);  // no temporary left
}

TEST_F(EnvSettingTest, FailedReadIsNotOverwrittenUnlessConfirmed) {
  const QString path = setting_ + "Tavi.env";
  // Font is valid and stands before the bad Baud line, so the checks below show whether a
  // half-read file leaks into the settings.
  const QByteArray bad = "Font:10\r\nBaud:14400\r\nPort:COM4\r\n";
  WriteBytes(path, bad);
  EXPECT_EQ(StartUpSettings(nullptr), kErrFileRead);
  EXPECT_TRUE(SettingsReadFailed());
  // LoadSettingsFile keeps the lines before the error, but the start-up drops them all: Font is 12
  // again, not 10.
  EXPECT_EQ(EnvSetting.Baud, 5);   // the defaults again
  EXPECT_EQ(EnvSetting.Font, 12);
  // Returns 0 although nothing is written, so the result alone does not tell that the file was
  // saved.
  EXPECT_EQ(SaveSettingsAtExit(nullptr), 0);
  EXPECT_EQ(ReadBytes(path), bad);

  // Confirming clears the failed-read mark, after which the same call at exit replaces the bad
  // file with the settings in force.
  ConfirmSettings();
  EXPECT_FALSE(SettingsReadFailed());
  EXPECT_EQ(SaveSettingsAtExit(nullptr), 0);
  EXPECT_EQ(ReadBytes(path), QByteArray(kDefaultFile));
}

TEST_F(EnvSettingTest, MissingFileAtFirstStartCreatesNothingUnlessConfirmed) {
  EXPECT_EQ(StartUpSettings(nullptr), kErrFileOpenRead);
  EXPECT_TRUE(SettingsReadFailed());
  SaveSettingsAtExit(nullptr);
  EXPECT_FALSE(QFile::exists(setting_ + "Tavi.env"));

  WriteBytes(setting_ + "Tavi.env", kDefaultFile);
  // A good read clears the mark left by the failed start above, with no confirmation needed.
  EXPECT_EQ(StartUpSettings(nullptr), 0);
  EXPECT_FALSE(SettingsReadFailed());
}

TEST_F(EnvSettingTest, WhereTheFileIsReadAndWritten) {
  const SEnvLocation normal{setting_, program_, false};
  // Nothing in the settings folder: read from the program folder, written
  // to the settings folder.
  EXPECT_EQ(SettingsReadPath(normal), program_ + "Tavi.env");
  EXPECT_EQ(SettingsWritePath(normal), setting_ + "Tavi.env");
  WriteBytes(setting_ + "Tavi.env", kDefaultFile);
  EXPECT_EQ(SettingsReadPath(normal), setting_ + "Tavi.env");
  EXPECT_EQ(EnvFolder(normal), setting_);
  // Program folder asked for, or no settings folder.
  for (const SEnvLocation& loc : {SEnvLocation{setting_, program_, true}, SEnvLocation{"", program_, false}}) {
    // The settings folder holds a file at this point, so the first location shows that asking for
    // the program folder wins over an existing file.
    EXPECT_EQ(SettingsReadPath(loc), program_ + "Tavi.env");
    EXPECT_EQ(SettingsWritePath(loc), program_ + "Tavi.env");
    EXPECT_EQ(EnvFolder(loc), program_);
  }
  // A folder of that name is not a settings file.
  QFile::remove(setting_ + "Tavi.env");
  // The plain file has to be removed first, because a folder cannot be made under a name already
  // in use.
  QDir().mkpath(setting_ + "Tavi.env");
  EXPECT_EQ(SettingsReadPath(normal), program_ + "Tavi.env");
}

TEST_F(EnvSettingTest, SerialDevicePathBesideThePortNumber) {
  // Stands in for the mapping from port number to device, here COM3 to /dev/ttyS2. A PortDev
  // setting takes the place of its answer.
  auto comDevice = [](int n) { return QStringLiteral("/dev/ttyS%1").arg(n - 1); };
  EnvSetting.Port = 3;
  EXPECT_EQ(PortDevicePath(comDevice), "/dev/ttyS2");
  SEnvSetting env;
  ASSERT_EQ(Parse("PortDev:/dev/ttyUSB0\r\nPort:COM3\r\n", &env), 0);
  EXPECT_EQ(env.PortDev, "/dev/ttyUSB0");
  // PortDevicePath reads the global settings, so the parsed record has to be put in force before
  // it is asked again.
  EnvSetting = env;
  EXPECT_EQ(PortDevicePath(comDevice), "/dev/ttyUSB0");

  // Written after the lines every installation knows, the port line kept.
  const QString text = FormatSettingsText(EnvSetting, 0, nullptr);
  EXPECT_TRUE(text.startsWith("Port:COM3\r\n"));
  EXPECT_TRUE(text.endsWith("IndexMthodAcqDatMonit:0\r\nPortDev:/dev/ttyUSB0\r\n"));
  // A path too long for other installations' line buffer is not written.
  EnvSetting.PortDev = "/dev/serial/by-id/" + QString(90, u'a');
  // The path is 18 + 90 = 108 characters and "PortDev:" adds 8, well over the 98 characters that
  // fit on a line.
  EXPECT_FALSE(FormatSettingsText(EnvSetting, 0, nullptr).contains("PortDev:"));
  // The defaults clear it.
  DefaultSettings();
  EXPECT_TRUE(EnvSetting.PortDev.isEmpty());
}

TEST_F(EnvSettingTest, CodePageSettingIsCheckedAndPutInForce) {
  WriteBytes(setting_ + "Tavi.env", QByteArray(kDefaultFile) + "CodePage:UTF-8\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(EnvSetting.CodePage, "UTF-8");
  EXPECT_EQ(FileCodePage(), "UTF-8");
  EXPECT_TRUE(FormatSettingsText(EnvSetting, 0, nullptr).endsWith("CodePage:UTF-8\r\n"));

  // Unknown code pages and ones that change ASCII are not taken.
  for (const char* name : {"NO-SUCH-PAGE", "UTF-16"}) {
    DefaultSettings();
    WriteBytes(setting_ + "Tavi.env", QByteArray(kDefaultFile) + "CodePage:" + name + "\r\n");
    // An unusable code page is not a read error: the load returns 0, and CP932 ends up both in the
    // record and in force, although UTF-8 was in force just before.
    ASSERT_EQ(LoadSettings(nullptr), 0);
    EXPECT_EQ(EnvSetting.CodePage, "CP932") << name;
    EXPECT_EQ(FileCodePage(), "CP932") << name;
  }
}

TEST_F(EnvSettingTest, ShipAreaSaveOfferedByItsLine) {
  for (const auto& [line, on] : {std::pair{"EnbSaveShipArea:1", 1}, {"EnbSaveShipArea:0", 0}, {"EnbSaveShipArea:x", 0}}) {
    DefaultSettings();
    WriteBytes(setting_ + "Tavi.env", QByteArray(kDefaultFile) + line + "\r\n");
    ASSERT_EQ(LoadSettings(nullptr), 0) << line;
    // "x" counts as off without failing the read, unlike "Axis:7x", which is an error.
    EXPECT_EQ(EnvSetting.EnbSaveShipArea, on) << line;
    // Kept when the settings are written again.
    EXPECT_EQ(FormatSettingsText(EnvSetting, 0, nullptr).contains("EnbSaveShipArea:1\r\n"), on == 1) << line;
  }
  DefaultSettings();
  EXPECT_EQ(EnvSetting.EnbSaveShipArea, 0);
}

TEST_F(EnvSettingTest, PasswordKeysAndDefaultFromTheSettings) {
  // The key line may come after the password it applies to.
  EnvSetting.PassKeySys = "A1b2C3";
  EnvSetting.SysPass = "4321";
  EnvSetting.PassDefault = "1111";
  const QString text = FormatSettingsText(EnvSetting, 0, nullptr);
  EXPECT_TRUE(text.contains("\r\nPassDefault:1111\r\nPassKeySys:A1b2C3\r\n"));
  // A key that still has its default value gets no line.
  EXPECT_FALSE(text.contains("PassKeyPos:"));
  // Puts the default key back, so the password can be read only with the key that the text itself
  // brings.
  DefaultSettings();
  SEnvSetting env;
  // SysPass stands before PassKeySys in this text, so the reader cannot settle the password until
  // it has seen the key line.
  ASSERT_EQ(Parse(text, &env), 0);
  EXPECT_EQ(env.PassKeySys, "A1b2C3");
  EXPECT_EQ(env.SysPass, "4321");
  EXPECT_EQ(env.PassDefault, "1111");

  // Keys and default that cannot be used are left alone.
  ASSERT_EQ(Parse("PassKeyPos:\r\nPassKeySys:has blank\r\nPassDefault:12a4\r\n", &env), 0);
  EXPECT_EQ(env.PassKeyPos, kPassKeyPosDefault);
  EXPECT_EQ(env.PassKeySys, kPassKeySysDefault);
  EXPECT_EQ(env.PassDefault, "0582");
}

TEST_F(EnvSettingTest, AccessCodesFromTheSettings) {
  EXPECT_EQ(EnvSetting.AccessCode[kCodeInitAscii], "0739");
  EXPECT_EQ(EnvSetting.AccessCode[kCodeInitModbus], "0946");
  EXPECT_EQ(EnvSetting.AccessCode[kCodeMainteExt], "0317");
  SEnvSetting env;
  ASSERT_EQ(Parse("CodeInitAscii:1234\r\nCodeMainteExt:12a4\r\nCodeFanPairing:123\r\n", &env), 0);
  EXPECT_EQ(env.AccessCode[kCodeInitAscii], "1234");
  // A code has to be four digits: "12a4" has a letter and "123" is too short, so both codes keep
  // their defaults and the read still succeeds.
  EXPECT_EQ(env.AccessCode[kCodeMainteExt], "0317");
  EXPECT_EQ(env.AccessCode[kCodeFanPairing], "0946");
  // Codes that equal their defaults are not written, which leaves the changed one as the last
  // line.
  EXPECT_TRUE(FormatSettingsText(env, 0, nullptr).endsWith("\r\nCodeInitAscii:1234\r\n"));
}

TEST_F(EnvSettingTest, SharedFieldsBehaveAsPlainOnes) {
  EnvSetting.Flg0 = 0;
  EnvSetting.Flg0 |= kFlg0NoBreak;
  EnvSetting.Flg0 |= kFlg0TreeView;
  EnvSetting.Flg0 &= ~uint32_t(kFlg0TreeView);
  EXPECT_EQ(uint32_t(EnvSetting.Flg0), uint32_t(kFlg0NoBreak));
  // The copy must hold its own value: clearing the flags in the global afterwards may not change
  // it.
  const SEnvSetting copy = EnvSetting;
  EnvSetting.Flg0 = 0;
  EXPECT_EQ(uint32_t(copy.Flg0), uint32_t(kFlg0NoBreak));
  EXPECT_TRUE(EnvSetting.Axis == 15);
}

TEST(SettingFolder, CreatedUserOnlyUnderTheDataFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The environment belongs to the whole process, so both variables are saved here and put back at
  // the end.
  const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
  const QByteArray oldHome = qgetenv("HOME");
  const QString base = dir.path() + "/data";
  qputenv("XDG_DATA_HOME", base.toLocal8Bit());
  const QString folder = GetFolderSetting();
  EXPECT_EQ(folder, base + "/Morvek/Kestrum/");
  // Both levels are created by the call, and both must be closed to the group and to others, not
  // just the inner one.
  for (const QString& p : {base + "/Morvek", base + "/Morvek/Kestrum"}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.toLocal8Bit().constData(), &st), 0) << p.toStdString();
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p.toStdString();
  }
  EXPECT_EQ(GetFolderSetting(), folder);  // existing folders are taken as they are

  // No data folder at all.
  qputenv("XDG_DATA_HOME", "");
  qputenv("HOME", "");
  EXPECT_TRUE(GetFolderSpecial(0).isEmpty());
  EXPECT_TRUE(GetFolderSetting().isEmpty());
  EXPECT_TRUE(GetFolderSpecial(2).isEmpty());
  qputenv("XDG_DATA_HOME", oldXdg);
  qputenv("HOME", oldHome);
}

TEST(BaudTable, IndexOfARate) {
  EXPECT_EQ(BaudToIndex(9600), 0);
  EXPECT_EQ(BaudToIndex(460800), 6);
  // -1 marks a rate outside the table, which the settings reader turns into a read error for
  // "Baud:14400".
  EXPECT_EQ(BaudToIndex(14400), -1);
}

}  // namespace
}  // namespace tavi
