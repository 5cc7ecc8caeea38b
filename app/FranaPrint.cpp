/*
 * Builds print jobs from the frequency tool's analysis record and charts, and hands the chosen
 * ones to the report printer. Frame fills what both job forms share; List adds a row range with
 * two text callbacks, Graph a drawing callback. The callbacks read the record and the chart when
 * the printer calls them, so the tool window must live, with its data unchanged, until a job is
 * printed.
 */
#include "app/FranaPrint.h"

#include <QFileInfo>

#include "common/MsgText.h"
#include "frequency/core/FranaNum.h"
#include "frequency/lib/DatAnlyFft.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaText.h"
#include "chart/CustomChart.h"
#include "record/ui/MonitSrvBuf.h"
#include "print/DRPrint.h"

namespace tavi {

namespace {

// The values index the rows of kTitle in Frame, so their order must stay in step with that table.
enum Kind { kSmpl, kTrgt, kRslt };

// The titles, font and condition table shared by the list and the graph
// of a data set.
SFranaPrtJob Frame(TFranaMainForm& w, Kind kind, bool graph) {
  // The condition rows depend on the kind: each kind starts with the sampling cycle, the target
  // data add the window and thinning values, and the result adds the resolution and the largest
  // value.
  const SDatAnlyFft& d = w.Model().Dat();
  static constexpr int kTitle[3][2] = {{112, 101}, {113, 109}, {114, 107}};
  SFranaPrtJob j;
  j.Graph = graph;
  j.JobName = MsgText(0);
  j.Title1 = TextFrana(kTitle[kind][graph ? 1 : 0]);
  // A negative axis means the data came from a file. The title then names the file and the lowest
  // axis in its mask: 0x0C gives 2. Bits 0 to 14 are tested and 15 is the value left when none of
  // them is set.
  if (w.Axis() < 0) {
    int axis = 15;
    for (int b = 0; b < 15; ++b)
      if (d.MaskAxis & (1 << b)) {
        axis = b;
        break;
      }
    j.Title2 = FormatMsg(TextFrana(102), {QFileInfo(w.PathFile()).fileName(), axis});
  } else {
    j.Title2 = FormatMsg(TextFrana(103), {w.Axis()});
  }
  j.Font = w.font();
  j.CondHead = TextFrana(kind == kSmpl ? 104 : 108);
  j.CondValHead = TextFrana(105);
  const int dc = d.DecimalCycle;
  j.Cond.emplace_back(TextFrana(106), FrmtDbl(d.CycleSmpl, dc));
  if (kind == kTrgt) {
    j.Cond.emplace_back(TextFrana(19), FrmtDbl(d.StartTimeFft, dc));
    j.Cond.emplace_back(TextFrana(21), QString::number(d.QntDatUse));
    j.Cond.emplace_back(TextFrana(22), QString::number(d.QntDatCut));
    j.Cond.emplace_back(TextFrana(23), FrmtDbl(d.TrgtTimeFft, dc));
    // The clamp keeps the text number within 27 to 30 whatever the record holds.
    j.Cond.emplace_back(TextFrana(25), TextFrana(27 + std::clamp(d.TypeWinFnc, 0, 3)));
  } else if (kind == kRslt) {
    j.Cond.emplace_back(TextFrana(23), FrmtDbl(d.TrgtTimeFft, dc));
    // The reciprocal of the analysed time, so 0.5 prints as 2. A time of zero or less prints 0
    // instead of dividing by it.
    j.Cond.emplace_back(TextFrana(24), FrmtDbl5(d.TrgtTimeFft > 0 ? 1.0 / d.TrgtTimeFft : 0.0));
    j.Cond.emplace_back(TextFrana(47), FrmtDbl(d.MaxValRsltFft, 3));
  }
  return j;
}

// The measured-data and spectrum charts print without their selection
// band, which comes back afterwards.
SFranaPrtJob Graph(TFranaMainForm& w, Kind kind, CCustomChart* chart) {
  SFranaPrtJob j = Frame(w, kind, true);
  // Without a chart the job goes back with an empty Draw.
  if (!chart) return j;
  const bool hideBand = kind != kTrgt;
  j.Draw = [chart, hideBand](QPainter* p, const QRect& r) {
    // The band state is read when the page is drawn, not when the job is made, and a band that was
    // off before stays off.
    const bool band = chart->Band().active;
    if (hideBand && band) chart->ShowSelBand(false);
    // The chart takes most of the page: its labels as on a page of its own.
    const int rc = chart->PrintChartToCanvas(p, r, CCustomChart::kPrintResolutionPage);
    if (hideBand && band) chart->ShowSelBand(true);
    return rc;
  };
  return j;
}

// A list of rows r.first..r.end-1: the x column under text headX, the
// values under "ﾃﾞｰﾀ".
SFranaPrtJob List(TFranaMainForm& w, Kind kind, SRngIdxPrtFrana r, int headX, std::function<QString(int)> textX,
                  std::function<QString(int)> textY) {
  SFranaPrtJob j = Frame(w, kind, false);
  j.First = r.first;
  j.End = r.end;
  j.HeadX = TextFrana(headX);
  j.HeadY = TextFrana(111);
  j.TextX = std::move(textX);
  j.TextY = std::move(textY);
  return j;
}

}  // namespace

// The callbacks refer to the record itself, not to a copy. Row k stands at k times the sampling
// cycle.
SFranaPrtJob PrtListDatSmpl(TFranaMainForm& w, double from, double to) {
  const SDatAnlyFft& d = w.Model().Dat();
  return List(w, kSmpl, RngIdxPrtDatSmpl(d, from, to), 86,
              [&d](int k) { return FrmtDbl(k * d.CycleSmpl, d.DecimalCycle); },
              [&d](int k) { return FrmtDbl(d.DatSmpl[k], d.DecimalDat); });
}

SFranaPrtJob PrtListDatTrgtFft(TFranaMainForm& w, double from, double to) {
  const SDatAnlyFft& d = w.Model().Dat();
  // QntDatCut samples are skipped between two used ones, so the time step is QntDatCut + 1 cycles.
  // With start 1.0, one skipped sample and a cycle of 0.001, row 3 stands at 1.0 + 3 * 2 * 0.001 =
  // 1.006.
  return List(
      w, kTrgt, RngIdxPrtDatTrgtFft(d, from, to), 86,
      [&d](int k) { return FrmtDbl(d.StartTimeFft + double(k) * (d.QntDatCut + 1) * d.CycleSmpl, d.DecimalCycle); },
      [&d](int k) { return FrmtDbl(d.DatTrgtFftWin[k], d.DecimalDat); });
}

SFranaPrtJob PrtListDatRsltFft(TFranaMainForm& w, double from, double to) {
  const SDatAnlyFft& d = w.Model().Dat();
  return List(w, kRslt, RngIdxPrtDatRsltFft(d, from, to), 67, [&d](int k) { return FrmtDbl5(d.FrqRsltFft[k]); },
              [&d](int k) { return FrmtDbl5(d.DatRsltFft[k]); });
}

SFranaPrtJob PrtGraphDatSmpl(TFranaMainForm& w) { return Graph(w, kSmpl, w.MonitSmpl()); }
SFranaPrtJob PrtGraphDatTrgtFft(TFranaMainForm& w) { return Graph(w, kTrgt, w.MonitTrgt()); }
SFranaPrtJob PrtGraphDatRsltFft(TFranaMainForm& w) { return Graph(w, kRslt, w.ChartRslt()); }

int RunPrtFrana(CDRPrint& printer, TFranaMainForm& w, const SPrtOptFrana& opt) {
  int rc = 0;
  // The job is built inside the call, so a print that was not chosen costs nothing, and each job
  // is printed before the next one is built.
  const auto run = [&](bool chosen, auto make) {
    if (chosen && printer.PrintFrana(make()) != 0) rc = -1;
  };
  // Even flags are lists and odd flags graphs; Rng has one from-to pair for each of the three
  // lists.
  run(opt.Flg[0], [&] { return PrtListDatSmpl(w, opt.Rng[0][0], opt.Rng[0][1]); });
  run(opt.Flg[1], [&] { return PrtGraphDatSmpl(w); });
  run(opt.Flg[2], [&] { return PrtListDatTrgtFft(w, opt.Rng[1][0], opt.Rng[1][1]); });
  run(opt.Flg[3], [&] { return PrtGraphDatTrgtFft(w); });
  run(opt.Flg[4], [&] { return PrtListDatRsltFft(w, opt.Rng[2][0], opt.Rng[2][1]); });
  run(opt.Flg[5], [&] { return PrtGraphDatRsltFft(w); });
  return rc;
}

}  // namespace tavi
