#pragma once
// Test-run recordings: saved without the comparison channels, opened again
// as comparison curves, and the comparison file's label.
#include <QString>
#include <cstdint>
#include <vector>

namespace tavi {

class CSrvBufCore;
class CChartModel;

enum : int {
  kTrCnfNoCmprData = 21,  // confirmation: the record holds no comparison item
  kTrErrOpenRecord = 84,
  kTrErrSaveRecord = 85,
};

// Channels 5 and 6 carry the comparison curves' items (5 and 7). While a
// blank lives they hold item 0, so that nothing saved contains them; on
// every way out items 5 and 7 go back.
class CCmprChannelsBlank {
 public:
  explicit CCmprChannelsBlank(CSrvBufCore& core);
  ~CCmprChannelsBlank();
  CCmprChannelsBlank(const CCmprChannelsBlank&) = delete;
  CCmprChannelsBlank& operator=(const CCmprChannelsBlank&) = delete;
  bool Ok() const { return ok_; }

 private:
  CSrvBufCore& core_;
  bool ok_;
};

// Saves the recording from record `first` as name.bsmks and/or the whole
// of it as name.csv (the extension of path is replaced), without the
// comparison channels: 0, or tool error 85 when a file or a channel change
// failed (a file already written stays).
int SaveTestRunRecording(CSrvBufCore& core, const QString& path, bool binary, bool csv, uint32_t first);

// Comparison data read from a saved record.
struct STestRunCmpr {
  std::vector<double> Vel, Cur;  // velocity response and current feedback, by record
  int Cycle = 0;                 // ms per record
  bool HasVel = false, HasCur = false;
};
// Reads a record through a temporary offline engine: 0; 84 when it cannot
// be read; 21 when it holds neither a velocity-response (5) nor a
// current-feedback (7) channel (channels 0..7 searched, a later match
// replacing an earlier one). The current is in percent of the rated
// current.
int LoadTestRunCmpr(const QString& file, STestRunCmpr* out);

// Series 5 (velocity) and 6 (current) of the chart from the data, x =
// record x cycle + dx, y + dy.
void PlotTestRunCmpr(CChartModel& chart, const STestRunCmpr& c, double dx, double dy);

// The label text cut to the room: when wider than room, the characters that
// fit in room / widthW half-width columns and "..." after them.
QString CutCmprLabel(const QString& text, int textWidth, int room, int widthW);

}  // namespace tavi
