/*
 * Checks the header lines, the line cutter, the hexadecimal readers, the file dialog filters and
 * the extension test that the data files share. The functions get literal input and their results
 * are compared as strings, codes or numbers; no file on disk is involved. The filter tests reuse
 * one string over several calls, which relies on each call writing it anew.
 */
#include <QBuffer>

#include "DataFilesFixture.h"
#include "common/TextUtil.h"
#include "data/files/DataFileHdr.h"

namespace tavi {
namespace {

TEST(DataFileHdr, HeaderLines) {
  EXPECT_EQ(MakeHeaderFileDat(2, 0x1A2B, test::FixtureTime()),
            QStringLiteral(";DATE=2017/02/03\r\n;TIME=09:05:07\r\n;CTL=00001A2B\r\n;AXIS=02\r\n;PC=0C000000\r\n"));
  // Axis -1, offline, is printed as a full 32-bit value, hence eight digits where a real axis has
  // two.
  const QString offline = MakeHeaderFileDat(-1, 0, test::FixtureTime());
  EXPECT_TRUE(offline.contains(QStringLiteral(";CTL=00000000\r\n;AXIS=FFFFFFFF\r\n")));

  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  EXPECT_EQ(WrtHeaderFileDat(3, 0xAA000105, buf), 0);
  // WrtHeaderFileDat is given no time, so the date and time cannot be foretold and only the two
  // ends of the text are compared.
  const QString text = QString::fromLatin1(buf.data());
  EXPECT_TRUE(text.startsWith(QStringLiteral(";DATE=")));
  EXPECT_TRUE(text.endsWith(QStringLiteral(";CTL=AA000105\r\n;AXIS=03\r\n;PC=0C000000\r\n")));
  QBuffer closed;
  // This buffer was never opened, so the write fails and the failure is passed on as -1.
  EXPECT_EQ(WrtHeaderFileDat(3, 0, closed), -1);
}

TEST(DataFileHdr, LineCutting) {
  // Collects lines while NextDatLine returns 1 and hands back the code that stopped it: 0 at the
  // end of the text, -1 for a line that is too long. pos carries the place in the text from call
  // to call.
  auto lines = [](const QString& body, QStringList* out) {
    const QString text = body + QChar(kTextEnd);
    qsizetype pos = 0;
    QString line;
    int r;
    while ((r = NextDatLine(text, &pos, &line)) == 1) out->append(line);
    return r;
  };
  QStringList got;
  EXPECT_EQ(lines(QStringLiteral("a\r\nb\nc"), &got), 0);
  EXPECT_EQ(got, QStringList({"a", "b", "c"}));
  got.clear();
  // The limit counts the line end: 255 characters with LF and 254 with CR LF both make 256 and
  // pass, while 256 with LF make 257 and are refused.
  EXPECT_EQ(lines(QString(255, u'x') + QStringLiteral("\nnext"), &got), 0);
  EXPECT_EQ(got.size(), 2);
  got.clear();
  EXPECT_EQ(lines(QString(254, u'x') + QStringLiteral("\r\nnext"), &got), 0);
  got.clear();
  EXPECT_EQ(lines(QString(256, u'x') + QStringLiteral("\n"), &got), -1);
  got.clear();
  EXPECT_EQ(lines(QStringLiteral("a\nb") + QChar(kTextEnd) + QStringLiteral("\nc"), &got), 0);
  EXPECT_EQ(got, QStringList({"a", "b"}));  // 0x1A ends the text

  int32_t v = 0;
  EXPECT_EQ(HexRest(QStringLiteral(";K=ff"), 3, &v), 0);
  EXPECT_EQ(v, 255);
  // A key with nothing after it reads as 0 without an error, unlike the trailing blank below.
  EXPECT_EQ(HexRest(QStringLiteral(";K="), 3, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(HexRest(QStringLiteral(";K=1 "), 3, &v), -1);
  // Four digits are asked for and two are there, so the call fails instead of giving 0x12.
  EXPECT_EQ(HexAt(QStringLiteral("12"), 0, 4, &v), -1);
}

// The number in the extension cannot be worked out from the model number by a fixed step: CT08
// goes with ptx06, but CT03 with bkx02.
TEST(DataFileHdr, PerModelFilters) {
  QString f;
  int index = 0;
  MakeFilterPntFile(8, false, &f, &index);
  EXPECT_EQ(f, QStringLiteral("CT08用ﾎﾟｼﾞｼｮﾝﾃﾞｰﾀ(*.ptx06)|*.ptx06|"));
  EXPECT_EQ(index, 1);
  MakeFilterParaFile(14, false, &f, &index);
  EXPECT_EQ(f, QStringLiteral("CT14用ﾊﾟﾗﾒｰﾀ(*.prx12)|*.prx12|"));
  MakeFilterBkupFile(3, false, &f, &index);
  EXPECT_EQ(f, QStringLiteral("CT03用ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ(*.bkx02)|*.bkx02|"));
  MakeFilterPrgFile(&f, &index);
  EXPECT_EQ(f, QStringLiteral("ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ(*.prg)|*.prg|"));
  EXPECT_EQ(index, 1);
}

TEST(DataFileHdr, AllModelFilters) {
  QString f;
  int index = -7;
  MakeFilterPntFile(14, true, &f, &index);
  EXPECT_FALSE(f.contains(QStringLiteral("CT17")));
  EXPECT_FALSE(f.contains(QStringLiteral("CT37")));  // no positions
  EXPECT_TRUE(f.contains(QStringLiteral("*.ptx06|CT14用")));
  EXPECT_EQ(f.indexOf(QStringLiteral("CT14")), f.lastIndexOf(QStringLiteral("CT14")));
  // The index is the entry's place counted from 1, and the entries are not in order of model
  // number: 14 is the tenth and 9 the eleventh.
  EXPECT_EQ(index, 10);
  // No entry can have the place -7, so finding it again after the calls for 17 and 37 shows that a
  // model without an entry leaves the index untouched.
  index = -7;
  MakeFilterPntFile(17, true, &f, &index);
  EXPECT_EQ(index, -7);
  MakeFilterPntFile(37, true, &f, &index);
  EXPECT_EQ(index, -7);
  MakeFilterPntFile(9, true, &f, &index);
  EXPECT_EQ(index, 11);
  MakeFilterPntFile(53, true, &f, &index);
  // An entry has two bars, one after its text and one after its pattern, so half the bars is the
  // number of entries.
  EXPECT_EQ(f.count(u'|') / 2, index);  // the last entry

  MakeFilterParaFile(40, true, &f, &index);
  EXPECT_TRUE(f.contains(QStringLiteral("CT34用ﾊﾟﾗﾒｰﾀ(*.prx32,*.$$prx32)|*.prx32;*.$$prx32|")));
  EXPECT_TRUE(f.contains(QStringLiteral("CT40用ﾊﾟﾗﾒｰﾀ(*.prx38,*.$$prx38)|*.prx38;*.$$prx38|")));
  EXPECT_TRUE(f.contains(QStringLiteral("*.prx06|CT14用ﾊﾟﾗﾒｰﾀ(*.prx12,*.$$prx12)|*.prx12;*.$$prx12|")));
  MakeFilterBkupFile(0, true, &f, &index);
  EXPECT_EQ(f.count(u'|'), 2 * 53);
  EXPECT_EQ(index, 1);
}

TEST(DataFileHdr, AllKindFilters) {
  QString f;
  MakeFilterAllModel(1, &f);
  EXPECT_TRUE(f.startsWith(QStringLiteral("ﾎﾟｼﾞｼｮﾝﾃﾞｰﾀﾌｧｲﾙ(*.pt*)|*.ptx00;*.ptx00;*.ptx01;")));
  EXPECT_TRUE(f.endsWith(QStringLiteral(";*.ptx52|")));
  EXPECT_FALSE(f.contains(QStringLiteral(".ptx15")));
  MakeFilterAllModel(0, &f);
  EXPECT_TRUE(f.startsWith(QStringLiteral("すべての関連ﾌｧｲﾙ(*.pt*, *.pm*, *.pr*)|*.ptx00;")));
  EXPECT_TRUE(f.contains(QStringLiteral("*.prx15;")));
  EXPECT_TRUE(f.endsWith(QStringLiteral("*.prx52|")));
  MakeFilterAllModel(2, &f);
  EXPECT_FALSE(f.contains(QStringLiteral("*.prx15;")));
  // Semicolons stand between the patterns and not after the last, so 52 of them mean 53 patterns.
  EXPECT_EQ(f.count(u';'), 52);
  MakeFilterAllModel(3, &f);
  EXPECT_TRUE(f.startsWith(QStringLiteral("すべてのﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ|*.bkx00;")));
  EXPECT_TRUE(f.endsWith(QStringLiteral("*.bkx52|")));
  MakeFilterAllModel(7, &f);
  EXPECT_TRUE(f.isEmpty());
}

// Only the end of the file name counts, and its case matters: capitals, a further .bak or the mark
// in a folder name give false.
TEST(DataFileHdr, SecondParameterExtensions) {
  struct {
    const char* Name;
    bool Is;
  } cases[] = {{"a.$$prx12", true},  {"a.$$prx32", true},     {"C:/x/a.$$prx38", true}, {"a.$$PRX12", false},
               {"noext", false},     {"a.prx12", false},      {"d.$$prx38/file", false}, {"a.$$prx12.bak", false}};
  for (const auto& c : cases) EXPECT_EQ(IsExtParaPrss(QString::fromUtf8(c.Name)), c.Is) << c.Name;
}

}  // namespace
}  // namespace tavi
