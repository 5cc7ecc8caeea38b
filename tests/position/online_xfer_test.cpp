// Transfers of the position editor of a connected axis through the real
// window against the simulator: a register axis read, edited, written and
// read again in each position layout, with what went over the line; an
// old-protocol axis the same way; a file's table written to a chosen axis;
// an axis lost in the middle of a read and of a write; a controller that
// never gets ready to store its positions.
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "common/ErrCodes.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "sim/SimCommand.h"
#include "tests/position/PntSimRig.h"

namespace tavi {
namespace {

using sim::Bytes;

// One request frame as the controller received it, at the simulator's time.
struct SFrame {
  uint32_t ms;
  Bytes b;
  int Fc() const { return b.size() > 1 ? b[1] : -1; }
  int Start() const { return b.size() > 3 ? (b[2] << 8) | b[3] : -1; }
  int Count() const { return b.size() > 5 ? (b[4] << 8) | b[5] : -1; }
};

// The position and speed cells of every row.
std::vector<std::pair<QString, QString>> PosVelCells(TEditPntForm& f) {
  std::vector<std::pair<QString, QString>> v;
  for (int p = 0; p < f.Table().QntPnt; ++p) v.emplace_back(f.Table().Cell(kColPos, p), f.Table().Cell(kColVel, p));
  return v;
}

// A position record in the simulated controller's own layout.
void PutRecord(sim::CSimAxis& c, bool whole, int n, int32_t pos, int32_t vel, int32_t acc) {
  c.SetItemLong(12, 0, n, uint32_t(pos));
  c.SetItemLong(12, 1, n, 10);   // band 0.10 mm
  c.SetItemLong(12, 2, n, uint32_t(vel));
  if (whole) {
    c.SetItemLong(12, 5, n, uint32_t(acc) << 16 | uint32_t(acc));
  } else {
    c.SetItemLong(12, 3, n, uint32_t(acc));
  }
}

class PntOnlineXfer : public test::PntModbusRig {
 protected:
  void TraceFrames() {
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n < 4) return;
      std::lock_guard<std::mutex> g(m);
      frames.push_back({sim::SimNowMs(), Bytes(p, p + n - 2)});
    });
  }
  std::vector<SFrame> Frames(int fc, int from, int to) {
    std::lock_guard<std::mutex> g(m);
    std::vector<SFrame> out;
    for (const SFrame& f : frames)
      if (f.Fc() == fc && f.Start() >= from && f.Start() < to) out.push_back(f);
    return out;
  }
  void ClearFrames() {
    std::lock_guard<std::mutex> g(m);
    frames.clear();
  }
  // Registers of a region of axis 0: first and one past the last.
  static std::pair<int, int> Region(int region) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(0, region, &start, &len);
    return {start, start + len};
  }
  // Changes a row as the grid's entry would: the cells, then the mark.
  void Edit(int p, const char* pos, const char* vel) {
    CPntTable& t = form->Table();
    if (t.IsPntRowEmpty(p)) t.FillRowDefaults(p);
    t.SetCell(kColPos, p, QString::fromLatin1(pos));
    t.SetCell(kColVel, p, QString::fromLatin1(vel));
    t.SetChgPnt(p, true);
  }
  std::vector<std::pair<QString, QString>> Cells() { return PosVelCells(*form); }

  std::mutex m;
  std::vector<SFrame> frames;
};

struct SLayoutCase {
  const char* name;
  uint16_t format;
  bool itemList;
  std::vector<int> missing;
};

class PntOnlineLayouts : public PntOnlineXfer, public ::testing::WithParamInterface<SLayoutCase> {};

