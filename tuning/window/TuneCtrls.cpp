/*
 * Describes the tuning window's controls as one flat table, built once and then only read. Build
 * runs one function for the strips and one per page, each appending records through a shared
 * Builder, so a container has to be added before the controls that name it as parent. TuneCtrlDefs
 * keeps the finished table and FindTuneCtrl searches it by name through an index of positions.
 * Names are the link to the layout, which assembles many of them from the same suffixes, so a name
 * changed here has to change there as well. ComboItemCaptions stands apart and gives the fixed
 * items of some combos.
 */
#include "tuning/window/TuneCtrls.h"

#include <map>

namespace tavi::tune {

// The order is tied to titleCap and fmt in Page3, which are read with the same index: entry 1,
// Feedfrwrd, takes caption 155 and format 20. The grid shows the columns in another order, which
// the layout sets itself.
const char* const kAdjstrSuffix[6] = {"GainPos", "Feedfrwrd", "FreqBreakPI", "BandCntrlVel", "BandFiltrTrq",
                                      "BandCntrlCrrnt"};
// Row n takes caption 158 + n in Page3, so Respnc, row 2, has caption 160. The first and last rows
// are also named outright in the layout, to measure the separator of a column.
const char* const kContentRow[5] = {"Vibrtn", "AbnrmlNoise", "Respnc", "SupprssDistrbnc", "Overshoot"};
const char* const kPagePanel[6] = {"pnlSelectModel", "pnlMassTransport", "pnlTuningMethod",
                                   "pnlManualTuning", "pnlTestRun", "pnlSaveDataLogTuned"};

namespace {

using K = CtrlKind;

// The six gain rows of the record group and the test-run gains: suffix and caption.
constexpr std::pair<const char*, int> kGainRows[6] = {{"PG", 141},           {"FSG", 142},
                                                      {"PrptnlLoopVel", 143}, {"IntgrlLoopVel", 144},
                                                      {"TimeFiltrTrq", 146},  {"NoBandCntrlCrrnt", 147}};

// Collects the records in the order of the calls. That order is the order of the finished table,
// and with it the rule that parents come before children.
class Builder {
 public:
  std::vector<SCtrlDef> defs;
  // Hint stays -1 here; only Tool fills it. The tag means different things by kind: a format index
  // for an edit, a measuring group for some labels of page 0.
  void Add(const QString& name, K kind, const QString& parent, int caption = -1, int tag = 0, bool hidden = false) {
    defs.push_back({name, kind, parent, caption, -1, tag, hidden});
  }
  // The number goes into Hint and Caption stays -1, so the layout measures no text for a tool
  // button and gives those it places in a bar a square size instead.
  void Tool(const QString& name, const QString& bar, int hint, bool hidden = false) {
    defs.push_back({name, K::ToolButton, bar, -1, hint, 0, hidden});
  }
  // A label and the control it names.
  void Pair(const QString& lbl, int caption, const QString& ctrl, K kind, const QString& parent, int tag = 0) {
    // The label goes first and gets the caption; the tag goes to the control alone. A label that
    // needs a tag therefore has to be added with Add.
    Add(lbl, K::Label, parent, caption);
    Add(ctrl, kind, parent, -1, tag);
  }
};

// An empty parent stands for the window itself. The two strips and the six pages are the only
// records that have one.
void Strips(Builder& b) {
  b.Add("pnlModelInformation", K::Strip, "");
  b.Add("pnlSelectDisplay", K::Panel, "pnlModelInformation", 6);
  b.Pair("lblTypeInformation", 1, "pnlTypeInformation", K::Panel, "pnlModelInformation");
  b.Pair("lblLeadLength", 2, "pnlLeadLength", K::Panel, "pnlModelInformation");
  b.Pair("lblStrokeLength", 3, "pnlStrokeLength", K::Panel, "pnlModelInformation");
  b.Add("pnlButtonStation", K::Strip, "");
  // Back starts hidden. The layout still sizes and places it, because Next is positioned from its
  // right edge.
  b.Add("spdbtnBack", K::Button, "pnlButtonStation", 4, 0, true);
  b.Add("spdbtnNext", K::Button, "pnlButtonStation", 5);
  b.Add("spdbtnDspFormTactTimeCalc", K::Button, "pnlButtonStation", 139);
}

void Page0(Builder& b) {
  const QString p = "pnlSelectModel", g = "gpbSelectModel_SelectModel", r = "gpbSelectModelTuningLogData";
  b.Add(p, K::Page, "");
  b.Add(g, K::Group, p, 7);
  // Both rows have the same five fields, with New or Log in the middle of their names. The layout
  // builds the names the same way and lines the two rows up in shared columns.
  for (const char* side : {"New", "Log"}) {
    const QString s = side;
    if (s == "New") b.Add("rdbSelectModelNewTuningModel", K::Radio, g, 8);
    else {
      b.Add("rdbSelectModelLogTuningModel", K::Radio, g, 10);
      b.Add("spdbtnOpenFileDatRcrdAdjsted", K::Button, g);
      b.Add("lblNameFileDatRcrdAdjsted", K::Label, g);
    }
    b.Pair("lblSelectModel" + s + "KindData", 9, "cmbSelectModel" + s + "KindData", K::Combo, g);
    b.Pair("lblSelectModel" + s + "KindModel", 1, "cmbSelectModel" + s + "KindModel", K::EditCombo, g,
           s == "New" ? 1 : 4);
    b.Pair("lblSelectModel" + s + "KindModelLead", 2, "cmbSelectModel" + s + "KindModelLead", K::Combo, g);
    b.Pair("lblSelectModel" + s + "KindModelStroke", 3, "edtSelectModel" + s + "KindModelStroke", K::Edit, g,
           s == "New" ? 0 : 1);
    b.Pair("lblSelectModel" + s + "KindModelTypeDirInstll", 73, "cmbSelectModel" + s + "KindModelTypeDirInstll",
           K::Combo, g);
  }
  b.Add("bitbtnSelectModelDoubleDecrement", K::Button, g, 12);
  b.Add("bitbtnSelectModelDecrement", K::Button, g, 13);
  b.Add("edtSelectModelNumerator", K::Edit, g, -1, 2);
  b.Add("bitbtnSelectModelIncrement", K::Button, g, 14);
  b.Add("bitbtnSelectModelDoubleIncrement", K::Button, g, 15);
  b.Add("lblSelectModelDenominato", K::Label, g, 16);

  b.Add(r, K::Group, p, 11);
  b.Pair("lblModelLogKindDataNoData", 140, "pnlModelLogKindDataNoData", K::Panel, r);
  b.Pair("lblModelLogKindDataSlcted", 1, "pnlModelLogKindDataSlcted", K::Panel, r);
  b.Pair("lblLeadLogKindDataSlcted", 2, "pnlLeadLogKindDataSlcted", K::Panel, r);
  b.Pair("lblStrokeLogKindDataSlcted", 3, "pnlStrokeLogKindDataSlcted", K::Panel, r);
  b.Add("lblSelectModelGainOut", K::Label, r, 188);
  b.Pair("lblNoGainSaved", 187, "pnlNoGain", K::Panel, r);
  // Hidden at first, as it covers the same rectangle as pnlNoGain: the layout gives both the same
  // corner and size.
  b.Add("cmbNoGain", K::Combo, r, -1, 0, true);
  b.Add("lblSelectModelGainTuned", K::Label, r, 25);
  b.Pair("lblNoGainAdjsted", 187, "pnlNoGainAdjsted", K::Panel, r);
  for (const auto& [sfx, cap] : kGainRows) {
    // Tag 1 makes the layout count this label when it measures the gain label column. The labels
    // of the tuned gains come from Pair and have tag 0, but they carry the same captions, so the
    // measured width fits them too.
    b.Add(QStringLiteral("lblSelectModelGainOut_") + sfx, K::Label, r, cap, 1);
    b.Add(QStringLiteral("pnlSelectModelGainOut_") + sfx, K::Panel, r);
    b.Pair(QStringLiteral("lblSelectModelGainTuned_") + sfx, cap, QStringLiteral("pnlSelectModelGainTuned_") + sfx,
           K::Panel, r);
  }
  b.Add("lblSelectModelSystemIdentification", K::Label, r, 26);
  const std::pair<const char*, int> ident[3] = {{"Jt", 27}, {"Bm", 28}, {"Dm", 29}};
  for (const auto& [sfx, cap] : ident) {
    // Tag 2 puts the label into the second measuring group, the one that sets the width reserved
    // before the identification panels.
    b.Add(QStringLiteral("lblSelectModelSystemIdentification_") + sfx, K::Label, r, cap, 2);
    b.Add(QStringLiteral("pnlSelectModelSystemIdentification_") + sfx, K::Panel, r);
  }
  b.Add("lblSelectModelMassTransport", K::Label, r, 30, 0, true);
  b.Add("lblSelectModelMassTransport_JL", K::Label, r, 31, 1);
  b.Add("pnlSelectModelMassTransport_JL", K::Panel, r);
  b.Pair("lblSelectModelTuningRule", 32, "pnlSelectModelTuningRule", K::Panel, r);
  b.Pair("lblSelectModelBaseGain", 54, "pnlSelectModelBaseGain", K::Panel, r);
  b.Pair("lblSelectModelTypeDirAdjstManu", 55, "pnlSelectModelTypeDirAdjstManu", K::Panel, r);
  b.Pair("lblSelectModelTypeCntntAdjstManu", 56, "pnlSelectModelTypeCntntAdjstManu", K::Panel, r);
  b.Pair("lblSelectModelComment", 33, "edtSelectModelComment", K::Edit, r, 3);
  // These labels have no caption number; the layout reserves their width from captions 178 to 180
  // plus 6 W.
  for (const char* v : {"lblVerAtrDatActuator", "lblVerDatLmtAdjst", "lblVerDatAdjstManuEasily"}) b.Add(v, K::Label, p);
}

// A chart tool bar: the items of the list in order.
void ChartBar(Builder& b, const QString& bar, const QString& parent, const std::vector<std::pair<QString, int>>& items,
              const QString& hiddenCsv) {
  b.Add(bar, K::ToolBar, parent);
  for (const auto& [name, hint] : items) {
    // A negative hint marks a separator, since a tool button needs a hint number. An empty
    // hiddenCsv matches no name, so all buttons of the list start visible.
    if (hint < 0) b.Add(name, K::Separator, bar);
    else b.Tool(name, bar, hint, name == hiddenCsv);
  }
}

// A bar's hidden tool buttons (the speed buttons' hints; they never show).
void HiddenTools(Builder& b, const QString& bar, const std::vector<std::pair<QString, int>>& items) {
  // These buttons exist beside the speed buttons of the same bar. They are absent from the
  // layout's item lists, so they take up no room there and keep an empty rectangle.
  for (const auto& [name, hint] : items) b.Tool(name, bar, hint, true);
}

void Page1(Builder& b) {
  const QString p = "pnlMassTransport", s = "gpbMassTransportSettingSystem", r = "gpbMassTransportResultRun";
  b.Add(p, K::Page, "");
  b.Add("rdbMassTransportAssignment", K::Radio, p, 35);
  // Edit tags 4 to 10 on this page are positions in the layout's format table: 4 stands for four
  // digits and one decimal, 5 and 6 for five digits and two.
  b.Pair("lblMassTransportAssignment", 166, "edtMassTransportAssignment", K::Edit, p, 4);
  b.Add("rdbMassTransportSystemIdentification", K::Radio, p, 37);
  b.Add(s, K::Group, p, 38);
  b.Pair("lblMassTransportStartPosition", 39, "edtMassTransportStartPosition", K::Edit, s, 5);
  b.Pair("lblMassTransportEndPosition", 40, "edtMassTransportEndPosition", K::Edit, s, 6);
  b.Pair("lblMassTransport_MassTransport", 166, "edtMassTransport_MassTransport", K::Edit, s, 7);
  b.Pair("lblMassTransportAcceleration", 41, "edtMassTransportAcceleration", K::Edit, s, 8);
  b.Pair("lblMassTransportDeceleration", 42, "edtMassTransportDeceleration", K::Edit, s, 9);
  b.Pair("lblMassTransportVelocity", 43, "edtMassTransportVelocity", K::Edit, s, 10);
  b.Pair("lblSlctFinPosSysIdentify", 200, "cmbSlctFinPosSysIdentify", K::Combo, s, 11);
  b.Add("bitbtnSetPtnRunFastestSysIdentify", K::Button, s, 131);
  b.Add("bitbtnMassTransportStartSystemIdentification", K::Button, s, 44);
  b.Add("bitbtnMassTransportStopSystemIdentification", K::Button, s, 45);
  b.Add(r, K::Group, p, 46);
  b.Pair("lblMassTransport_Jt", 47, "pnlMassTransport_Jt", K::Panel, r);
  b.Pair("lblMassTransport_Bm", 48, "pnlMassTransport_Bm", K::Panel, r);
  b.Pair("lblMassTransport_Dm", 49, "pnlMassTransport_Dm", K::Panel, r);
  b.Add("pnlMassTransportIdentificationGraph", K::Panel, r);
  // Prefix of the separator names. The layout repeats it and decides by the ending: the one that
  // ends in Left, but not in CenterLeft, gets a fixed width of 10.
  const QString t = "tlbtnMassTransportResultRunGraphSeparator";
  ChartBar(b, "tlbMassTransportResultRunGraphTop", "pnlMassTransportIdentificationGraph",
           {{t + "Left", -1},
            {"spdbtnSaveCsvBitmapMovResultSysIdentify", 170},
            {t + "CenterLeft", -1},
            {"spdbtnCopyToClipboardBitmapMovResultSysIdentify", 171},
            {t + "Center", -1},
            {"spdbtnMassTransportResultRunGraphHorizontalExtension", 172},
            {"spdbtnMassTransportResultRunGraphHorizontalReduction", 173},
            {t + "CenterRight", -1},
            {"spdbtnMassTransportResultRunGraphVerticalExtension", 174},
            {"spdbtnMassTransportResultRunGraphVerticalReduction", 175},
            {t + "Right", -1}},
           QString());
  HiddenTools(b, "tlbMassTransportResultRunGraphTop",
              {{"tlbtnSaveCsvBitmapMovResultSysIdentify", 170},
               {"tlbtnCopyToClipboardBitmapMovResultSysIdentify", 171},
               {"tlbtnMassTransportResultRunGraphHorizontalExtension", 172},
               {"tlbtnMassTransportResultRunGraphHorizontalReduction", 173},
               {"tlbtnMassTransportResultRunGraphVerticalExtension", 174},
               {"tlbtnMassTransportResultRunGraphVerticalReduction", 175}});
  b.Add("rdbMassTransportResultRunGraphVelocity", K::Radio, "tlbMassTransportResultRunGraphTop", 93);
  b.Add("rdbMassTransportResultRunGraphCurrent", K::Radio, "tlbMassTransportResultRunGraphTop", 148);
  // Starts hidden; the layout only gives it a size, so its position stays 0, 0.
  b.Add("edtBandFilterState", K::Edit, p, -1, 0, true);
}

void Page2(Builder& b) {
  const QString p = "pnlTuningMethod";
  b.Add(p, K::Page, "");
  b.Pair("lblNoGainAdjsting", 184, "cmbNoGainAdjsting", K::Combo, p);
  b.Add("rdbTuningMethodSetStandardControlZone", K::Radio, p, 51);
  b.Add("rdbTuningMethodSimpleTuning", K::Radio, p, 52);
  b.Pair("lblTuningMethodTuningRule", 32, "cmbTuningMethodTuningRule", K::Combo, p);
  b.Add("rdbTuningMethodSimpleManual", K::Radio, p, 53);
  // The label's name is spelled with a double n, unlike its neighbours. The layout uses the same
  // spelling, so both have to change together.
  b.Pair("lblTunningMethodBaseGain", 54, "cmbTuningMethodBaseGain", K::Combo, p);
  b.Pair("lblTuningMethodDirectionality", 55, "cmbTuningMethodDirectionality", K::Combo, p);
}

void Page3(Builder& b) {
  const QString p = "pnlManualTuning", g = "gpbManualTuningAdjustDirAndDgr", s = "pnlManualTuningSetting";
  b.Add(p, K::Page, "");
  b.Pair("lblManualTuningBaseGain", 54, "pnlManualTuningBaseGain", K::Panel, p);
  b.Pair("lblManualTuningDirectionality", 55, "pnlManualTuningDirectionality", K::Panel, p);
  b.Pair("lblManualTuningContents", 56, "cmbManualTuningContents", K::Combo, p);
  b.Add("chkManualTuningSeasonViscs", K::Check, p, 149);
  b.Add(s, K::Panel, p);
  b.Add(g, K::Group, s, 165);
  for (int row = 0; row < 5; ++row) {
    b.Add(QStringLiteral("pnlManualTuningDirAndDgrTitleCntnts") + kContentRow[row], K::Panel, g, 158 + row);
    b.Add(QStringLiteral("bvlManualTuningDirAndDgrTitleCntnts") + kContentRow[row], K::Bevel, g);
  }
  // Both arrays run in the order of kAdjstrSuffix, not in caption order. A new adjuster needs an
  // entry in all three.
  const int titleCap[6] = {150, 155, 151, 152, 153, 154};
  const int fmt[6] = {17, 20, 18, 19, 22, 21};
  for (int a = 0; a < 6; ++a) {
    const QString x = kAdjstrSuffix[a];
    const QString title = "pnlManualTuningDirAndDgrTitleAdjstr" + x, col = "pnlManualTuningDirAndDgr" + x;
    b.Add(title, K::Panel, g);
    b.Add("lblManualTuning" + x, K::Label, title, titleCap[a]);
    b.Add("lblManualTuningDgrBad" + x, K::Label, title, 163);
    b.Add("lblManualTuningDgrGood" + x, K::Label, title, 164);
    b.Add("imgIntrlckAdjstr" + x + "_1", K::Led, title);
    b.Add("imgIntrlckAdjstr" + x + "_2", K::Led, title);
    b.Add(col, K::Panel, g);
    // BandCntrlVel has no gauges in the Overshoot row, but it keeps the direction panel and its
    // two arrows, so the rows of all columns still line up.
    const int rows = x == "BandCntrlVel" ? 4 : 5;
    for (int row = 0; row < 5; ++row) {
      const QString rn = kContentRow[row];
      const QString dir = "pnlManualTuningDir" + rn + x;
      b.Add(dir, K::Panel, col);
      b.Add("imgAllowLeft" + rn + x, K::Arrow, dir);
      b.Add("imgAllowRight" + rn + x, K::Arrow, dir);
      if (row < rows) {
        b.Add("cggManualTuningDgrBad" + rn + x, K::Gauge, col);
        b.Add("cggManualTuningDgrGood" + rn + x, K::Gauge, col);
      }
      if (row < 4) b.Add("bvlManualTuningDir" + QString::number(row + 1) + x, K::Bevel, col);
    }
    b.Add("shpManualTuningSeparator" + x, K::Shape, col);
  }
  for (int a = 0; a < 6; ++a) {
    const QString x = kAdjstrSuffix[a], pn = "pnlManualTuningSetting" + x;
    b.Add(pn, K::Panel, s);
    b.Add("lblManualTuningSetting" + x, K::Label, pn, titleCap[a]);
    b.Add("imgIntrlckAdjstrSetting" + x + "_1", K::Led, pn);
    b.Add("imgIntrlckAdjstrSetting" + x + "_2", K::Led, pn);
    b.Add("lblManualTuningMin" + x, K::Label, pn);
    b.Add("lblManualTuningMax" + x, K::Label, pn);
    b.Add("slbManualTuningSetting" + x, K::ScrollBar, pn);
    b.Add("cggManualTuningFactorSettingBand" + x, K::Gauge, pn);
    b.Add("edtManualTuningSetting" + x, K::Edit, pn, -1, fmt[a]);
    if (x == "BandFiltrTrq") b.Add("chkDsbFilter", K::Check, pn, 226);
  }
  for (int i = 1; i <= 2; ++i) {
    const QString n = QString::number(i), pn = "pnlManualTuningSettingAdjstrIntrlck" + n;
    b.Add(pn, K::Panel, s);
    b.Add("imgAdjstrIntrlck_" + n, K::Led, pn);
    b.Add("lblManualTuningSettingAdjstrIntrlck" + n, K::Label, pn, 155 + i);
    b.Add("slbManualTuningSettingAdjstrIntrlck" + n, K::ScrollBar, pn);
  }
}

void Page4(Builder& b) {
  const QString p = "pnlTestRun", m = "gpbTestRunSimpleTuningSetting", mm = "gpbTestRunSimpleManualTuning",
                l = "gpbTestRunMassTransport", gn = "gpbTestRunGainTuned", s = "gpbTestRunSetting",
                r = "gpbTestRunResultGraph";
  b.Add(p, K::Page, "");
  b.Add(m, K::Group, p, 58);
  // Hidden, yet its position matters: the layout takes its top as the first row of the manual
  // group below.
  b.Add("lblTestRunTuningRule", K::Label, m, 32, 0, true);
  b.Add("pnlTestRunTuningRule", K::Panel, m);
  b.Add(mm, K::Group, p, 59);
  b.Pair("lbllTestRunBaseGain", 54, "pnlTestRunBaseGain", K::Panel, mm);
  b.Pair("lblTestRunDirectionality", 55, "pnlTestRunDirectionality", K::Panel, mm);
  b.Pair("lblTestRunContents", 56, "pnlTestRunContents", K::Panel, mm);
  // The group starts hidden, but the layout keeps its space, so the gain group below need not move
  // if this one is shown.
  b.Add(l, K::Group, p, 129, 0, true);
  b.Pair("lblTestRunMassTransport", 166, "edtTestRunMassTransport", K::Edit, l, 7);
  b.Add(gn, K::Group, p, 198);
  b.Pair("lblTestRunGainDsp", 197, "cmbTestRunGainDsp", K::Combo, gn);
  b.Pair("lblTestRunNoGainAdjsted", 187, "pnlTestRunNoGainAdjsted", K::Panel, gn);
  for (const auto& [sfx, cap] : kGainRows)
    b.Pair(QStringLiteral("lblTestRunGainTuned_") + sfx, cap, QStringLiteral("pnlTestRunGainTuned_") + sfx, K::Panel,
           gn);
  b.Add(s, K::Group, p, 60);
  b.Pair("lblTestRunStartPosition", 39, "edtTestRunStartPosition", K::Edit, s, 11);
  b.Pair("lblTestRunEndPosition", 40, "edtTestRunEndPosition", K::Edit, s, 12);
  b.Pair("lblTestRunVelocity", 43, "edtTestRunVelocity", K::Edit, s, 15);
  b.Pair("lblTestRunAcceleration", 41, "edtTestRunAcceleration", K::Edit, s, 13);
  b.Pair("lblTestRunDeceleration", 42, "edtTestRunDeceleration", K::Edit, s, 14);
  const std::pair<const char*, int> times[6] = {{"AccelerationTime", 61},     {"DecelerationTime", 62},
                                                {"UniformVelocityTime", 63},  {"AccelerationDistance", 64},
                                                {"DecelerationDistance", 65}, {"UniformVelocityDistance", 66}};
  // Label and panel share a suffix and start hidden together. The layout derives the label's name
  // by swapping the first three letters of the panel's, so the prefixes have to stay pnl and lbl.
  for (const auto& [sfx, cap] : times) {
    b.Add(QStringLiteral("lblTestRun") + sfx, K::Label, s, cap, 0, true);
    b.Add(QStringLiteral("pnlTestRun") + sfx, K::Panel, s, -1, 0, true);
  }
  b.Pair("lblNoGainTestRun", 177, "cmbNoGainTestRun", K::Combo, s);
  b.Pair("lblSlctFinPosTestRun", 200, "cmbSlctFinPosTestRun", K::Combo, s, 12);
  b.Pair("lblAccMode", 219, "cmbAccMode", K::Combo, s);
  b.Add("bitbtnTestRunStartTestRun", K::Button, s, 67);
  b.Add("bitbtnTestRunStopTestRun", K::Button, s, 45);
  b.Add(r, K::Group, p, 68);
  b.Add("lblNameFileCmprRsltTestRun", K::Label, r);
  b.Add("pnlTestRunResultGraph", K::Panel, r);
  const QString t = "tlbtnTestRunResultGraphSeparator";
  // The last argument names the one button of this list that starts hidden. The layout gives a
  // hidden item no room, so the next one closes up.
  ChartBar(b, "tlbTestRunResultGraphTop", "pnlTestRunResultGraph",
           {{t + "Left", -1},
            {"spdbtnOpenBsmks", 211},
            {"spdbtnSaveBsmks", 210},
            {"ToolButton1", -1},
            {"spdbtnSaveCsvBitmapTestRunResult", 170},
            {t + "CenterLeft", -1},
            {"spdbtnCopyToClipboardBitmapTestRunResult", 171},
            {t + "Center", -1},
            {"spdbtnZoomInLeftAxisTestRunResult", 172},
            {"spdbtnZoomOutLeftAxisTestRunResult", 173},
            {t + "CenterRight", -1},
            {"spdbtnZoomInBottomAxisTestRunResult", 174},
            {"spdbtnZoomOutBottomAxisTestRunResult", 175},
            {t + "Right", -1}},
           "spdbtnSaveCsvBitmapTestRunResult");
  HiddenTools(b, "tlbTestRunResultGraphTop",
              {{"tlbtnSaveCsvBitmapTestRunResult", 170},
               {"tlbtnCopyToClipboardBitmapTestRunResult", 171},
               {"tlbtnZoomInLeftAxisTestRunResult", 172},
               {"tlbtnZoomOutLeftAxisTestRunResult", 173},
               {"tlbtnZoomInBottomAxisTestRunResult", 174},
               {"tlbtnZoomOutBottomAxisTestRunResult", 175}});
  b.Add("rdbDspSeriesVelTestRunResult", K::Radio, "tlbTestRunResultGraphTop", 93);
  b.Add("rdbDspSeriesCurTestRunResult", K::Radio, "tlbTestRunResultGraphTop", 148);
  b.Add("chkDspTimeCnvrgnc", K::Check, "tlbTestRunResultGraphTop", 190, 0, true);
}

void Page5(Builder& b) {
  b.Add("pnlSaveDataLogTuned", K::Page, "");
  b.Add("bitbtnSaveDataSave", K::Button, "pnlSaveDataLogTuned", 97);
  b.Add("bitbtnSaveDataOverWrt", K::Button, "pnlSaveDataLogTuned", 128);
}

std::vector<SCtrlDef> Build() {
  Builder b;
  Strips(b);
  Page0(b);
  Page1(b);
  Page2(b);
  Page3(b);
  Page4(b);
  Page5(b);
  // The move is written out because defs is a member: returning a member of a local object would
  // copy the vector.
  return std::move(b.defs);
}

}  // namespace

const std::vector<SCtrlDef>& TuneCtrlDefs() {
  // Built on the first call and not changed afterwards, so the pointers FindTuneCtrl hands out
  // stay valid while the program runs.
  static const std::vector<SCtrlDef> defs = Build();
  return defs;
}

const SCtrlDef* FindTuneCtrl(const QString& name) {
  // Maps a name to its position, which saves a walk through several hundred records at each
  // lookup. If a name occurred twice, emplace would keep the first.
  static const std::map<QString, size_t> index = [] {
    std::map<QString, size_t> m;
    const auto& d = TuneCtrlDefs();
    for (size_t i = 0; i < d.size(); ++i) m.emplace(d[i].Name, i);
    return m;
  }();
  const auto it = index.find(name);
  // Null for a name that is not in the table; callers have to check.
  return it == index.end() ? nullptr : &TuneCtrlDefs()[it->second];
}

std::vector<int> ComboItemCaptions(const QString& combo, int capTuningMethod, int flgSMotionMode) {
  if (combo == "cmbSelectModelNewKindModelTypeDirInstll" || combo == "cmbSelectModelLogKindModelTypeDirInstll")
    return {110, 111};
  if (combo == "cmbSlctFinPosSysIdentify" || combo == "cmbSlctFinPosTestRun") return {202, 201};
  if (combo == "cmbTuningMethodTuningRule") return {101, 102, 103, 104};
  if (combo == "cmbTuningMethodDirectionality" || combo == "cmbManualTuningContents") return {106, 107, 108, 109};
  if (combo == "cmbTestRunGainDsp") {
    // Only a capability of exactly 1 adds caption 25, and it goes in front, so caption 193 moves
    // from index 0 to index 1.
    if (capTuningMethod == 1) return {25, 193};
    return {193};
  }
  if (combo == "cmbAccMode") {
    // Here the extra item goes last, so caption 217 keeps index 0 with either flag. The layout
    // asks for the lists with 1 and 1 and so measures the longest version.
    if (flgSMotionMode == 1) return {217, 218};
    return {217};
  }
  return {};
}

}  // namespace tavi::tune
