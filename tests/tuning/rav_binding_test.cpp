/*
 * Checks how the library's exported operations are bound to a table of function pointers. A
 * ToolLib loads the library from a given folder, FillRavEriZeviFnTbl turns its list of entry
 * addresses into the table, and operations are then called through that table. Loading and filling
 * are tested with local objects, the operations themselves through the table that Rav() returns.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>
#include <string>

#include "tests/tuning/RavFixture.h"

namespace tavi {
namespace {

TEST(RavBinding, LoadsEveryOperationOfTheBuiltLibrary) {
  // The set drops repeated names, so a size of 225 shows 225 different ones; index 224 is then the
  // last of them.
  std::set<std::string> names(std::begin(kRavEriZeviExportNames), std::end(kRavEriZeviExportNames));
  EXPECT_EQ(names.size(), 225u);
  EXPECT_STREQ(kRavEriZeviExportNames[224], "GetMaxLenStrTypeActuatorRavEriZevi");

  ToolLib lib(kRavEriZeviDesc);
  ASSERT_EQ(lib.Load(QStringLiteral(TAVI_RAV_DIR)), 0);
  EXPECT_EQ(lib.State(), ToolLibState::Usable);
  uint32_t version = 0;
  ASSERT_TRUE(lib.QueryVersion(&version));
  EXPECT_EQ(version, 0x01000000u);  // 1.0.0.0
  RavEriZeviFnTbl tbl;
  EXPECT_TRUE(FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &tbl));
  EXPECT_EQ(tbl.GetMaxLenStrTypeActuatorRavEriZevi(), 31);
}

TEST(RavBinding, FoundOnlyInTheProgramFolder) {
  // The library is loaded in this process already; a bare name would find
  // it again. A folder without it still gives no library.
  ASSERT_NE(Rav(), nullptr);
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  ToolLib lib(kRavEriZeviDesc);
  EXPECT_EQ(lib.Load(empty.path()), -1);
  EXPECT_EQ(lib.State(), ToolLibState::Missing);
}

TEST(RavBinding, TableKeepsSlotsFromTheFirstMissingOneEmpty) {
  // Any non-null address will do here, because the slots are only compared with null and never
  // called.
  std::vector<void*> entries(kRavEriZeviExportCount, reinterpret_cast<void*>(&FillRavEriZeviFnTbl));
  entries.back() = nullptr;
  RavEriZeviFnTbl tbl;
  EXPECT_FALSE(FillRavEriZeviFnTbl(entries.data(), int(entries.size()), &tbl));
  EXPECT_EQ(tbl.GetMaxLenStrTypeActuatorRavEriZevi, nullptr);
  EXPECT_NE(tbl.GetVerDllRavEriZevi, nullptr);
  // Fewer addresses than operations: the rest stay empty.
  EXPECT_FALSE(FillRavEriZeviFnTbl(entries.data(), 3, &tbl));
  // The call before had filled this slot, so a null now shows that a refill clears old pointers
  // too.
  EXPECT_EQ(tbl.GetVerDllRavEriZevi, nullptr);
}

TEST(RavBinding, OperationsNotOfferedSaySo) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  int count = 0;
// Operations listed under the first macro expand to nothing; those under the other two are called
// without arguments and counted, so an empty list cannot pass unnoticed.
#define NONE(name, ...)
#define CALL(name)                                                      \
  EXPECT_EQ(rav->name(), kRavStsNotSupported) << #name; \
  ++count;
  TAVI_RAV_OPS(NONE, CALL, CALL)
#undef NONE
#undef CALL
  EXPECT_GT(count, 0);
}

TEST(RavBinding, MessagesPerStatusAndLanguage) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  char16_t buf[270];
  for (int32_t code = 0; code < kRavStsCount; ++code) {
    for (int32_t lang : {kRavLangJapanese, kRavLangEnglish}) {
      ASSERT_EQ(rav->GetMsgErrRavEriZevi(code, lang, buf, 270), 0) << code;
      EXPECT_GT(std::u16string(buf).size(), 5u) << code;
    }
  }
  ASSERT_EQ(rav->GetMsgErrRavEriZevi(0, kRavLangEnglish, buf, 270), 0);
  EXPECT_NE(std::u16string(buf).find(u"stand-in"), std::u16string::npos);
  ASSERT_EQ(rav->GetMsgErrRavEriZevi(kRavStsNotSupported, kRavLangEnglish, buf, 270), 0);
  EXPECT_NE(std::u16string(buf).find(u"not supported"), std::u16string::npos);

  // Unknown code, null or short buffer: a status, nothing written.
  struct {
    int32_t code;
    bool nullBuf;
    int32_t len;
    int32_t status;
  } const cases[] = {
      {kRavStsCount, false, 270, kRavStsBadValue},
      {-1, false, 270, kRavStsBadValue},
      {0, true, 270, kRavStsNullPointer},
      {0, false, 0, kRavStsShortBuffer},
      {0, false, 10, kRavStsShortBuffer},
  };
  for (const auto& c : cases) {
    // The buffer is compared over its full length, so even a lone terminator written at its start
    // would show.
    std::u16string canary(270, u'#');
    EXPECT_EQ(rav->GetMsgErrRavEriZevi(c.code, kRavLangEnglish, c.nullBuf ? nullptr : canary.data(), c.len),
              c.status)
        << c.code << " " << c.len;
    EXPECT_EQ(canary, std::u16string(270, u'#'));
  }
}

}  // namespace
}  // namespace tavi