TEST_P(PntOnlineLayouts, ReadEditWriteAndReadAgain) {
  const SLayoutCase& c = GetParam();
  {
    sim::SAxisConfig cfg;
    cfg.Positions = 64;
    cfg.Region12Format = c.format;
    cfg.Region12ItemList = c.itemList;
    cfg.Region12Missing = c.missing;
    // Used-position words with a gap in their addresses and one left out.
    cfg.Region2GapAfter = 30;
    cfg.Region2Missing = {44};
    sim::CSimAxis& ctl = bus.AddAxis(cfg);
    const bool whole = c.format >= 0x0100;
    const std::set<int> used = {0, 1, 2, 5, 7, 8, 63};
    for (int n : used) PutRecord(ctl, whole, n, 100 * n + 1000, 5000 + 100 * n, 30);
    ctl.SetItemLong(2, 2, 0, (1u << 0) | (1u << 1) | (1u << 2) | (1u << 5) | (1u << 7) | (1u << 8));
    ctl.SetItemLong(2, 3, 0, 1u << 31);
    ctl.SetSaveBusyMs(500);
    test::InstallSimMap(0, ctl);
    StartLink();
    TraceFrames();

    Open();
    CPntTable& t = form->Table();
    ASSERT_EQ(t.QntPnt, 64);
    for (int n = 0; n < 64; ++n) {
      if (used.count(n)) {
        EXPECT_EQ(t.Cell(kColPos, n), QString::number(n + 10) + QStringLiteral(".00")) << n;
        EXPECT_EQ(t.Cell(kColVel, n), QString::number(50 + n, 'f', t.InptLmtCol[kColVel].Decimals)) << n;
      } else {
        EXPECT_TRUE(t.Cell(kColPos, n).isEmpty()) << n;
      }
    }
    EXPECT_FALSE(t.IsChgPnt);
    EXPECT_EQ(AxisBusyMask.load(), 0);

    // Two records a request, a group ended by an unused position.
    int32_t stride = 0;
    GetAreaStride(0, kAreaPnt, &stride);
    const auto [pnt0, pntEnd] = Region(kAreaPnt);
    std::vector<std::pair<int, int>> reads;
    for (const SFrame& f : Frames(0x03, pnt0, pntEnd)) reads.emplace_back((f.Start() - pnt0) / stride, f.Count() / stride);
    EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}, {5, 1}, {7, 2}, {63, 1}}));
    // The used-position words: joined where their registers follow each
    // other, PDE0 and PDE1 together and last.
    const auto [info0, infoEnd] = Region(kAreaCntlrInfo);
    const std::vector<SFrame> words = Frames(0x03, info0, infoEnd);
    ASSERT_EQ(words.size(), 3u);
    uint16_t pde0 = 0, pde2 = 0, pde7 = 0;
    GetMapItemAddr(0, 2, 2, 0, &pde0);
    GetMapItemAddr(0, 2, 26, 0, &pde2);
    GetMapItemAddr(0, 2, 31, 0, &pde7);
    EXPECT_EQ(words[0].Start(), pde2);
    EXPECT_EQ(words[0].Count(), 10);  // PDE2..PDE6
    EXPECT_EQ(words[1].Start(), pde7);
    EXPECT_EQ(words[1].Count(), 32);  // PDE7..PD23 without PD20
    EXPECT_EQ(words[2].Start(), pde0);
    EXPECT_EQ(words[2].Count(), 4);

    // Three rows changed and sent: each with the row after it.
    ClearFrames();
    Edit(1, "11.11", "22.00");
    Edit(5, "55.55", "33.00");
    Edit(20, "200.25", "44.00");
    EXPECT_TRUE(form->CanSaveCtl());
    form->tbSaveCtl->click();
    ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 20000));
    const std::vector<std::pair<QString, QString>> edited = Cells();  // as the check wrote them
    EXPECT_EQ(ask.Errs(), std::vector<int>{});
    EXPECT_TRUE(ask.AskedText(FormatMsg(MsgText(352), {0, 63})));
    EXPECT_FALSE(t.IsChgPnt);
    std::set<int> written;
    for (const SFrame& f : Frames(0x10, pnt0, pntEnd))
      for (int r = (f.Start() - pnt0) / stride; r <= (f.Start() + f.Count() - 1 - pnt0) / stride; ++r) written.insert(r);
    EXPECT_EQ(written, (std::set<int>{1, 2, 5, 6, 20, 21}));
    if (whole) {
      const std::vector<SFrame> w = Frames(0x10, pnt0, pntEnd);
      ASSERT_EQ(w.size(), 3u);
      for (const SFrame& f : w) EXPECT_EQ(f.Count(), 2 * stride);
    }
    // The save coil, then the controller's status asked until it is ready
    // again, half a second later.
    uint16_t coil = 0;
    ItemCoilNo(0, mi::DRGE.Area, mi::DRGE.Item, 9, &coil);
    const std::vector<SFrame> coils = Frames(0x05, coil, coil + 1);
    ASSERT_EQ(coils.size(), 1u);
    uint16_t dsse1 = 0;
    GetMapItemAddr(0, mi::DSSE_1.Area, mi::DSSE_1.Item, 0, &dsse1);
    const std::vector<SFrame> stat = Frames(0x03, dsse1, dsse1 + 1);
    ASSERT_GE(stat.size(), 3u);
    EXPECT_GE(stat.back().ms - coils[0].ms, 500u);
    EXPECT_EQ(ctl.ItemLong(12, 0, 20), 20025u);
    EXPECT_EQ(ctl.ItemLong(2, 2, 0) & (1u << 20), 1u << 20) << "the controller counts row 20 as used";

    // Read again: the same table.
    form->tbRfrshClick();
    ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 20000));
    EXPECT_EQ(Cells(), edited);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PntOnlineLayouts,
                         ::testing::Values(SLayoutCase{"WholeRecords", 0x0100, false, {}},
                                           SLayoutCase{"ItemByItem", 0x0000, false, {}},
                                           SLayoutCase{"ItemListWithoutPLOW", 0x0100, true, {6}}),
                         [](const ::testing::TestParamInfo<SLayoutCase>& i) { return std::string(i.param.name); });



