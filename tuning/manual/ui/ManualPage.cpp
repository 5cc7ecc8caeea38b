/*
 * Runs the manual tuning page: scroll bars move the control bands, and gauges, arrows and lamps
 * show the effect. Prepare fills the shared state S from the wizard's record and the form's
 * choices, and must succeed before the bands read through ManualAdj mean anything. From then on a
 * bar movement goes through the manual:: functions, which work on S, and the Dsp methods redraw
 * the widgets from S. Calculations go to a table of library functions, and a failing one throws,
 * to be caught in Prepare or in Guard around the handlers. InstallManualPage connects the page to
 * the wizard through three callbacks.
 */
#include "tuning/manual/ui/ManualPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/TuneIndicator.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/WizardRcrd.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

using manual::kAdjFf;
using manual::kAdjstrs;
using manual::kAdjVel;
using manual::kLinks;
using manual::SManualFailed;

// A failing library call (an empty slot counts as one).
template <class F, class... A>
void Ok(F* f, A... a) {
  // The throw abandons the rest of the caller's sequence, so output arguments are read only after
  // a status of 0.
  const int32_t sts = f ? f(a...) : -1;
  if (sts != 0) throw SManualFailed{sts};
}

// The tool's error raised in the preparation.
struct SPrepErr {
  // Prepare returns this number to the wizard as its result, for example 89 for an unusable PI
  // break frequency.
  int code;
};

// Both helpers build parts of widget names. Neither checks its index: adj must be a valid
// adjuster, and row runs 0..4, where row 4 is the overshoot row.
QString Sfx(int adj) { return QString::fromLatin1(tune::kAdjstrSuffix[adj]); }
QString Row(int row) { return QString::fromLatin1(tune::kContentRow[row]); }

// White leaves the switch by break and shares the final return, which also covers a value outside
// the enumeration.
QColor Qc(manual::Colour c) {
  switch (c) {
    case manual::Colour::Aqua: return {0, 255, 255};
    case manual::Colour::Blue: return {0, 0, 255};
    case manual::Colour::Yellow: return {255, 255, 0};
    case manual::Colour::Red: return {255, 0, 0};
    case manual::Colour::White: break;
  }
  return Qt::white;
}

using manual::Colour;

// A gauge's range [lo, hi], [lo, lo] when hi is below lo.
void SetRange(TTuneIndicator* g, int32_t lo, int32_t hi) { g->SetRange(lo, std::max(lo, hi)); }
void SetColours(TTuneIndicator* g, Colour fore, Colour back) { g->SetColors(Qc(fore), Qc(back)); }
void Apply(TTuneIndicator* g, const manual::SScale& s) {
  SetRange(g, s.lo, s.hi);
  SetColours(g, s.fore, s.back);
}
// True also for a range that was given inverted, because SetRange collapses it to a single point.
bool Empty(const TTuneIndicator* g) { return g->Minimum() == g->Maximum(); }

// Green marks the first link, yellow the second, and gray an adjuster the link does not affect.
const QColor kLedGreen(0, 200, 0), kLedYellow(255, 220, 0), kLedGray(150, 150, 150);
// The adjustment contents 0..3 and the simple-tuning gains of rules 0..3.
constexpr int kCapContents[4] = {106, 107, 108, 109};
// Indexed by rule number. StartBands finds the rule by comparing the combo box text with these
// captions.
constexpr int kCapSmplGain[4] = {220, 221, 222, 223};

}  // namespace

// One index runs through all the bar methods: the adjusters come first, then the links, so bar
// kAdjstrs + j belongs to link j.
TManualPage::TManualPage(TVozAzuTuningForm* form)
    : QObject(form), form_(form), lib_(RavFns()), blink_(new QTimer(this)) {
  for (int i = 0; i < kAdjstrs + kLinks; ++i) {
    QScrollBar* b = Bar(i);
    if (!b) continue;
    // With tracking on, valueChanged fires during the drag, so ScrollChanged updates the gauges
    // continuously, while the work in ScrollEnded waits for the release.
    b->setTracking(true);
    connect(b, &QScrollBar::valueChanged, this, [this, i](int) { ScrollChanged(i); });
    // The end of a drag, or of a step by click or key (after its change).
    connect(b, &QScrollBar::sliderReleased, this, [this, i] { ScrollEnded(i); });
    // Qt emits actionTriggered before the new value is applied. The queued call lets ScrollChanged
    // run first, so ScrollEnded sees the new band. SliderMove is left out because a drag ends with
    // sliderReleased.
    connect(b, &QScrollBar::actionTriggered, this, [this, i, b](int action) {
      if (action != QAbstractSlider::SliderMove && !b->isSliderDown())
        QMetaObject::invokeMethod(
            this, [this, i] { ScrollEnded(i); }, Qt::QueuedConnection);
    });
  }
  // The activated signal fires on a user's choice, not when code sets the index, so Prepare can
  // preselect an entry without running this handler.
  if (auto* c = qobject_cast<QComboBox*>(C("cmbManualTuningContents")))
    connect(c, &QComboBox::activated, this, [this](int) {
      Guard([this] {
        // Must come first: it reads the new content from the combo box and rebuilds the library
        // table and the ranges that the display calls below rely on.
        InitManualTuning();
        DspLedIntrlckOvershoot();
        DspFactorBandSetting();
        DspDirAdjstrAll();
        SetPrptyDgrAdjstrAll();
        DspDgrAdjstrAll();
      });
    });
  // The timer runs for the life of the page object; BlinkManualTuning returns at once while
  // another page is shown.
  blink_->setInterval(500);
  connect(blink_, &QTimer::timeout, this, &TManualPage::BlinkManualTuning);
  blink_->start();
}

TManualPage::~TManualPage() = default;

QWidget* TManualPage::C(const QString& name) const { return form_->Ctrl(name); }

// Null both when the widget is missing and when it is not an indicator, since qobject_cast returns
// null in either case.
TTuneIndicator* TManualPage::G(const QString& name) const { return qobject_cast<TTuneIndicator*>(C(name)); }

// Link bars are numbered from 1 in their names: with six adjusters, index 6 is the first link and
// gives 6 - 5 = 1.
QScrollBar* TManualPage::Bar(int i) const {
  return qobject_cast<QScrollBar*>(C(i < kAdjstrs ? "slbManualTuningSetting" + Sfx(i)
                                                  : "slbManualTuningSettingAdjstrIntrlck" + QString::number(i - 5)));
}

void TManualPage::ShowErr(int code) const {
  DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, code), form_->CodeLang, 0x30);
}

