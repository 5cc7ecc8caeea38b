/*
 * Saves a test-run recording to disk and turns a saved one back into comparison curves. Saving
 * works on the caller's engine, with its two comparison channels emptied for the duration. Loading
 * reads the file into a temporary engine and chart model and copies the scaled samples into an
 * STestRunCmpr. Plotting then puts that data on the chart's series 5 and 6, shifted by the given
 * offsets.
 */
#include "tuning/testrun/TestRunRecord.h"

#include <QDir>
#include <QFileInfo>

#include "chart/ChartModel.h"
#include "record/SrvBufCore.h"

namespace tavi {

namespace {
// Channels and item codes are separate numberings: 5 is both a channel and an item, but item 7
// belongs on channel 6. SetChannelItem takes the item first.
constexpr int kChCmprVel = 5, kChCmprCur = 6;
constexpr int kItemVel = 5, kItemCur = 7;

// Only the last extension is replaced: run.v2.dat becomes run.v2.bsmks.
QString WithSuffix(const QString& path, const char* ext) {
  const QFileInfo fi(path);
  const QString name = fi.completeBaseName() + QString::fromLatin1(ext);
  if (fi.path() == QStringLiteral(".") && !path.startsWith(QStringLiteral("./"))) return name;
  return QDir(fi.path()).filePath(name);
}
}  // namespace

CCmprChannelsBlank::CCmprChannelsBlank(CSrvBufCore& core) : core_(core) {
  // If the first change fails the second is not tried; the destructor still puts both items back,
  // as the object is fully constructed either way.
  ok_ = core_.SetChannelItem(0, kChCmprVel) == 0 && core_.SetChannelItem(0, kChCmprCur) == 0;
}

CCmprChannelsBlank::~CCmprChannelsBlank() {
  core_.SetChannelItem(kItemVel, kChCmprVel);
  core_.SetChannelItem(kItemCur, kChCmprCur);
}

int SaveTestRunRecording(CSrvBufCore& core, const QString& path, bool binary, bool csv, uint32_t first) {
  const CCmprChannelsBlank blank(core);
  if (!blank.Ok()) return kTrErrSaveRecord;
  bool ok = true;
  // A failed binary save does not skip the CSV.
  if (binary && core.SaveBinary(WithSuffix(path, ".bsmks"), first) != 0) ok = false;
  if (csv && core.SaveCsv(WithSuffix(path, ".csv")) != 0) ok = false;
  return ok ? 0 : kTrErrSaveRecord;
}

namespace {
int LoadCmpr(const QString& file, STestRunCmpr* out);
}  // namespace

int LoadTestRunCmpr(const QString& file, STestRunCmpr* out) {
  try {
    return LoadCmpr(file, out);
  } catch (...) {
    // The engine refuses a file whose header it cannot read.
    return kTrErrOpenRecord;
  }
}

namespace {

int LoadCmpr(const QString& file, STestRunCmpr* out) {
  CSrvBufChartModel chart;
  CSrvBufCore core(nullptr, -1, file, chart);
  chart.Bind(&core);
  // Declared last so that it runs first on the way out: the model lets go of the engine before the
  // engine is destroyed.
  struct Unbind {
    CSrvBufChartModel& c;
    ~Unbind() { c.Bind(nullptr); }
  } unbind{chart};
  if (core.LoadBinary(file) != 0) return kTrErrOpenRecord;
  int chVel = -1, chCur = -1;
  for (int c = 0; c < kMonitChMax; ++c) {
    if (core.GetChannelItem(c) == kItemVel)
      chVel = c;
    else if (core.GetChannelItem(c) == kItemCur)
      chCur = c;
  }
  if (chVel < 0 && chCur < 0) return kTrCnfNoCmprData;
  // The current beside the current feedback of the test run: percent.
  core.SetUnitCurPct(1);
  STestRunCmpr c;
  c.Cycle = core.GetCycle();
  const int n = core.GetMaxRecords();
  auto take = [&](int ch, std::vector<double>* v) {
    v->resize(size_t(std::max(n, 0)));
    for (int j = 0; j < n; ++j)
      (*v)[size_t(j)] = core.ScaleSample(core.GetChannelItem(ch), core.Sample(ch, uint32_t(j)));
  };
  if ((c.HasVel = chVel >= 0)) take(chVel, &c.Vel);
  if ((c.HasCur = chCur >= 0)) take(chCur, &c.Cur);
  *out = std::move(c);
  return 0;
}

}  // namespace

void PlotTestRunCmpr(CChartModel& chart, const STestRunCmpr& c, double dx, double dy) {
  chart.ClearSeries(kChCmprVel);
  chart.ClearSeries(kChCmprCur);
  for (size_t i = 0; i < c.Vel.size(); ++i)
    chart.AddPoint(kChCmprVel, double(i) * c.Cycle + dx, c.Vel[i] + dy);
  for (size_t i = 0; i < c.Cur.size(); ++i)
    chart.AddPoint(kChCmprCur, double(i) * c.Cycle + dx, c.Cur[i] + dy);
}

// With room 50 and widthW 8 there are 6 columns, so three full-width characters stay and the dots
// follow.
QString CutCmprLabel(const QString& text, int textWidth, int room, int widthW) {
  if (textWidth <= room || widthW <= 0) return text;
  const int cols = std::max(room / widthW, 0);
  // Half-width columns: a full-width character takes two.
  int used = 0, i = 0;
  for (; i < text.size(); ++i) {
    const int w =
        text.at(i).unicode() < 0x80 || (text.at(i).unicode() >= 0xFF61 && text.at(i).unicode() <= 0xFF9F) ? 1
                                                                                                          : 2;
    if (used + w > cols) break;
    used += w;
  }
  return text.left(i) + QStringLiteral("...");
}

}  // namespace tavi
