#pragma once
// Widget-free rules of the frequency tool window and its data-source
// dialog: the value edits' field formats and cell conversions, the key
// filters of the value edits and of the peak combo, the peak commit, the
// page-change and tab-colour rules, the full-scale arithmetic, the axis
// list and the dialog's initial source.
#include <QChar>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "common/FrmtVal.h"
#include "common/GridCell.h"

namespace tavi {

// The value edits use the shared field format (common/FrmtVal.h): values
// travel as integers scaled by 10^QntDecimal; the tool's are all decimal.

// The twenty value edits, by index (the edit's tag).
enum FranaEdt : int {
  kEdtStartTime = 0,
  kEdtQntDatCut,
  kEdtTrgtTime,
  kEdtFrqRsl,
  kEdtMaxXSmpl,
  kEdtMinXSmpl,
  kEdtMaxYSmpl,
  kEdtMinYSmpl,
  kEdtMaxXTrgt,
  kEdtMinXTrgt,
  kEdtMaxYTrgt,
  kEdtMinYTrgt,
  kEdtOfstTrgt,
  kEdtMaxXRslt,
  kEdtMinXRslt,
  kEdtMaxYRslt,
  kEdtMinYRslt,
  kEdtMaxValRslt,
  kEdtFrqRslRslt,
  kEdtTimeWait,
  kQntEdtVal
};

// The formats as built (decimals of times and sample values change with
// the data, see CFranaModel::SetupEdits).
extern const SFrmtVal kFrmtValFrana[kQntEdtVal];

// Longest text an edit takes: digits + decimals, + 1 for a sign when the
// minimum is negative, + 1 for the point.
int MaxLenFrmt(const SFrmtVal& f);

// What a key typed into a value edit or the peak combo does.
enum class FranaKey {
  Accept,  // the key goes into the text
  Refuse,  // the key is dropped
  Commit,  // Tab or Enter: commit, select the whole text, drop the key
  Ignore,  // Esc: dropped, nothing else
};
// The value edits' filter; selStart/selLen: the selection (caret =
// selStart when nothing is selected).
FranaKey ChkKeyFrana(const SFrmtVal& f, QChar key, const QString& text, int selStart, int selLen);
// The peak combo's filter: two integer digits and five decimals at most.
FranaKey ChkKeyPeak(QChar key, const QString& text, int selStart, int selLen);

// A typed peak: 0 with *hz set, or the message to show: 71 (not a
// number) or 77 (outside 0.5..30 Hz).
int ChkPeakText(const QString& text, double* hz);

// Page change of the tool window (0 sampling, 1 result): refused while a
// sampling run or a parameter write is active, when leaving the sampling
// page before a transform, and when leaving the result page without
// measured data.
bool CanLeavePageFrana(int page, bool fftDone, bool online, bool sampling, bool writingPara);
// Caption colour of a page tab: blue when active, else black when its
// page has something to show (sampling: measured data; result: a
// spectrum), else grey.
QRgb TabColorFrana(int tab, bool active, bool online, bool fftDone);

// Half range of a full-scale Y axis: max(|round(min)|, |round(max)|) + 10.
double FullScaleHalf(double min, double max);

// What the axis list needs to know of a controller slot.
class IFranaAxisInfo {
 public:
  virtual ~IFranaAxisInfo() = default;
  virtual bool IsConnected(int axis) const = 0;
  virtual bool IsParaEditOpen(int axis) const = 0;
  virtual int32_t Mvpt(int axis) const = 0;  // capability word
  virtual int32_t ModelCode(int axis) const = 0;
};
// The model code of a controller the tool does not serve.
inline constexpr int32_t kModelCodeNoFrana = 0xAC3F;
// An axis the tool can sample from (and write its resonance to): connected,
// no parameter editor open, servo-monitor capability (bit 10 of MVPT), a
// model the tool serves. paraEdit false leaves the editor out of it (the
// write-axis list).
bool IsAxisFrana(const IFranaAxisInfo& info, int axis, bool paraEdit = true);
// The dialog's axis list ("%d" of axes 0..15); empty under the ASCII
// protocol (modbus false).
QStringList ListAxisFrana(const IFranaAxisInfo& info, bool modbus);

// The data-source dialog's sources.
enum FranaSrc : int { kSrcCtl = 0, kSrcFileExt = 1, kSrcFileFam = 2 };
// The source checked when the dialog opens, from the stored kind.
int InitSrcFrana(int typeDat, bool ctlEnabled);

// The N list: entry i is 128 << i (0..7); the entry of N, -1 when N / 128 is 0.
int GetIdxQntDatUse(int32_t n);

}  // namespace tavi