// ---- The axis lost, a controller never ready ------------------------------------------------------

class PntOnlineLoss : public PntOnlineXfer {
 protected:
  sim::CSimAxis& Axis64() {
    sim::SAxisConfig cfg;
    cfg.Positions = 64;
    sim::CSimAxis& c = bus.AddAxis(cfg);
    for (int n = 0; n < 10; ++n) PutRecord(c, true, n, 1000 * n + 1000, 5000, 30);
    c.SetItemLong(2, 2, 0, 0x3FFu);
    test::InstallSimMap(0, c);
    StartLink();
    return c;
  }
  void Fault(const char* text) {
    std::string why;
    ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, text, &why), 0) << why;
  }
  // After an abort: the transfer's look gone, the table as before.
  void ExpectAborted(const std::vector<std::pair<QString, QString>>& cells) {
    EXPECT_TRUE(XferIdle());
    EXPECT_FALSE(form->CGauge->isVisible());
    EXPECT_TRUE(form->StatusPanel[3]->text().isEmpty());
    EXPECT_EQ(AxisBusyMask.load(), 0);
    EXPECT_TRUE(form->tbSaveFile->isEnabled()) << "controls come back";
    EXPECT_TRUE(form->Grid()->isEnabled());
    EXPECT_EQ(Cells(), cells);
  }
};

// The link keeps its own reply time-out: a shorter one gives up on the
// polls and the reads before the fault whenever a busy machine holds the
// simulator back, and the axis is lost before the transfer it is to end.
TEST_F(PntOnlineLoss, AnAxisLostInTheMiddleOfAReadEndsIt) {
  Axis64();
  Open();
  const auto before = Cells();
  form->tbRfrshClick();
  ASSERT_TRUE(RunUntil([this] { return form->Steps().XferAt(EPntXfer::kModbusWaitPntMap); }, 5000));
  Fault("fault noreply station=1 fc=3 count=-1");  // the position reads are never answered
  ASSERT_TRUE(RunUntil([this] { return !IsAxisCnct(0); }, 10000));
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 200)) << "the next tick aborts";
  ExpectAborted(before);
  EXPECT_TRUE(ask.Errs().empty());
}

TEST_F(PntOnlineLoss, AnAxisLostInTheMiddleOfAWriteEndsIt) {
  Axis64();
  TraceFrames();
  Open();
  ASSERT_TRUE(IsAxisCnct(0));
  Edit(3, "33.33", "12.00");
  const auto before = Cells();
  form->tbSaveCtl->click();
  ASSERT_TRUE(form->Steps().XferAt(EPntXfer::kModbusWritePnt));
  EXPECT_NE(AxisBusyMask.load(), 0) << "the busy bit is held for the whole write";
  // Before the write's first tick: its records reach the controller and
  // are never answered.
  Fault("fault noreply station=1 fc=16 count=-1");
  ASSERT_TRUE(RunUntil([this] { return !IsAxisCnct(0); }, 10000));
  const auto [pnt0, pntEnd] = Region(kAreaPnt);
  EXPECT_FALSE(Frames(0x10, pnt0, pntEnd).empty()) << "the controller took in a record of the write";
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 200)) << "the next tick aborts";
  ExpectAborted(before);
  EXPECT_TRUE(form->Table().IsChgPnt) << "nothing was stored";
}