// A handler's failure: tool error 60; the state changed before it stays.
void TManualPage::Guard(const std::function<void()>& body) {
  // SPrepErr is not caught here, so StartBands, which can throw it, belongs under Prepare and not
  // under a guarded handler.
  try {
    body();
  } catch (const SManualFailed&) {
    ShowErr(60);
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, form_->CodeLang, 0x30);
  }
}

// ---- scroll bars -----------------------------------------------------------

// Sets a scroll bar up anew with its change handler held off.
void TManualPage::ApplyScroll(int i, const manual::SScroll& sc) {
  ++Draws.scroll[size_t(i)];
  QScrollBar* b = Bar(i);
  {
    // Without the blocker, setRange and setValue could emit valueChanged and re-enter
    // ScrollChanged, which would change the bands in S during a mere redraw. The range goes first
    // because Qt clamps the value to the current range.
    const QSignalBlocker hold(b);
    b->setRange(sc.min, sc.max);
    b->setValue(sc.pos);
  }
  if (i < kAdjstrs) {
    const QString x = Sfx(i);
    auto* lo = qobject_cast<QLabel*>(C("lblManualTuningMin" + x));
    auto* hi = qobject_cast<QLabel*>(C("lblManualTuningMax" + x));
    lo->setText(QString::number(sc.bandMin));
    hi->setText(QString::number(sc.bandMax));
    // The edit field shows the band held in S, not the bar position sc.pos.
    qobject_cast<QLineEdit*>(C("edtManualTuningSetting" + x))->setText(QString::number(S.a[i].BandNow));
    b->setEnabled(sc.enabled);
    lo->setEnabled(sc.enabled);
    hi->setEnabled(sc.enabled);
  } else {
    const QString n = QString::number(i - 5);
    b->setEnabled(sc.enabled);
    // The panel stays enabled even when the bar in it is disabled.
    C("pnlManualTuningSettingAdjstrIntrlck" + n)->setEnabled(true);
    b->update();
  }
}

void TManualPage::ScrollAdjstr(int adj) { ApplyScroll(adj, manual::ScrollAdjstr(lib_, S, adj)); }

void TManualPage::ScrollLink(int link) {
  // A link with an empty mask joins no adjusters. Its bar is left untouched, since
  // InitManualTuning has hidden its panel, and the link is just marked as not enabled.
  if (!S.l[link].MaskLink) {
    S.enbLink[link] = false;
    return;
  }
  ApplyScroll(kAdjstrs + link, manual::ScrollLink(lib_, S, link));
}

void TManualPage::ScrollChanged(int i) {
  Guard([&] {
    QScrollBar* b = Bar(i);
    if (i < kAdjstrs) {
      // ChangeAdjstr works on S and returns the position the bar should really have, which can
      // differ from the one requested. It is written back with signals blocked so that the
      // correction does not start a second change.
      const int32_t pos = manual::ChangeAdjstr(lib_, S, i, b->value());
      {
        const QSignalBlocker hold(b);
        b->setValue(pos);
      }
      qobject_cast<QLineEdit*>(C("edtManualTuningSetting" + Sfx(i)))->setText(QString::number(S.a[i].BandNow));
      // Only the moved adjuster's rows are redrawn during the drag; the other adjusters' bars and
      // rows follow in ScrollEnded.
      DspDgrAdjstr(i);
      DspFactorBandSetting();
      DspDirAdjstrAll();
    } else {
      // A link moves several adjusters together, so the bars and gauges of all of them are redrawn
      // at once.
      manual::ChangeLink(lib_, S, i - kAdjstrs, b->value());
      for (int a = 0; a < kAdjstrs; ++a) ScrollAdjstr(a);
      DspDgrAdjstrAll();
      DspFactorBandSetting();
      DspDirAdjstrAll();
    }
  });
}

void TManualPage::ScrollEnded(int i) {
  Guard([&] {
    // The ratios are renewed first because the lamps below are worked out from RatioLink, and the
    // link bars are set up again from the same state.
    manual::LinkRatios(lib_, S);
    for (int j = 0; j < kLinks; ++j) ScrollLink(j);
    DspLedIntrlckOvershoot();
    DspDirAdjstrAll();
    // Sizes and shows the gauges before DspDgrAdjstrAll gives them ranges and values.
    SetPrptyDgrAdjstrAll();
    DspDgrAdjstrAll();
    // After an adjuster's move the other bars are set up again, and its own is left where the user
    // put it. After a link's move this is not needed, as ScrollChanged has already rebuilt every
    // adjuster bar.
    if (i < kAdjstrs)
      for (int a = 0; a < kAdjstrs; ++a)
        if (a != i) ScrollAdjstr(a);
  });
}

// ---- page set-up -----------------------------------------------------------

void TManualPage::FillCntnt() {
  auto* c = qobject_cast<QComboBox*>(C("cmbManualTuningContents"));
  const QSignalBlocker hold(c);
  c->clear();
  // Contents that are not offered are skipped, so an item's position is not its content number: if
  // 0 and 3 are offered, item 1 is content 3. That is why the selection is looked up by caption
  // elsewhere.
  for (int k : manual::ContentsOffered(lib_, S, S.dir)) c->addItem(RavCaption(kCapContents[k]));
}

// Takes the content from the combo box text and rebuilds what depends on it: the library table,
// the bands' ranges, the link lamps and the bars.
void TManualPage::InitManualTuning() {
  const QString text = qobject_cast<QComboBox*>(C("cmbManualTuningContents"))->currentText();
  // Stays 3 when the text matches none of the four captions.
  int16_t content = 3;
  for (int k = 0; k < 4; ++k)
    if (text == RavCaption(kCapContents[k])) {
      content = int16_t(k);
      break;
    }
  S.content = content;
  const RavEriZeviFnTbl& fn = RavFns();
  // The table belongs to one pair of directionality and content, so the old one is deleted before
  // another is created. InitRanges follows once the new table exists.
  Ok(fn.DeleteMemoryTblDatCntrlAdjstManuRavEriZevi);
  Ok(fn.CreateMemoryTblDatCntrlAdjstManuRavEriZevi, int32_t(S.dir), int32_t(S.content));
  const auto bars = manual::InitRanges(lib_, S);
  for (int j = 0; j < kLinks; ++j) {
    const QString n = QString::number(j + 1);
    C("pnlManualTuningSettingAdjstrIntrlck" + n)->setVisible(S.l[j].MaskLink != 0);
    for (int a = 0; a < kAdjstrs; ++a) {
      // Bit a of the mask says whether adjuster a belongs to the link. A mask of 9 (binary 1001)
      // lights adjusters 0 and 3 and leaves the others gray.
      const QColor c = (S.l[j].MaskLink & (1u << a)) ? (j == 0 ? kLedGreen : kLedYellow) : kLedGray;
      for (const QString& img : {"imgIntrlckAdjstr" + Sfx(a) + "_" + n, "imgIntrlckAdjstrSetting" + Sfx(a) + "_" + n})
        if (TTuneIndicator* led = G(img)) {
          led->SetState(1);
          led->SetColors(c, c);
        }
    }
    if (TTuneIndicator* led = G("imgAdjstrIntrlck_" + n)) {
      led->SetState(1);
      led->SetColors(j == 0 ? kLedGreen : kLedYellow, {});
    }
  }
  for (int i = 0; i < kAdjstrs; ++i) ApplyScroll(i, bars[size_t(i)]);
  // Links without members are skipped; their panels were hidden above.
  for (int j = 0; j < kLinks; ++j)
    if (S.l[j].MaskLink) ApplyScroll(kAdjstrs + j, bars[size_t(kAdjstrs + j)]);
}

