// The link chains: cells and times, returns, grey ends, the search key and
// the filter.
#include <gtest/gtest.h>

#include "press/prg/PrgLink.h"

namespace tavi {
namespace {

// 0 -> 1 -> 2; 3 <-> 4; 5 -> 5; 6 -> 7 (mode 0); 8 -> 9 (undefined);
// 10 -> 64 (past the programs); 11 alone.
CPrgLinkTbl Sample() {
  SPrgLinkDat d[12];
  // Arguments run mode, link, wait. The wait counts tenths, so 15 shows as T1.5 and 123 as T12.3.
  const auto set = [&](int p, int mode, int link, int wait) { d[p] = {int16_t(mode), int16_t(link), uint16_t(wait)}; };
  set(0, 1, 1, 15);
  set(1, 2, 2, 0);
  set(2, 3, -1, 123);
  set(3, 1, 4, 1);
  set(4, 1, 3, 2);
  set(5, 1, 5, 0);
  set(6, 1, 7, 0);
  set(7, 0, -1, 0);
  set(8, 1, 9, 0);
  set(9, -1, -1, 0);
  set(10, 1, 64, 0);
  set(11, 1, -1, 0);
  CPrgLinkTbl t;
  t.Build(d, 12);
  return t;
}

std::vector<QString> Texts(const std::vector<SPrgLinkCell>& cells) {
  std::vector<QString> v;
  for (const SPrgLinkCell& c : cells) v.push_back(c.Text);
  return v;
}

TEST(PrgLink, Chains) {
  const CPrgLinkTbl t = Sample();
  struct Case {
    int start;
    std::vector<QString> texts;
    bool lastGrey;
  };
  // A chain that comes back to its start ends in an extra return cell: 3 goes to 4, whose link is
  // 3 again, so " R -> P03 " closes it. A link past the programs adds no cell; program 10 itself
  // turns grey instead.
  const Case cases[] = {
      {0, {" P00 (T1.5) ", " P01 (T0.0) ", " P02 (T12.3) "}, false},
      {1, {" P01 (T0.0) ", " P02 (T12.3) "}, false},
      {2, {" P02 (T12.3) "}, false},
      {3, {" P03 (T0.1) ", " P04 (T0.2) ", " R -> P03 "}, false},
      {4, {" P04 (T0.2) ", " P03 (T0.1) ", " R -> P04 "}, false},
      {5, {" P05 (T0.0) ", " R -> P05 "}, false},
      {6, {" P06 (T0.0) ", " P07 (T0.0) "}, true},
      {8, {" P08 (T0.0) ", " P09 (T0.0) "}, true},
      {10, {" P10 (T0.0) "}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const auto& ch = t.Chain(c.start);
    EXPECT_EQ(Texts(ch), c.texts);
    EXPECT_EQ(ch.back().Grey, c.lastGrey);
    // The first cell may be grey only when it is the whole chain, as for program 10.
    EXPECT_FALSE(ch.front().Grey && ch.size() > 1);
  }
}

TEST(PrgLink, RecordsAndWords) {
  SPrssPrg rec{};
  rec.ModePrss = 0;
  rec.NoPrgLink = 3;
  rec.TimeWait = 7;
  // Mode 0 discards the stored link 3 and wait 7, giving -1 and 0; mode 2 below keeps the link of
  // the same record.
  EXPECT_EQ(PrgLinkOfRec(rec).NoPrgLink, -1);
  EXPECT_EQ(PrgLinkOfRec(rec).TimeWait, 0);
  rec.ModePrss = 2;
  EXPECT_EQ(PrgLinkOfRec(rec).NoPrgLink, 3);
  // The first word holds the mode in its high half and the link in its low half; the wait is the
  // second word's low half, 0x000C = 12.
  const SPrgLinkDat w = PrgLinkOfWords(0x00050007u, 0x0258000Cu);
  EXPECT_EQ(w.ModePrss, 5);
  EXPECT_EQ(w.NoPrgLink, 7);
  EXPECT_EQ(w.TimeWait, 12);
  // A high half of 0xFFFF is mode -1, so link 7 is dropped.
  EXPECT_EQ(PrgLinkOfWords(0xFFFF0007u, 12).NoPrgLink, -1);
}

TEST(PrgLink, SearchAndFilter) {
  CPrgLinkTbl t = Sample();
  // Search takes a list index, not a program number: 0 is " -- " and n selects program n - 1.
  t.Search(0);
  for (int s = 0; s < 12; ++s) EXPECT_FALSE(t.Match(s)) << s;
  EXPECT_EQ(t.Rows(true).size(), 12u);  // no filter with " -- "
  EXPECT_FALSE(t.HasKey(" P00 (T1.5) "));

  t.Search(5);  // P04
  EXPECT_EQ(t.Key(5), "P04");
  EXPECT_TRUE(t.HasKey(" R -> P04 "));
  // top is a position among the returned rows, while FirstMatch gives a start number: here 0
  // against 3.
  int top = -1, cols = 0;
  const std::vector<SPrgLinkRow> rows = t.Rows(true, &top, &cols);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Start, 3);  // the filtered rows keep their start numbers
  EXPECT_EQ(rows[1].Start, 4);
  EXPECT_EQ(t.FirstMatch(), 3);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(t.RowOf(4, true), 1);
  EXPECT_EQ(t.RowOf(0, true), -1);
  EXPECT_EQ(t.RowOf(4, false), 4);

  // A program no other chain reaches: only its own row, the top row.
  t.Search(12);
  EXPECT_TRUE(t.Match(11));
  EXPECT_EQ(t.FirstMatch(), 11);
  int top2 = -1;
  // Unfiltered, every start keeps its row, so position and start number are both 11.
  t.Rows(false, &top2);
  EXPECT_EQ(top2, 11);
}

}  // namespace
}  // namespace tavi