TEST_F(PntOnlineLoss, AStoreNeverReadyEndsWithAnErrorAndTheEditorStaysUsable) {
  sim::CSimAxis& c = Axis64();
  c.SetSaveBusyMs(-1);
  Open();
  form->Steps().SetStallLimitMs(3000);
  Edit(3, "33.33", "12.00");
  form->tbSaveCtl->click();
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 10000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{kErrRecvTimeout});
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(form->tbSaveCtl->isEnabled());
  EXPECT_TRUE(form->Table().IsChgPnt) << "the rows stay marked";
  EXPECT_FALSE(form->CGauge->isVisible());
  // And it still reads.
  c.SetSaveBusyMs(0);
  ask.Answer(kIdYes);  // lose the changes
  form->tbRfrshClick();
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 10000));
  EXPECT_EQ(form->Table().Cell(kColPos, 3), QStringLiteral("33.33")) << "the records were written before";
}

// ---- A file's table written to a chosen axis --------------------------------------------------------------

class PntFileToAxis : public PntOnlineXfer {
 protected:
  // A new table of 768 rows with 3 decimals, rows 0..69 filled.
  TEditPntForm* FileTable() {
    auto* f = new TEditPntForm(nullptr, 8 << 16 | 1, nullptr, nullptr);
    f->SetAsk(&ask);
    SPntEditEnv e;
    e.selectXferAxes = [this] {
      ++selects;
      return int32_t(1);
    };
    e.askPassword = [this](int code) {
      passwords.push_back(code);
      return true;
    };
    e.nowMs = [this] { return now.load(); };
    f->SetEnv(e);
    f->SetTimersDriven(true);
    CPntTable& t = f->Table();
    t.SetPosDecimals(3);
    for (int p = 0; p < 70; ++p) {
      if (p == 40) continue;  // an empty row
      t.FillRowDefaults(p);
      t.SetCell(kColPos, p, QString::asprintf("%d.125", p + 1));
      t.SetCell(kColVel, p, QStringLiteral("100.00"));
    }
    t.SetCell(kColPush, 0, QStringLiteral("40"));
    t.SetCell(kColBand, 0, QStringLiteral("1.000"));
    form = f;
    return f;
  }
  int selects = 0;
  std::vector<int> passwords;
};

TEST_F(PntFileToAxis, RowsUpToTheAxisPositionsAfterTheQuestions) {
  sim::SAxisConfig cfg;
  cfg.Positions = 64;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  PutRecord(ctl, true, 40, 4000, 5000, 30);  // the file's empty row clears it
  test::InstallSimMap(0, ctl);
  StartLink();
  TraceFrames();
  EnvSetting.PosPass = QStringLiteral("4321");  // changed: the write asks for it
  TEditPntForm* f = FileTable();
  f->show();
  ASSERT_TRUE(f->tbSaveCtl->isVisible());
  ASSERT_TRUE(f->tbSaveCtl->isEnabled());
  f->tbSaveCtl->click();
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(passwords, std::vector<int>{4321});
  ASSERT_GE(ask.asked.size(), 2u);
  EXPECT_EQ(ask.asked[0].text, MsgText(1225)) << "3 decimals into 2";
  EXPECT_EQ(ask.asked[1].text, FormatMsg(MsgText(1098), {0, 63, 64}));
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 20000));
  EXPECT_TRUE(ask.Errs().empty());
  const auto [pnt0, pntEnd] = Region(kAreaPnt);
  int32_t stride = 0;
  GetAreaStride(0, kAreaPnt, &stride);
  std::set<int> written;
  for (const SFrame& fr : Frames(0x10, pnt0, pntEnd)) {
    const int first = (fr.Start() - pnt0) / stride;
    for (int r = 0; r < fr.Count() / stride; ++r) written.insert(first + r);
  }
  EXPECT_EQ(written.size(), 64u);
  EXPECT_EQ(*written.rbegin(), 63);
  EXPECT_EQ(ctl.ItemLong(12, 0, 7), 812u) << "8.125 cut to 8.12";
  EXPECT_EQ(ctl.ItemLong(12, 2, 40), 0u) << "row 40 of the file is empty";
  EXPECT_EQ(ctl.ItemLong(12, 2, 63), 10000u);
  EXPECT_EQ(ctl.ItemLong(12, 0, 63), 6412u);
}