// The starting bands by the chosen base gain, and how they were chosen.
void TManualPage::StartBands() {
  // Each branch fills all six entries of band and sets CodeMethod and NoRuleSmplTune to record its
  // choice. Entry 2 is the PI break frequency, 4 the torque filter and 5 the current band. The
  // limits S.a[2].LimHi and LimLo must have been read beforehand.
  const RavEriZeviFnTbl& fn = RavFns();
  TTuneWizard& z = *form_->Wizard;
  SDatRcrdAdjsted& r = z.DatRcrdAdjsted;
  const int32_t model = r.NoModel, stroke = r.Stroke;
  const double lead = wiz::LeadLib(z.Lead), jt = S.jt, bm = S.bm;
  double band[kAdjstrs] = {};
  auto* dsbFilter = qobject_cast<QCheckBox*>(C("chkDsbFilter"));
  int32_t rate = 0;
  // Works from band[kAdjVel], so a branch must set the velocity band before calling it. The rate
  // is scaled to a fraction, for example 50 to 0.5. An unusable result ends the preparation with
  // error 89.
  const auto breakPI = [&] {
    Ok(fn.GetRateAttnuatnFromAtrDatStrokeRavEriZevi, model, lead, stroke, &rate);
    const double q = rate * 0.01;
    Ok(fn.CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi, jt, bm, band[kAdjVel], q, S.a[2].LimHi, S.a[2].LimLo,
       &band[2]);
    if (!manual::PIBreakUsable(q, S.a[2].LimHi, band[2])) throw SPrepErr{89};
  };
  // A time constant of 0 ticks chkDsbFilter, other values clear it; the constant is then converted
  // to a band in either case.
  const auto filterFrom = [&](int32_t timeCnst) {
    dsbFilter->setChecked(timeCnst == 0);
    Ok(fn.CalcBandFiltrTrqFromCnstntTimeFilterTrqRavEriZevi, timeCnst, &band[4]);
  };
  const auto crrntFrom = [&](int32_t no) { Ok(fn.CalcBandCntrlCrrntFromNoBandCntrlCrrntRavEriZevi, no, &band[5]); };
  const QString base = qobject_cast<QComboBox*>(C("cmbTuningMethodBaseGain"))->currentText();
  int rule = -1;
  // Stays -1 when the text is not one of the simple-tuning captions, which leads to one of the
  // other branches.
  for (int k = 0; k < 4; ++k)
    if (base == RavCaption(kCapSmplGain[k])) rule = k;
  if (base == RavCaption(17)) {
    // The gains before tuning; for a new model on a connected axis those of
    // the gain set being tuned, as the controller had them when the window
    // opened.
    auto* set = qobject_cast<QComboBox*>(C("cmbNoGainAdjsting"));
    auto* isNew = qobject_cast<QAbstractButton*>(C("rdbSelectModelNewTuningModel"));
    const std::array<int32_t, tune::kQntParaInit>& init = form_->ParaInit.Val;
    // Each gain set takes six consecutive values, and the size test keeps the read inside the
    // array: set 1 needs at least 12 values and reads entries 6 to 11. If a condition fails, the
    // record's present "before" gains are used.
    if (form_->NoAxis >= 0 && isNew && isNew->isChecked() && set && set->currentIndex() >= 0 &&
        size_t(6 * set->currentIndex() + 6) <= init.size())
      wiz::SetGainBefore(int16_t(set->currentIndex()), init.data() + 6 * set->currentIndex(), &r);
    Ok(fn.GetRateAttnuatnFromAtrDatStrokeRavEriZevi, model, lead, stroke, &rate);
    Ok(fn.CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi, model, lead, stroke, jt,
       double(r.GainVelIBefore), rate, &band[kAdjVel]);
    // Written as a negated comparison so that NaN is rejected as well as zero and negative bands.
    if (!(band[kAdjVel] > 0)) throw SPrepErr{89};
    band[0] = r.GainPosBefore;
    breakPI();
    band[kAdjFf] = r.GainFfBefore;
    filterFrom(r.FilterTrqBefore);
    crrntFrom(r.NoBandCrrntBefore);
    r.CodeMethod = 0;
    z.NoRuleSmplTune = -1;
  } else if (base == RavCaption(105)) {
    // The stored record's tuned gains.
    const SDatRcrdAdjsted& o = z.DatRcrdAdjstedOrg;
    band[kAdjVel] = o.BandVelTuned;
    band[0] = o.GainPosTuned;
    band[2] = o.FreqBreakPITuned;
    band[kAdjFf] = o.GainFfTuned;
    filterFrom(o.FilterTrqTuned);
    crrntFrom(o.NoBandCrrntTuned);
    r.CodeMethod = 1;
    z.NoRuleSmplTune = o.NoRule;
  } else if (rule >= 0) {
    int32_t gp = 0, ff = 0;
    Ok(fn.CalcGainPosWithArgInrtiaRavEriZevi, model, lead, stroke, jt, bm, int32_t(rule), &gp);
    band[0] = gp;
    Ok(fn.CalcBandCntrlVelWithArgInrtiaRavEriZevi, model, lead, stroke, jt, bm, int32_t(rule), &band[kAdjVel]);
    Ok(fn.GetGainPosFeedfrwrdRavEriZevi, model, lead, stroke, &ff);
    band[kAdjFf] = ff;
    breakPI();
    Ok(fn.CalcBandFilterTrqWithArgInrtiaRavEriZevi, model, lead, stroke, jt, bm, int32_t(rule), &band[4]);
    // A band of 0 is handled as a time constant of 0, so filterFrom ticks the check box and lets
    // the library supply the band. Any other band is kept as calculated.
    if (band[4] == 0)
      filterFrom(0);
    else
      dsbFilter->setChecked(false);
    Ok(fn.CalcBandCntrlCrrntWithArgInrtiaRavEriZevi, model, lead, stroke, jt, bm, int32_t(rule), &band[5]);
    // Rules 0..3 become codes 3..6, which leaves 0, 1 and 2 for the other three branches.
    r.CodeMethod = int16_t(3 + rule);
    z.NoRuleSmplTune = rule;
  } else {
    // The rated base band: the reference load's integral gain at this load.
    int32_t load = 0, gp = 0, ff = 0, tc = 0, no = 0;
    double jRef = 0, gi = 0;
    Ok(fn.GetLoadCrrierRefrnceGainRavEriZevi, model, lead, stroke, &load);
    Ok(fn.CalcInrtiaEquivalntRavEriZevi, model, lead, load, stroke, &jRef);
    Ok(fn.GetRateAttnuatnFromAtrDatStrokeRavEriZevi, model, lead, stroke, &rate);
    // The integral gain is calculated at the reference inertia jRef, and the next call asks which
    // velocity band that gain yields at the actual inertia S.jt.
    Ok(fn.CalcGainIntgrlLoopVelWithArgInrtiaRavEriZevi, model, lead, stroke, jRef, bm, int32_t(-1), rate, &gi);
    Ok(fn.CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi, model, lead, stroke, jt, gi, rate,
       &band[kAdjVel]);
    Ok(fn.GetGainPosFromAtrDatStrokeRavEriZevi, model, lead, stroke, &gp);
    band[0] = gp;
    breakPI();
    Ok(fn.GetGainPosFeedfrwrdRavEriZevi, model, lead, stroke, &ff);
    band[kAdjFf] = ff;
    Ok(fn.GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi, model, lead, stroke, &tc);
    filterFrom(tc);
    Ok(fn.GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi, model, lead, stroke, &no);
    crrntFrom(no);
    r.CodeMethod = 2;
    z.NoRuleSmplTune = -1;
  }
  for (int i = 0; i < kAdjstrs; ++i) {
    SDatAdjstr& a = S.a[i];
    // The real-valued band also starts from the rounded one, so 12.6 gives 13 in both. The scroll
    // limits start as a single point at the band.
    a.BandNow = a.BandBase = int32_t(std::lround(band[i]));
    a.BandNowReal = a.BandNow;
    a.BandScrollMin = a.BandScrollMax = a.BandNow;
  }
}

