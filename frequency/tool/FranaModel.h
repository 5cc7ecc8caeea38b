#pragma once
// CFranaModel: the frequency tool window without widgets. It owns the
// analysis record (allocated once) and the state of the twenty value
// edits (formats, shown texts, last accepted texts) and of the peak combo,
// and applies the commit, up-down, N-list, band and full-scale rules to
// the record. Each change reports what the window has to redo on its
// charts; the window copies the texts into its widgets.
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "frequency/core/AnlyFft.h"
#include "frequency/core/CfgFrana.h"
#include "frequency/core/FranaFile.h"
#include "frequency/tool/FranaRules.h"

namespace tavi {

// What a change asks the window to redo (bits).
enum : unsigned {
  kRedoRanges = 1u << 0,  // measured and target chart ranges and the band
  kRedoTarget = 1u << 1,  // the target chart's points
  kRedoTabs = 1u << 2,    // the page tabs' colours
  kRedoRsltX = 1u << 3,   // the spectrum chart's X range
  kRedoRsltY = 1u << 4,   // the spectrum chart's Y range
  kRedoPeak = 1u << 5,    // the spectrum's peak line
};

class CFranaModel {
 public:
  // A cleared record with N, thinning and window type from cfg; times in
  // ms (3 decimals), sample values with 5 decimals.
  explicit CFranaModel(const SCfgFrana& cfg);

  SDatAnlyFft& Dat() { return *d_; }
  const SDatAnlyFft& Dat() const { return *d_; }

  const SFrmtVal& Frmt(int i) const { return frmt_[size_t(i)]; }
  // The text an edit shows, and the last accepted one.
  const QString& Text(int i) const { return text_[size_t(i)]; }
  const QString& TextVal(int i) const { return textVal_[size_t(i)]; }
  // What the user typed (the edit's text changed by a key).
  void SetText(int i, const QString& text);
  // A key was typed into a value edit or the peak combo and not committed.
  bool EditPending() const { return editPending_; }
  void SetEditPending() { editPending_ = true; }

  // Validates the edit's text, clamps it into its range and applies it:
  // 0, or -1 with the accepted text restored (a text that does not parse,
  // a thinning count whose target would end past the data; read-only
  // edits are always refused and keep their text).
  int CommitEditVal(int i, unsigned* redo);
  // An up-down arrow (dir +1 or -1) on edit i: the step added to the
  // edit's text, then committed. -1 when the text does not parse
  // (nothing changes).
  int StepEditVal(int i, int dir, unsigned* redo);
  // A new entry of the N list: 0, or -1 when the target would not fit the
  // data (N unchanged).
  int ChangeQntDatUse(int idx, unsigned* redo);
  // The band of the measured chart now starts at x: the analysis start
  // follows it (whole samples, kept within the data). True when it moved.
  bool FollowBand(double x);
  // The analysed series' smallest and largest values (the offset's range).
  void DatSmplMinMax(double* min, double* max) const;

  // Fills the edits from the record (decimals of times and values from
  // the record) and accepts all their texts.
  void SetupEdits();
  // The resolution edit shows 1/T.
  void ShowFrqRsl();

  // Full scale of the measured and target charts (Y over the shown data's
  // minimum and maximum), and of the spectrum.
  void FullScaleSmpl(double minY, double maxY);
  void FullScaleTrgt(double minY, double maxY);
  void FullScaleRslt();

  // Peak combo: its list, its text and the last accepted text.
  const QStringList& Peaks() const { return peaks_; }
  const QString& PeakText() const { return peakText_; }
  const QString& TextPeak() const { return textPeak_; }
  // The combo's text changed: a text that parses moves FrqPeakRsltFft.
  void ChangePeak(const QString& text);
  // Commits the combo's text: 0, or the message shown (71, 77); a refusal
  // restores the accepted text and its value.
  int CommitPeak(unsigned* redo);

  // The analysis run: 119 while an edit is uncommitted, -1 when the
  // library cannot run, else 0 (spectrum, candidates, peak and the
  // result edits set).
  int ExecFft(const FranaFnTbl& fns);
  // A file read into the record: 0, or -1 with *err (msg 0: another
  // extension). The record is only replaced when the file was good.
  int ReadFile(const QString& path, const SCfgFrana& cfg, SErrFileFrana* err, const FranaReadProgress& progress = {});

  double BandWidth() const { return d_->TrgtTimeFft - d_->CycleSmpl; }

  // Sampling from a controller. A run begins: the samples are cleared,
  // the start goes to 0 and the measured range spans the engine's
  // records (at most 30,000); the edits show the new times.
  void BeginSampling(int maxRecords, unsigned* redo);
  // The run ended with count samples in DatSmpl (zero beyond): the
  // measured X range ends at the last one and the target is cut again.
  void EndSampling(int count, unsigned* redo);

 private:
  void SetEditText(int i, const QString& text);  // shown and accepted
  QString TimeText(double v) const;
  QString DatText(double v) const;
  double UnitTime() const;
  double UnitDat() const;
  void SetTargetX(unsigned* redo);
  void Extract();  // cuts the target out again; the offset edit follows
  void ApplyRslt(const SRsltFft& r);
  int ApplyValue(int i, double v, unsigned* redo);

  std::unique_ptr<SDatAnlyFft> d_;
  std::array<SFrmtVal, kQntEdtVal> frmt_;
  std::array<QString, kQntEdtVal> text_;
  std::array<QString, kQntEdtVal> textVal_;
  bool editPending_ = false;
  QStringList peaks_;
  QString peakText_;
  QString textPeak_;
};

}  // namespace tavi