TEST_F(PntFileToAxis, ASmallControllerGetsItsOwnRecords) {
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAC20;  // a small position controller
  cfg.Positions = 4;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  test::InstallSimMap(0, ctl);
  StartLink();
  EnvSetting.PosPass = QStringLiteral("0000");
  TEditPntForm* f = FileTable();
  f->show();
  f->tbSaveCtl->click();
  EXPECT_TRUE(passwords.empty()) << "no password set on the controller";
  EXPECT_EQ(ask.asked[1].text, FormatMsg(MsgText(1098), {0, 3, 4}));
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 20000));
  EXPECT_TRUE(ask.Errs().empty());
  // Push: position moved on by the push width, the width as a magnitude,
  // control bit 14 on.
  EXPECT_EQ(ctl.ItemLong(12, 0, 0), 212u);  // 1.12 + 1.00
  EXPECT_EQ(ctl.ItemLong(12, 1, 0), 100u);
  EXPECT_EQ((ctl.ItemLong(12, 7, 0) >> 16) & (1u << 14), 1u << 14);
  EXPECT_EQ((ctl.ItemLong(12, 7, 1) >> 16) & (1u << 14), 1u << 14);
  EXPECT_EQ(ctl.ItemLong(12, 0, 1), 212u);
}

// ---- An old-protocol axis ------------------------------------------------------------------------

class PntAsciiXfer : public test::PntAsciiRig {
 protected:
  void TraceFrames() {
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n != 16) return;
      std::lock_guard<std::mutex> g(m);
      frames.emplace_back(reinterpret_cast<const char*>(p) + 1, 14);
    });
  }
  // Request frames of a command (e.g. "R4" with its first data characters).
  int Count(const std::string& prefix) {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (const std::string& f : frames)
      if (f.compare(1, prefix.size(), prefix) == 0) ++n;
    return n;
  }
  std::vector<std::pair<QString, QString>> Cells() { return PosVelCells(*form); }
  std::mutex m;
  std::vector<std::string> frames;
};

TEST_F(PntAsciiXfer, ReadEditWriteAndReadAgain) {
  // Position 0 away from the soft limit, so that the table may be sent.
  Controller(3).SetPntWord(0, 0, 800);
  TraceFrames();
  Open();
  CPntTable& t = form->Table();
  ASSERT_EQ(t.QntPnt, 64);
  EXPECT_EQ(t.Cell(kColPos, 0), QStringLiteral("10.00"));
  for (int n = 1; n < 8; ++n) EXPECT_EQ(t.Cell(kColPos, n), QString::asprintf("%d.00", 25 * n)) << n;
  EXPECT_TRUE(t.Cell(kColPos, 8).isEmpty());
  EXPECT_EQ(Count("R400007413"), 1) << "the used-position words were asked for";
  EXPECT_EQ(Count("Q10108"), 0) << "unused positions are not read";

  for (int p : {1, 5, 20}) {
    if (t.IsPntRowEmpty(p)) t.FillRowDefaults(p);
    t.SetCell(kColPos, p, QString::asprintf("%d.50", p));
    t.SetChgPnt(p, true);
  }
  const auto edited = Cells();
  form->tbSaveCtl->click();
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 20000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{});
  EXPECT_FALSE(t.IsChgPnt);
  EXPECT_EQ(Count("V50101"), 1);
  EXPECT_EQ(Count("V50114"), 1) << "row 20 stored";
  EXPECT_EQ(Count("V50102"), 0) << "an unchanged row is not written";
  EXPECT_EQ(line.Axis(1)->PntWord(20, 0), 20 * 80 + 40);

  form->tbRfrshClick();
  ASSERT_TRUE(RunUntil([this] { return XferIdle(); }, 20000));
  EXPECT_EQ(Cells(), edited);
}

TEST_F(PntAsciiXfer, ModelZeroReadsEveryPosition) {
  Controller(0);
  TraceFrames();
  Open();
  EXPECT_EQ(form->Table().QntPnt, 16);
  EXPECT_EQ(Count("R400007413"), 0);
  EXPECT_EQ(Count("Q1010F"), 1) << "the last position too";
  EXPECT_EQ(GetPntUsedMap(0, 0), 0xFF) << "rebuilt from the speeds read";
}

TEST_F(PntAsciiXfer, ModelOneReadsEveryPositionToo) {
  Controller(1);
  TraceFrames();
  Open();
  EXPECT_EQ(form->Table().QntPnt, 16);
  EXPECT_EQ(Count("R400007413"), 0);
  EXPECT_EQ(Count("Q1010F"), 1);
}
}  // namespace
}  // namespace tavi