// The degree gauges' spans and the overshoot gauges' starting ranges.
void TManualPage::DegreeSpans() {
  const RavEriZeviFnTbl& fn = RavFns();
  const int32_t vel = S.a[kAdjVel].BandNow;
  // The widths and the separator position are taken from the position gain's panels and applied to
  // the other adjusters too.
  const int wAll = C("pnlManualTuningDirAndDgrGainPos")->width(), wDir = C("pnlManualTuningDirVibrtnGainPos")->width();
  const int sepLeft = C("shpManualTuningSeparatorGainPos")->x();
  for (int i = 0; i < kAdjstrs; ++i) {
    SDatAdjstr& a = S.a[i];
    if (i == kAdjFf) {
      a.DgrMarkA[2] = a.DgrMarkB[2] = -1;
    } else {
      // The span is widened to take in the base band when that lies outside the adjuster's limits.
      const int32_t hi = std::max(a.BandMax, a.BandBase), lo = std::min(a.BandMin, a.BandBase);
      // The larger distance from the present band to either end: with hi 100, lo 20 and a band of
      // 40 it is max(60, 20) = 60.
      const int32_t width = std::max(hi - a.BandNow, a.BandNow - lo);
      for (int d = 0; d < 4; ++d) {
        int32_t fa = 0, fb = 0;
        Ok(fn.CalcFactorImprvmntTgtAdjsterRavEriZevi, int32_t(d), int32_t(d), a.BandBase, hi, width, int32_t(i), vel,
           &fa);
        Ok(fn.CalcFactorImprvmntTgtAdjsterRavEriZevi, int32_t(d), int32_t(d), a.BandBase, lo, width, int32_t(i), vel,
           &fb);
        // A factor may rise or fall as the band grows, so the two ends are sorted here.
        a.DgrMax[d] = std::max(fa, fb);
        a.DgrMin[d] = std::min(fa, fb);
        // SetArrow compares new codes with these marks; -1 is the code for no arrow, so any other
        // code is drawn next time.
        a.DgrMarkA[d] = a.DgrMarkB[d] = -1;
      }
      if (i != kAdjVel) {
        int32_t f = 0;
        Ok(fn.CalcFactorOvershootTgtAdjsterRavEriZevi, vel, a.BandNow, int32_t(i), &f);
        TTuneIndicator* bad = G("cggManualTuningDgrBadOvershoot" + Sfx(i));
        TTuneIndicator* good = G("cggManualTuningDgrGoodOvershoot" + Sfx(i));
        SetRange(bad, 100, f);
        SetRange(good, f, 400);
        // The pair shares the width in proportion to their ranges.
        const int total = (wAll - 17 - wDir) / 2;
        const int rBad = std::max(0, f - 100), rGood = std::max(0, 400 - f);
        // With f = 200 the ranges are 100 and 200, so a total width of 90 is split into 30 for the
        // bad gauge and 60 for the good one. An f outside 100..400 leaves one of them no width.
        const int wBad = rBad + rGood > 0 ? total * rBad / (rBad + rGood) : total / 2;
        bad->resize(wBad, bad->height());
        good->resize(total - wBad, good->height());
        // Keeps the bad gauge's right edge on the separator: with the separator at 100 and a width
        // of 30 it starts at 71 and covers 71..100.
        bad->move(sepLeft - bad->width() + 1, bad->y());
        // Kept as the dividing value between good and bad overshoot that DspOvershoot compares
        // against.
        a.FactorOvershoot = f;
      }
    }
  }
  for (SDatAdjstr& a : S.a) a.MarkC = a.MarkD = -1;
}

// Returns 0 on success, otherwise the number of the error to show. The order is fixed: the limits
// come before StartBands, the bands before InitManualTuning, and DegreeSpans before the gauges are
// drawn.
int TManualPage::Prepare() {
  TTuneWizard& z = *form_->Wizard;
  // Selects the number returned when a library call fails: 60 while the lamps are worked out, 59
  // otherwise, also while it is still 0.
  int step = 0;  // the step whose failure is shown
  try {
    // The test-run summary.
    z.NoRuleSmplTune = -1;
    const auto setText = [this](const char* n, const QString& t) {
      if (auto* l = qobject_cast<QLabel*>(C(n))) l->setText(t);
    };
    setText("pnlTestRunTuningRule", RavCaption(53));
    setText("lbllTestRunBaseGain", RavCaption(54));
    if (auto* g = qobject_cast<QGroupBox*>(C("gpbTestRunSimpleManualTuning"))) {
      g->setTitle(RavCaption(59));
      const QWidget* contents = C("pnlTestRunContents");
      g->resize(g->width(), contents->geometry().bottom() + 1 + 7);
      g->show();
    }
    C("lblTestRunDirectionality")->show();
    const QString baseText = qobject_cast<QComboBox*>(C("cmbTuningMethodBaseGain"))->currentText();
    // The test-run panel shows caption 225 in place of 224, while the manual page's own label
    // keeps the chosen text.
    setText("pnlTestRunBaseGain", baseText == RavCaption(224) ? RavCaption(225) : baseText);
    auto* dirCombo = qobject_cast<QComboBox*>(C("cmbTuningMethodDirectionality"));
    setText("pnlTestRunDirectionality", dirCombo->currentText());
    setText("pnlManualTuningDirectionality", dirCombo->currentText());
    setText("pnlManualTuningBaseGain", baseText);
    // Directionality and contents.
    SDatRcrdAdjsted& r = z.DatRcrdAdjsted;
    const manual::SDirContent dc =
        manual::DirContentFromRecord(r.NoDirManual, r.NoContentsManual, dirCombo->currentIndex());
    S.dir = dc.dir;
    S.content = dc.content;
    S.jt = z.InrtiaTotal;
    S.bm = z.CffcntFrctnViscs;
    step = 59;
    FillCntnt();
    auto* cont = qobject_cast<QComboBox*>(C("cmbManualTuningContents"));
    {
      const QSignalBlocker hold(cont);
      // findText gives -1 when the content is not offered, which clears the selection.
      // InitManualTuning, called below, reads the text again and sets S.content from it.
      cont->setCurrentIndex(cont->findText(RavCaption(kCapContents[std::clamp<int>(S.content, 0, 3)])));
    }
    const RavEriZeviFnTbl& fn = RavFns();
    // Created before the limits are read below; InitManualTuning deletes this table and creates it
    // again for the content it finds.
    Ok(fn.CreateMemoryTblDatCntrlAdjstManuRavEriZevi, int32_t(S.dir), int32_t(S.content));
    for (int i = 0; i < kAdjstrs; ++i) {
      double bMin = 0, bMax = 0;
      Ok(fn.GetDatLimtrAdjstBandTgtAdjstrRavEriZevi, int32_t(i), &bMin, &bMax, &S.a[i].LimLo, &S.a[i].LimHi);
      S.a[i].BandMin = int32_t(std::lround(bMin));
      S.a[i].BandMax = int32_t(std::lround(bMax));
    }
    StartBands();
    InitManualTuning();
    step = 60;
    DspLedIntrlckOvershoot();
    step = 59;
    // Sets the overshoot dividing values and clears the arrow marks, both of which the display
    // calls below use.
    DegreeSpans();
    DspFactorBandSetting();
    DspDirAdjstrAll();
    SetPrptyDgrAdjstrAll();
    DspDgrAdjstrAll();
    // Stored only after everything has succeeded, so a failed preparation keeps the earlier manual
    // choice. CodeMethod may already have been changed by StartBands.
    r.NoDirManual = S.dir;
    r.NoContentsManual = S.content;
    return 0;
  } catch (const SPrepErr& e) {
    return e.code;
  } catch (const SManualFailed&) {
    return step ? step : 59;
  }
}

bool TManualPage::ManualAdj(wiz::SManualAdj* out) const {
  // Hands out the real-valued bands rather than the rounded BandNow shown in the edit fields. A
  // null target gives false.
  if (!out) return false;
  out->GainPos = S.a[0].BandNowReal;
  out->GainFf = S.a[kAdjFf].BandNowReal;
  out->FreqBreakPI = S.a[2].BandNowReal;
  out->BandVel = S.a[kAdjVel].BandNowReal;
  out->BandFilterTrq = S.a[4].BandNowReal;
  out->BandCrrnt = S.a[5].BandNowReal;
  return true;
}

void TManualPage::DeleteManualTbl() {
  // Called without Ok: an empty slot is skipped and a failing status ignored, so this clean-up
  // does not throw a library failure.
  if (RavFns().DeleteMemoryTblDatCntrlAdjstManuRavEriZevi) RavFns().DeleteMemoryTblDatCntrlAdjstManuRavEriZevi();
}

// ---- display ---------------------------------------------------------------

void TManualPage::SetArrow(const QString& name, int32_t code, int32_t* kept) {
  // The last code drawn is remembered in kept, and an unchanged code causes no redraw. If the
  // image is missing, kept stays as it was.
  TTuneIndicator* img = G(name);
  if (!img || code == *kept) return;
  *kept = code;
  static const QColor kBlue(0, 0, 255), kRed(255, 0, 0);
  switch (code) {
    // Codes three apart look the same: 0 and 3, 1 and 4, 2 and 5.
    case 0:
    case 3:
      img->SetState(1);
      img->SetColors(kBlue, {});
      break;
    case 1:
    case 4:
      img->SetState(1);
      img->SetColors(kRed, {});
      break;
    case 2:
    case 5:
      img->SetState(2);
      img->SetColors(kRed, {});
      break;
    case -1: img->SetState(0); break;
    default:
      img->SetState(3);
      img->SetColors(kBlue, {});
      break;
  }
}

void TManualPage::DspDirAdjstrAll() {
  ++Draws.arrows;
  for (int i = 0; i < kAdjstrs; ++i) {
    const manual::SArrows ar = manual::Arrows(lib_, S, i);
    SDatAdjstr& a = S.a[i];
    const QString x = Sfx(i);
    for (int r = 0; r < 4; ++r) {
      // Rows 0..3 keep their last codes in DgrMarkA and DgrMarkB; the overshoot row uses MarkC and
      // MarkD.
      SetArrow("imgAllowLeft" + Row(r) + x, ar.left[size_t(r)], &a.DgrMarkA[r]);
      SetArrow("imgAllowRight" + Row(r) + x, ar.right[size_t(r)], &a.DgrMarkB[r]);
    }
    SetArrow("imgAllowLeft" + Row(4) + x, ar.ovLeft, &a.MarkC);
    SetArrow("imgAllowRight" + Row(4) + x, ar.ovRight, &a.MarkD);
    const bool active = manual::Active(S, i);
    // The arrows of an inactive adjuster are hidden after their codes are updated, so they are
    // already right when it becomes active again.
    for (int r = 0; r < 5; ++r)
      for (const char* side : {"imgAllowLeft", "imgAllowRight"})
        if (QWidget* w = C(side + Row(r) + x)) w->setVisible(active);
  }
}

void TManualPage::DspFactorBandSetting() {
  ++Draws.factor;
  const RavEriZeviFnTbl& fn = RavFns();
  const TTuneWizard& z = *form_->Wizard;
  for (int i = 0; i < kAdjstrs; ++i) {
    int32_t p = 0;
    Ok(fn.CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi, int32_t(z.DatRcrdAdjsted.NoModel),
       wiz::LeadLib(z.Lead), int32_t(z.DatRcrdAdjsted.Stroke), S.jt, S.bm, int32_t(-1), S.a[i].BandNow, int32_t(i), &p);
    TTuneIndicator* g = G("cggManualTuningFactorSettingBand" + Sfx(i));
    // The scale is chosen from the factor itself, so range and colours change along with the value
    // and are set before it.
    Apply(g, manual::FactorScale(p));
    if (g->Value() != p) g->SetValue(p);
  }
}

void TManualPage::SetPrptyDgrAdjstrAll() {
  ++Draws.prpty;
  const RavEriZeviFnTbl& fn = RavFns();
  // Everything is hidden first; the visibility flags fetched below then bring back the gauges that
  // are wanted.
  for (int i = 0; i < kAdjstrs; ++i) {
    const QString x = Sfx(i);
    for (int r = 0; r < 5; ++r)
      for (const char* side : {"cggManualTuningDgrBad", "cggManualTuningDgrGood"})
        if (QWidget* g = C(side + Row(r) + x)) g->hide();
  }
  // The width left for one side of the separator: panels of 417 and 100 give (417 - 100 - 17) / 2
  // = 150. DegreeSpans divides the same width between the overshoot gauges.
  const int half =
      (C("pnlManualTuningDirAndDgrGainPos")->width() - C("pnlManualTuningDirVibrtnGainPos")->width() - 17) / 2;
  const int sepLeft = C("shpManualTuningSeparatorGainPos")->x();
  for (int i = 0; i < kAdjstrs; ++i) {
    const QString x = Sfx(i);
    // The velocity band has no overshoot gauges, so row 4 must not be dereferenced for it.
    const bool ov = i != kAdjVel;
    int32_t gMax[4], gMin[4], gVal[4], bMax[4], bMin[4], bVal[4], o[6] = {};
    // S.a goes in writable here and const in the next call, so anything the library changes in it
    // is seen there.
    Ok(fn.SetPrptyMinMaxCggDgrAdjstRavEriZevi, int32_t(i), S.a, int32_t(kAdjstrs),
       static_cast<const SDatAdjstrLink*>(S.l), int32_t(kLinks), S.jt, S.bm, int32_t(S.dir), int32_t(S.content),
       int32_t(1), int32_t(S.enbLink[0]), int32_t(S.enbLink[1]), gMax, gMin, gVal, bMax, bMin, bVal, int32_t(4), &o[0],
       &o[1], &o[2], &o[3], &o[4], &o[5]);
    TTuneIndicator* good[5] = {};
    TTuneIndicator* bad[5] = {};
    int32_t wGood[4], wBad[4], vGood[4], vBad[4];
    for (int r = 0; r < 5; ++r) {
      good[r] = G("cggManualTuningDgrGood" + Row(r) + x);
      bad[r] = G("cggManualTuningDgrBad" + Row(r) + x);
    }
    // The present widths go in and the new ones come back in the same arrays; a row without a
    // gauge counts as width 0.
    for (int r = 0; r < 4; ++r) {
      wGood[r] = good[r] ? good[r]->width() : 0;
      wBad[r] = bad[r] ? bad[r]->width() : 0;
      vGood[r] = vBad[r] = 0;
    }
    int32_t wOvGood = ov ? good[4]->width() : 0, wOvBad = ov ? bad[4]->width() : 0, vOvGood = 0, vOvBad = 0;
    Ok(fn.GetPrptyDspCggDgrAdjstRavEriZevi, int32_t(i), static_cast<const SDatAdjstr*>(S.a), int32_t(kAdjstrs),
       static_cast<const SDatAdjstrLink*>(S.l), int32_t(kLinks), S.jt, S.bm, int32_t(S.dir), int32_t(S.content),
       int32_t(manual::Active(S, i)), int32_t(S.enbLink[0]), int32_t(S.enbLink[1]), int32_t(half), int32_t(6), wGood,
       wBad, vGood, vBad, int32_t(4), &wOvGood, &wOvBad, &vOvGood, &vOvBad);
    // Gauges left of the separator must be moved after resizing, since their right edge stays
    // fixed and x depends on the new width.
    const auto apply = [sepLeft](TTuneIndicator* g, int32_t w, int32_t vis, bool mirrored) {
      if (!g) return;
      if (g->width() != w) g->resize(w, g->height());
      g->setVisible(vis != 0);
      if (mirrored) g->move(sepLeft - g->width() + 1, g->y());
    };
    for (int r = 0; r < 4; ++r) {
      apply(good[r], wGood[r], vGood[r], false);
      apply(bad[r], wBad[r], vBad[r], true);
    }
    if (ov) {
      apply(good[4], wOvGood, vOvGood, false);
      apply(bad[4], wOvBad, vOvBad, true);
    }
  }
}

void TManualPage::DspDgrAdjstrAll() {
  for (int i = 0; i < kAdjstrs; ++i) DspDgrAdjstr(i);
}

// Redraws one adjuster's rows, then the overshoot gauges of every adjuster but velocity, because
// those factors depend on the velocity band as well as on their own.
void TManualPage::DspDgrAdjstr(int adj) {
  ++Draws.dgr[size_t(adj)];
  if (adj == kAdjFf) {
    DspFeedfrwrd();
  } else {
    const QString x = Sfx(adj);
    for (int r = 0; r < 4; ++r) {
      const manual::SRowGauges rg = manual::RowGauges(lib_, S, adj, r);
      TTuneIndicator* good = G("cggManualTuningDgrGood" + Row(r) + x);
      TTuneIndicator* bad = G("cggManualTuningDgrBad" + Row(r) + x);
      // RowGauges can ask for the good gauge's range, or the bad gauge's value, to be left as it
      // is.
      if (!rg.goodRangeKept) SetRange(good, rg.good.lo, rg.good.hi);
      SetColours(good, rg.good.fore, rg.good.back);
      good->SetValue(rg.goodVal);
      Apply(bad, rg.bad);
      if (!rg.badValKept) bad->SetValue(rg.badVal);
    }
  }
  ++Draws.overshoot;
  for (int k = 0; k < kAdjstrs; ++k)
    if (k != kAdjVel) DspOvershoot(k);
}

// The feed-forward row: responsiveness, and its overshoot gauges showing
// the other side of the same quantity.
void TManualPage::DspFeedfrwrd() {
  const RavEriZeviFnTbl& fn = RavFns();
  const SDatAdjstr& p = S.a[0];
  const SDatAdjstr& a = S.a[kAdjFf];
  const auto R = [&](int32_t pos, int32_t ff) {
    int32_t v = 0;
    Ok(fn.CalcFactorRspncTmprWithFeedfrwrdRavEriZevi, pos, ff, &v);
    return v;
  };
  // t is the responsiveness at the base bands and m at the present ones. From m >= t on, the good
  // side carries the value; below it, the bad side does.
  const int32_t t = R(p.BandBase, a.BandBase), m = R(p.BandNow, a.BandNow);
  const QString x = Sfx(kAdjFf);
  TTuneIndicator* good = G("cggManualTuningDgrGoodRespnc" + x);
  TTuneIndicator* bad = G("cggManualTuningDgrBadRespnc" + x);
  TTuneIndicator* ovGood = G("cggManualTuningDgrGoodOvershoot" + x);
  TTuneIndicator* ovBad = G("cggManualTuningDgrBadOvershoot" + x);
  const bool active = manual::Active(S, kAdjFf);
  if (m >= t) {
    if (!active) {
      SetRange(good, 0, m);
      SetColours(good, Colour::Blue, Colour::Aqua);
      SetRange(bad, a.DgrDspBadMin[2], a.DgrDspBadMax[2]);
      SetRange(ovBad, good->Maximum() - m + good->Minimum(), good->Maximum());
      SetColours(ovBad, Colour::Yellow, Colour::Red);
    } else {
      // The span from t to v is shown in halves. With t = 100 and v = 200, w is 50: m = 130 uses
      // 100..150, and m = 170 uses 150..200 in stronger colours.
      const int32_t v = a.DgrDspGoodMax[2], w = (v - t) / 2;
      if (w >= m - t) {
        SetRange(good, t, t + w);
        SetColours(good, Colour::Aqua, Colour::White);
        SetRange(ovBad, t, t + w);
        SetColours(ovBad, Colour::White, Colour::Yellow);
      } else {
        SetRange(good, t + w, v);
        SetColours(good, Colour::Blue, Colour::Aqua);
        SetRange(ovBad, t + w, v);
        SetColours(ovBad, Colour::Yellow, Colour::Red);
      }
      SetColours(bad, Colour::White, Empty(bad) ? Colour::White : Colour::Yellow);
      SetColours(ovGood, Colour::Aqua, Colour::White);
    }
    bad->SetValue(bad->Maximum());
    good->SetValue(m);
    ovGood->SetValue(0);
    // Mirrors m within the range: in 100..150, m = 130 becomes 150 - 130 + 100 = 120. The good
    // gauge's range must be set before this.
    ovBad->SetValue(good->Maximum() - m + ovBad->Minimum());
    return;
  }
  if (!active) {
    SetRange(good, 0, a.DgrDspGoodMax[2]);
    SetRange(bad, m, a.DgrDspBadMax[2]);
    SetColours(bad, Colour::Yellow, Colour::Red);
    SetRange(ovGood, bad->Minimum(), ovGood->Maximum() - m + ovGood->Minimum());
    SetColours(ovGood, Colour::Blue, Empty(ovGood) ? Colour::Blue : Colour::Aqua);
  } else {
    int32_t down = 0, up = 0;
    Ok(fn.CalcMaxChangeNowTgtAdjstrRavEriZevi, int32_t(0), static_cast<const SDatAdjstr*>(S.a), int32_t(kAdjstrs),
       static_cast<const SDatAdjstrLink*>(S.l), int32_t(kLinks), S.jt, S.bm, int32_t(S.dir), int32_t(S.content), &down,
       &up, int32_t(S.enbScroll[0]), int32_t(S.enbLink[0]), int32_t(S.enbLink[1]), int32_t(0));
    // lo is the responsiveness with the position gain moved by the permitted change and
    // feed-forward at its lower end. With t = 100 and lo = 40, half is 30: m = 80 uses 70..100,
    // and m = 60 uses 40..70.
    const int32_t lo = R(p.BandNow + down, a.BandMinRng), half = (t - lo) / 2;
    if (half < m - lo) {
      SetRange(bad, lo + half, t);
      SetColours(bad, Colour::White, Colour::Yellow);
      SetRange(ovGood, lo + half, t);
      SetColours(ovGood, Colour::Aqua, Colour::White);
    } else {
      SetRange(bad, lo, lo + half);
      SetColours(bad, Colour::Yellow, Colour::Red);
      SetRange(ovGood, lo, lo + half);
      SetColours(ovGood, Colour::Blue, Empty(ovGood) ? Colour::Blue : Colour::Aqua);
    }
  }
  SetColours(good, Colour::Aqua, Colour::White);
  good->SetValue(0);
  SetColours(ovBad, Colour::White, Colour::Yellow);
  bad->SetValue(m);
  ovGood->SetValue(ovGood->Maximum() - m + ovGood->Minimum());
  // An empty range is widened by one, so that the maximum set next differs from the minimum.
  if (ovBad->Maximum() == ovBad->Minimum()) SetRange(ovBad, ovBad->Minimum(), ovBad->Maximum() + 1);
  ovBad->SetValue(ovBad->Maximum());
}

void TManualPage::DspOvershoot(int k) {
  const SDatAdjstr& a = S.a[k];
  int32_t o = 0;
  Ok(RavFns().CalcFactorOvershootTgtAdjsterRavEriZevi, S.a[kAdjVel].BandNow, a.BandNow, int32_t(k), &o);
  // A factor of 0 leaves the gauges as they are, which for feed-forward means as DspFeedfrwrd has
  // just set them.
  if (o == 0) return;
  TTuneIndicator* good = G("cggManualTuningDgrGoodOvershoot" + Sfx(k));
  TTuneIndicator* bad = G("cggManualTuningDgrBadOvershoot" + Sfx(k));
  const int32_t K = a.FactorOvershoot;
  // True while both gauges still show the values and limits held in S. They are then treated like
  // those of an inactive adjuster: ranges and colours are set, but the value on the side in use is
  // kept.
  const bool stored = bad->Value() == a.DgrDspOvBadVal && good->Value() == a.DgrDspOvGoodVal &&
                      bad->Maximum() == a.DgrDspOvBadMax && good->Minimum() == a.DgrDspOvGoodMin;
  const bool active = manual::Active(S, k);
  if (o < K) {
    if (!active || stored) {
      SetRange(good, a.DgrDspOvGoodMin, good->Value());
      if (Empty(good))
        SetColours(good, Colour::Aqua, Colour::Blue);
      else
        SetColours(good, Colour::Blue, Colour::Aqua);
    } else {
      // The midpoint between the lower limit and K. With limits 100 and 200, F is 150: a factor of
      // 170 uses 150..200 and shows 200 + 150 - 170 = 180, so less overshoot gives a higher
      // reading.
      const int32_t F = int32_t(std::lround((K - a.DgrDspOvGoodMin) * 0.5 + a.DgrDspOvGoodMin));
      if (o >= F) {
        SetRange(good, F, K);
        SetColours(good, Colour::Aqua, Colour::White);
      } else {
        SetRange(good, a.DgrDspOvGoodMin, F);
        SetColours(good, Colour::Blue, a.DgrDspOvGoodVal == a.DgrDspOvGoodMin ? Colour::Blue : Colour::Aqua);
      }
      good->SetValue(good->Maximum() + good->Minimum() - o);
    }
    SetColours(bad, Colour::White, Colour::Yellow);
    SetRange(bad, 0, bad->Maximum());
    bad->SetValue(bad->Maximum());
    return;
  }
  if (!active || stored) {
    SetRange(bad, bad->Value(), a.DgrDspOvBadMax);
    SetColours(bad, Colour::Yellow, Colour::Red);
  } else {
    // The same halving above K: with K = 200 and a maximum of 400, M is 300, and a factor of 220
    // shows 300 + 200 - 220 = 280.
    const int32_t M = K + (a.DgrDspOvBadMax - K) / 2;
    if (o < M) {
      SetRange(bad, K, M);
      SetColours(bad, Colour::White, Colour::Yellow);
    } else {
      SetRange(bad, M, a.DgrDspOvBadMax);
      SetColours(bad, Colour::Yellow, Colour::Red);
    }
    bad->SetValue(bad->Maximum() + bad->Minimum() - o);
  }
  SetColours(good, Colour::Aqua, Colour::White);
  good->SetValue(0);
}

void TManualPage::DspLedIntrlckOvershoot() {
  ++Draws.leds;
  const RavEriZeviFnTbl& fn = RavFns();
  const SDatAdjstr& v = S.a[kAdjVel];
  for (int j = 0; j < kLinks; ++j) {
    const SDatAdjstrLink& l = S.l[j];
    // The overshoot factors depend on the velocity band, so only a link that moves it can affect
    // adjusters outside the link.
    if (!(l.MaskLink & (1u << kAdjVel))) continue;
    int32_t b = 0;
    Ok(fn.GetNoBaseAdjstrRavEriZevi, int32_t(S.dir), int32_t(S.content), int32_t(j), &b);
    // The library's answer is used as an array index, so a value out of range is treated as a
    // failed call.
    if (b < 0 || b >= kAdjstrs) throw SManualFailed{-1};
    const SDatAdjstr& base = S.a[b];
    // Gives the velocity band reached when the link's base adjuster goes towards end as far as
    // permitted. With a band of 50, an allowed change of 20 and a ratio of 1.5 it is 70 * 1.5 =
    // 105.
    const auto reach = [&](int32_t end) {
      int32_t allowed = 0;
      Ok(fn.CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi, int32_t(j), b, end - base.BandNow,
         static_cast<const SDatAdjstr*>(S.a), int32_t(kAdjstrs), static_cast<const SDatAdjstrLink*>(S.l),
         int32_t(kLinks), S.jt, S.bm, &allowed);
      return int32_t(std::lround((base.BandNow + allowed) * l.RatioLink[kAdjVel]));
    };
    // The link's reach is cut to the velocity band's own limits, widened to its base band where
    // that lies outside.
    const int32_t vHi = std::min(reach(base.BandMaxRng), std::max(v.BandMax, v.BandBase));
    const int32_t vLo = std::max(reach(base.BandMinRng), std::min(v.BandMin, v.BandBase));
    const QString n = QString::number(j + 1);
    for (int k = 0; k < kAdjstrs; ++k) {
      // Members of the link are skipped because InitManualTuning has already coloured their lamps.
      if (k == kAdjFf || (l.MaskLink & (1u << k))) continue;
      int32_t oHi = 0, oLo = 0;
      Ok(fn.CalcFactorOvershootTgtAdjsterRavEriZevi, vHi, S.a[k].BandNow, int32_t(k), &oHi);
      Ok(fn.CalcFactorOvershootTgtAdjsterRavEriZevi, vLo, S.a[k].BandNow, int32_t(k), &oLo);
      // Gray only if the factor is 100 at both ends of the velocity reach; a different value at
      // either end lights the lamp in the link's colour.
      const QColor c = oHi == 100 && oLo == 100 ? kLedGray : j == 0 ? kLedGreen : kLedYellow;
      for (const QString& img : {"imgIntrlckAdjstr" + Sfx(k) + "_" + n, "imgIntrlckAdjstrSetting" + Sfx(k) + "_" + n})
        if (TTuneIndicator* led = G(img)) {
          led->SetState(1);
          led->SetColors(c, c);
        }
    }
  }
}

void TManualPage::BlinkManualTuning() {
  if (form_->NoPage != 3) return;
  QWidget* g = C("cggManualTuningDgrGoodRespncFeedfrwrd");
  if (!g) return;
  // isHidden reports the gauge's own flag even when a parent is not shown, unlike isVisible. In
  // the test below, equality means the wanted and present states differ.
  const bool vis = manual::BlinkVisible(form_->NoPage, S, !g->isHidden());
  if (vis == g->isHidden()) g->setVisible(vis);
}

void InstallManualPage(TVozAzuTuningForm* form) {
  // The form is the QObject parent and deletes the page with itself. The callbacks hold a plain
  // pointer to the page, so they must not be called after that.
  auto* page = new TManualPage(form);
  TTuneWizard* z = form->Wizard;
  z->PrepManualTuning = [page] { return page->Prepare(); };
  z->ManualAdj = [page](wiz::SManualAdj* out) { return page->ManualAdj(out); };
  z->DeleteManualTbl = [page] { page->DeleteManualTbl(); };
}

}  // namespace tavi

#include "moc_ManualPage.cpp"
