/*
 * Computes a rectangle for every control and the client size of the tuning window from the font
 * measures it is given, without touching a widget. A Layout object first gives each control of the
 * table a size, then places them page by page, sizes the window for the largest page and stretches
 * the pages to fill it. All steps share one map of rectangles, so a later page reads what an
 * earlier one has set and the order in Run matters. Positions are relative to the control's
 * parent, which has to be kept in mind when two rectangles are compared.
 */
#include "tuning/window/TuneLayout.h"

#include <algorithm>
#include <initializer_list>

#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"

namespace tavi::tune {

namespace {

// Integer digits, decimals and type (0 decimal, 3 text) of the window's
// 36 field formats.
struct SFrmtLen {
  int digit, decimal, type;
};
// The index is what the Tag of an edit holds, and the page code also uses it directly, as in
// L(27). Entries must therefore not be moved; the first line ends with index 8, the second with
// 17.
constexpr SFrmtLen kFrmt[36] = {
    {5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {32, 0, 3}, {4, 1, 0}, {5, 2, 0}, {5, 2, 0}, {3, 3, 0}, {1, 2, 0},
    {1, 2, 0}, {4, 2, 0}, {5, 2, 0}, {5, 2, 0}, {1, 2, 0}, {1, 2, 0}, {4, 2, 0}, {1, 6, 0}, {6, 0, 0},
    {6, 0, 0}, {6, 0, 0}, {6, 0, 0}, {6, 0, 0}, {6, 0, 0}, {4, 3, 0}, {4, 3, 0}, {4, 3, 0}, {4, 3, 0},
    {8, 0, 3}, {20, 0, 3}, {4, 3, 0}, {6, 0, 3}, {20, 0, 3}, {4, 3, 0}, {6, 0, 3}, {34, 0, 3}, {28, 0, 3}};

constexpr int kLenDsp = 12;  // longest decimal text of the display formats
// Decimals of the identification values: Jt and Bm, Dm.
constexpr int kDecJtBm = 9, kDecDm = 6;

// The layout of one window, step by step as the construction runs it.
class Layout {
 public:
  // Keeps a reference to the input, which has to outlive the object. Every control gets its
  // starting size here, before any placement, because the placement rules align by width and
  // height.
  explicit Layout(const SLayoutIn& in) : in_(in), W(in.W), H(in.H), E(in.E), B(in.H + 16) {
    block_ = RavLangBlock(in.codeLang);
    for (const SCtrlDef& d : TuneCtrlDefs()) InitSize(d);
  }

  // The order follows what the steps read: Page0 uses the strip panels' widths, Page4 the gain
  // panel of Page0 and the edits of Page1, Page5 the record group. SizeForm needs the natural size
  // of all pages, and Fit needs the client size from SizeForm.
  SLayoutOut Run() {
    Strips();
    Page0();
    Page1();
    Page2();
    Page3Size();
    Page3Pos();
    Page4();
    Page5();
    SizeForm();
    Fit();
    SLayoutOut out;
    out.rect = std::move(r_);
    out.client = QSize(cw_, ch_);
    return out;
  }

 private:
  const SLayoutIn& in_;
  const int W, H, E, B;
  int block_ = 0;
  std::map<QString, QRect> r_;
  int cw_ = 0, ch_ = 0;

  // Creates an empty rectangle for an unknown name. A misspelled name therefore raises no error
  // but ends up as an extra entry in the result, and the control it was meant for stays unplaced.
  QRect& R(const QString& n) { return r_[n]; }
  QString Cap(int n) const { return RavCaptionOf(block_, n); }
  int Tw(int cap) const { return in_.textWidth(Cap(cap)); }
  int CapOf(const QString& n) const {
    const SCtrlDef* d = FindTuneCtrl(n);
    return d ? d->Caption : -1;
  }
  // Length of a field in characters: format 5, with five digits and two decimals, gives 9; format
  // 2, with five digits, gives 6; text format 3 gives 33. The caller must pass an index from 0 to
  // 35, as nothing is checked here.
  int L(int f) const {
    const SFrmtLen& k = kFrmt[f];
    return k.type == 0 && k.decimal > 0 ? k.digit + k.decimal + 2 : k.digit + 1;
  }
  // A value panel showing numbers of one integer digit and these decimals:
  // 12 "W" wide, wider where the font's digits need it for the longest text
  // (every digit the font's widest).
  int ValuePanelWidth(int decimals) const {
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
      if (in_.textWidth(QString(QChar(d))) > in_.textWidth(QString(widest))) widest = QChar(d);
    // With nine decimals this is a text of 11 characters, measured whole; panelPad is added to the
    // text's side only, not to the 12 W it is compared with.
    const QString longest = QString(widest) + u'.' + QString(decimals, widest);
    return std::max(W * kLenDsp, in_.textWidth(longest) + in_.panelPad);
  }
  // Widest item of a combo with fixed items, + 30.
  int ComboFit(const QString& n) {
    int w = 0;
    // Passing 1 and 1 asks for the longest item lists, so the width also holds the items that
    // appear only with these settings.
    for (int c : ComboItemCaptions(n, 1, 1)) w = std::max(w, Tw(c));
    return w + 30;
  }

  // First size by kind. Kinds outside the switch, such as groups, pages, gauges and bevels, start
  // empty and rely on the page code. A label that is not resized later keeps the caption width
  // from here, which MaxTagWidth and LabelBefore use.
  void InitSize(const SCtrlDef& d) {
    QRect& q = R(d.Name);
    const int tw = d.Caption >= 0 ? Tw(d.Caption) : 0;
    switch (d.Kind) {
      case CtrlKind::Label: q.setSize({tw, H}); break;
      case CtrlKind::Edit:
      case CtrlKind::Combo:
      case CtrlKind::EditCombo:
      case CtrlKind::Panel: q.setSize({W * 6, E}); break;
      case CtrlKind::Radio: q.setSize({tw + 5 * W, H}); break;
      case CtrlKind::Check: q.setSize({tw + 30, H}); break;
      case CtrlKind::Button: q.setSize({tw + 7 * W, B}); break;
      default: break;
    }
  }

  // Placement rules.
  void At(const QString& n, int left, int top) { R(n).moveTo(left, top); }
  void Left(const QString& n, int left) { R(n).moveLeft(left); }
  void Top(const QString& n, int top) { R(n).moveTop(top); }
  void Size(const QString& n, int w, int h) { R(n).setSize({w, h}); }
  void Width(const QString& n, int w) { R(n).setWidth(w); }
  void Height(const QString& n, int h) { R(n).setHeight(h); }
  // Not QRect::right(), which by Qt's convention is one less than left plus width. Here Right is
  // the first free column, so After with distance 0 makes two controls touch without overlap.
  int Right(const QString& n) { return R(n).left() + R(n).width(); }
  int Bottom(const QString& n) { return R(n).top() + R(n).height(); }
  // Compares raw rectangles, so the name and the others must share a parent. Controls that only
  // touch do not count as covering.
  bool CoversAny(const QString& n, std::initializer_list<QString> others) {
    for (const QString& o : others)
      if (R(n).intersects(R(o))) return true;
    return false;
  }
  // Vertical only; both heights must be final. A 16 high label on a 20 high edit at top 50 goes to
  // 52.
  void CentreOn(const QString& n, const QString& x) { Top(n, R(x).top() + (R(x).height() - R(n).height()) / 2); }
  // Positions the label from the control, so the control has to be placed first. The label keeps
  // its width, and a longer caption reaches further left.
  void LabelBefore(const QString& lbl, const QString& x, int gap) {
    Left(lbl, R(x).left() - R(lbl).width() - gap);
    CentreOn(lbl, x);
  }
  void RightAlign(const QString& n, const QString& x) { Left(n, Right(x) - R(n).width()); }
  void Below(const QString& n, const QString& x, int d) { Top(n, Bottom(x) + d); }
  void After(const QString& n, const QString& x, int d) { Left(n, Right(x) + d); }

  // ---- Strips ----
  void Strips() {
    // The panel is made as wide as the widest of six captions, its own caption 6 among them, so it
    // needs no new size if it shows another of them.
    int titles = 0;
    for (int c : {6, 34, 50, 53, 57, 95}) titles = std::max(titles, Tw(c));
    Size("pnlSelectDisplay", W + titles, E);
    const int n = in_.lenTypeName;
    // Names shorter than 20 characters get the same 21 W; from 20 on the width grows by one W a
    // character, so 24 characters give 25 W.
    Size("pnlTypeInformation", n < 20 ? 21 * W : W * (n + 1), E);
    Size("pnlLeadLength", 6 * W, E);
    Size("pnlStrokeLength", 6 * W, E);
    At("pnlSelectDisplay", 15, 5);
    After("lblTypeInformation", "pnlSelectDisplay", 15);
    CentreOn("lblTypeInformation", "pnlSelectDisplay");
    // A chain: each label follows the panel before it, and each panel its own label. The empty
    // prev marks the first pair, whose label is already placed.
    for (auto [lbl, pnl, prev] : {std::tuple<const char*, const char*, const char*>{"lblTypeInformation", "pnlTypeInformation", ""},
                                  {"lblLeadLength", "pnlLeadLength", "pnlTypeInformation"},
                                  {"lblStrokeLength", "pnlStrokeLength", "pnlLeadLength"}}) {
      if (*prev) {
        After(lbl, prev, 10);
        Top(lbl, R("lblTypeInformation").top());
      }
      After(pnl, lbl, 10);
      Top(pnl, 5);
    }
    const int next = std::max(Tw(5), Tw(98)) + 7 * W;
    Size("spdbtnBack", next, B);
    Size("spdbtnNext", next, B);
    At("spdbtnBack", 15, 5);
    After("spdbtnNext", "spdbtnBack", 10);
    Top("spdbtnNext", 5);
    Size("spdbtnDspFormTactTimeCalc", Tw(139) + 7 * W, B);
    // Takes the same corner as Back for now; Fit moves Back to the right end of the strip.
    At("spdbtnDspFormTactTimeCalc", 15, 5);
    Size("pnlModelInformation", Right("pnlStrokeLength") + 15, E + 10);
    Size("pnlButtonStation", Right("spdbtnNext") + 15, B + 10);
  }

  // ---- Page 0 ----
  void Page0() {
    const QString rows[2] = {"New", "Log"};
    const char* cols[5] = {"KindData", "KindModel", "KindModelLead", "KindModelStroke", "KindModelTypeDirInstll"};
    auto lbl = [&](const QString& s, int c) { return "lblSelectModel" + s + cols[c]; };
    auto fld = [&](const QString& s, int c) {
      return (c == 3 ? "edtSelectModel" : "cmbSelectModel") + s + cols[c];
    };
    // Both rows use the same five widths, which keeps their columns aligned. Format 27 comes to 9
    // characters, so at a W of 7 the first combo is 63 + 30 = 93 wide.
    for (const QString& s : rows) {
      Size(fld(s, 0), W * L(27) + 30, E);
      Size(fld(s, 1), R("pnlTypeInformation").width() + 30, E);
      Size(fld(s, 2), R("pnlLeadLength").width() + 30, E);
      Size(fld(s, 3), 5 * W + R("pnlStrokeLength").width(), E);
      Size(fld(s, 4), Tw(110) + 30, E);
    }
    // Columns: each starts 10 after the wider of the previous column's label and field.
    int left = 30;
    for (int c = 0; c < 5; ++c) {
      for (const QString& s : rows) {
        Left(lbl(s, c), left);
        Left(fld(s, c), left);
      }
      // Measuring the New row is enough: the Log row has the same captions and was given the same
      // field widths.
      left += std::max(R(lbl("New", c)).width(), R(fld("New", c)).width()) + 10;
    }
    At("rdbSelectModelNewTuningModel", 20, H + 10);
    for (int c = 0; c < 5; ++c) {
      Below(lbl("New", c), "rdbSelectModelNewTuningModel", 4);
      Below(fld("New", c), lbl("New", c), 3);
    }
    Left("rdbSelectModelLogTuningModel", 20);
    Below("rdbSelectModelLogTuningModel", fld("New", 0), 10);
    Size("edtSelectModelNumerator", W * L(2), E);
    // The height of the edit serves as the side of the square step buttons around it and of the
    // file button.
    const int step = R("edtSelectModelNumerator").height();
    const QString open = "spdbtnOpenFileDatRcrdAdjsted";
    Size(open, step, step);
    After(open, "rdbSelectModelLogTuningModel", 5);
    CentreOn(open, "rdbSelectModelLogTuningModel");
    Width("lblNameFileDatRcrdAdjsted", 30 * W);
    After("lblNameFileDatRcrdAdjsted", open, 10);
    CentreOn("lblNameFileDatRcrdAdjsted", open);
    for (int c = 0; c < 5; ++c) {
      // Hangs from the file button, not from the radio button beside it, because the file button
      // is centred on that one and reaches lower when E exceeds H.
      Below(lbl("Log", c), open, 4);
      Below(fld("Log", c), lbl("Log", c), 3);
    }
    const char* stepBtn[4] = {"bitbtnSelectModelDoubleDecrement", "bitbtnSelectModelDecrement",
                              "bitbtnSelectModelIncrement", "bitbtnSelectModelDoubleIncrement"};
    for (const char* b : stepBtn) {
      Size(b, step, step);
      Below(b, fld("Log", 0), 8);
    }
    // The edit lines up with the lead column, and the step buttons are set outwards from it. With
    // the edit at 300 and a step of 20, the decrement buttons stand at 250 and 270, which leaves
    // 10 before the edit.
    Left("edtSelectModelNumerator", R(fld("New", 2)).left());
    Top("edtSelectModelNumerator", R(stepBtn[0]).top());
    Left(stepBtn[0], R("edtSelectModelNumerator").left() - 2 * step - 10);
    After(stepBtn[1], stepBtn[0], 0);
    After(stepBtn[2], "edtSelectModelNumerator", 10);
    After(stepBtn[3], stepBtn[2], 0);
    // Wide enough for "/" and the largest count.
    Width("lblSelectModelDenominato", in_.textWidth(Cap(16) + QStringLiteral("32767")));
    After("lblSelectModelDenominato", stepBtn[3], 10);
    CentreOn("lblSelectModelDenominato", stepBtn[3]);
    // Has to run before the groups are sized, since the widths and heights below read the panels
    // it places and extraRight_.
    RecordGroup();
    const QString g = "gpbSelectModel_SelectModel", rg = "gpbSelectModelTuningLogData";
    At(g, 8, 5);
    Size(g, Right("pnlSelectModelTuningRule") + 8, Bottom(stepBtn[3]) + 5);
    // The group box must hold the rule panel, the last field of the row and the widest part of the
    // record group. Both groups start at left 8, so positions inside one can be used to size the
    // other.
    Width(g, std::max({R(g).width(), Right(fld("New", 4)) + 10, extraRight_ + 8}));
    At(rg, 8, Bottom(g) + 5);
    Size(rg, R(g).width(), Bottom("pnlSelectModelGainOut_NoBandCntrlCrrnt") + 10);
    const char* ver[3] = {"lblVerAtrDatActuator", "lblVerDatLmtAdjst", "lblVerDatAdjstManuEasily"};
    for (int i = 0; i < 3; ++i) {
      Size(ver[i], Tw(178 + i) + 6 * W, H);
      Below(ver[i], rg, 5);
      if (i == 0) Left(ver[i], R(rg).left());
      else After(ver[i], ver[i - 1], 4 * W);
    }
    Size("pnlSelectModel", R(g).width(), Bottom(ver[0]) + 10);
  }

  // Widest label of the record group with this tag. It reads the sizes from InitSize, so it has to
  // be called before such a label is resized. Without a match the result is 0.
  int MaxTagWidth(int tag) {
    int w = 0;
    for (const SCtrlDef& d : TuneCtrlDefs())
      if (d.Parent == "gpbSelectModelTuningLogData" && d.Kind == CtrlKind::Label && d.Tag == tag)
        w = std::max(w, R(d.Name).width());
    return w;
  }

  void RecordGroup() {
    const int A = MaxTagWidth(1), A2 = MaxTagWidth(2);
    const char* gains[6] = {"PG", "FSG", "PrptnlLoopVel", "IntgrlLoopVel", "TimeFiltrTrq", "NoBandCntrlCrrnt"};
    const int gw = W * kLenDsp;
    for (const char* g : gains) {
      Size(QStringLiteral("pnlSelectModelGainOut_") + g, gw, E);
      Size(QStringLiteral("pnlSelectModelGainTuned_") + g, gw, E);
    }
    for (const char* n : {"pnlNoGain", "cmbNoGain", "pnlNoGainAdjsted"}) Size(n, gw, E);
    // The identification column: Jt and Bm with 9 decimals, Dm with 6.
    const int iw = std::max(ValuePanelWidth(kDecJtBm), ValuePanelWidth(kDecDm));
    for (const char* n : {"pnlSelectModelSystemIdentification_Jt", "pnlSelectModelSystemIdentification_Bm",
                          "pnlSelectModelSystemIdentification_Dm", "pnlSelectModelMassTransport_JL"})
      Size(n, iw, E);
    const int wide = Tw(109) + W;
    for (const char* n : {"pnlSelectModelBaseGain", "pnlSelectModelTypeDirAdjstManu", "pnlSelectModelTypeCntntAdjstManu",
                          "pnlSelectModelTuningRule"})
      Size(n, wide, E);
    Size("edtSelectModelComment", W * L(3), E);
    Size("pnlModelLogKindDataNoData", R("edtSelectModelNumerator").width(), E);
    Size("pnlModelLogKindDataSlcted", R("pnlTypeInformation").width(), E);
    Size("pnlLeadLogKindDataSlcted", R("pnlLeadLength").width(), E);
    Size("pnlStrokeLogKindDataSlcted", R("pnlStrokeLength").width(), E);
    // Record row.
    const char* rec[4][2] = {{"lblModelLogKindDataNoData", "pnlModelLogKindDataNoData"},
                             {"lblModelLogKindDataSlcted", "pnlModelLogKindDataSlcted"},
                             {"lblLeadLogKindDataSlcted", "pnlLeadLogKindDataSlcted"},
                             {"lblStrokeLogKindDataSlcted", "pnlStrokeLogKindDataSlcted"}};
    for (int i = 0; i < 4; ++i) {
      if (i == 0) Left(rec[i][0], 7);
      else After(rec[i][0], rec[i - 1][1], 10);
      After(rec[i][1], rec[i][0], 5);
      Top(rec[i][1], H + 5);
      CentreOn(rec[i][0], rec[i][1]);
    }
    At("lblSelectModelGainOut", 7, Bottom("pnlStrokeLogKindDataSlcted") + 5);
    // Column 1: gain set, then the six gains before tuning.
    const int c1 = 7 + A + 5;
    At("pnlNoGain", c1, Bottom("lblSelectModelGainOut") + 5);
    At("cmbNoGain", c1, R("pnlNoGain").top());
    QString prev = "pnlNoGain";
    for (const char* g : gains) {
      const QString p = QStringLiteral("pnlSelectModelGainOut_") + g;
      Left(p, c1);
      Below(p, prev, 3);
      prev = p;
    }
    // Each column begins after the panel before it, the label width and 10 more. The labels stand
    // 5 before their panels, so the widest one still keeps 5 from the previous column.
    const int c2 = c1 + gw + A + 10;
    At("pnlNoGainAdjsted", c2, R("pnlNoGain").top());
    for (const char* g : gains) At(QStringLiteral("pnlSelectModelGainTuned_") + g, c2, R(QStringLiteral("pnlSelectModelGainOut_") + g).top());
    const int c3 = c2 + gw + A2 + 10;
    // The identification panels sit on rows of the gain columns: the gain set row, then PG and
    // FSG. The row of PrptnlLoopVel stays free before pnlSelectModelMassTransport_JL.
    At("pnlSelectModelSystemIdentification_Jt", c3, R("cmbNoGain").top());
    At("pnlSelectModelSystemIdentification_Bm", c3, R("pnlSelectModelGainOut_PG").top());
    At("pnlSelectModelSystemIdentification_Dm", c3, R("pnlSelectModelGainOut_FSG").top());
    At("pnlSelectModelMassTransport_JL", c3, R("pnlSelectModelGainOut_IntgrlLoopVel").top());
    LabelBefore("lblNoGainSaved", "pnlNoGain", 5);
    LabelBefore("lblNoGainAdjsted", "pnlNoGainAdjsted", 5);
    for (const char* g : gains) {
      LabelBefore(QStringLiteral("lblSelectModelGainOut_") + g, QStringLiteral("pnlSelectModelGainOut_") + g, 5);
      LabelBefore(QStringLiteral("lblSelectModelGainTuned_") + g, QStringLiteral("pnlSelectModelGainTuned_") + g, 5);
    }
    for (const char* s : {"Jt", "Bm", "Dm"})
      LabelBefore(QStringLiteral("lblSelectModelSystemIdentification_") + s,
                  QStringLiteral("pnlSelectModelSystemIdentification_") + s, 5);
    LabelBefore("lblSelectModelMassTransport_JL", "pnlSelectModelMassTransport_JL", 5);
    const int headTop = R("lblSelectModelGainOut").top();
    At("lblSelectModelGainTuned", c2 - A - 5, headTop);
    At("lblSelectModelSystemIdentification", c3 - A2 - 5, headTop);
    At("lblSelectModelMassTransport", R("lblSelectModelMassTransport_JL").left(), headTop);
    // Column 4 also stands clear of the comment edit below column 3.
    const int c4 = std::max(c3 + iw + 10, c3 - A2 - 5 + R("edtSelectModelComment").width() + 10);
    At("lblSelectModelTuningRule", c4, headTop - 2);
    At("pnlSelectModelTuningRule", c4, Bottom("lblSelectModelTuningRule") + 2);
    QString above = "pnlSelectModelTuningRule";
    for (const char* k : {"BaseGain", "TypeDirAdjstManu", "TypeCntntAdjstManu"}) {
      const QString l = QStringLiteral("lblSelectModel") + k, p = QStringLiteral("pnlSelectModel") + k;
      RightAlign(p, "pnlSelectModelTuningRule");
      Left(l, R(p).left());
      Below(l, above, 3);
      Below(p, l, 2);
      above = p;
    }
    At("lblSelectModelComment", R("lblSelectModelSystemIdentification").left(), R("lblSelectModelGainOut_TimeFiltrTrq").top());
    At("edtSelectModelComment", R("lblSelectModelSystemIdentification").left(),
       R("pnlSelectModelGainOut_NoBandCntrlCrrnt").top());
    // The comment edit may reach past column 4: the group widens to hold it.
    extraRight_ = std::max(Right("edtSelectModelComment"), Right("pnlSelectModelTypeCntntAdjstManu"));
  }
  // Rightmost edge inside the record group, set by RecordGroup and read by Page0, which adds 8 as
  // margin.
  int extraRight_ = 0;

  // ---- Page 1 ----
  void ToolBar(const QString& bar, const std::vector<QString>& items, const QString& followHidden, int sep) {
    // Items run from left to right, with 1 between them except after a radio button or check box.
    // A hidden item is set at the current position without moving it on, so the next visible one
    // takes its place. At an H of 16 the buttons are 24 wide: the first separator covers 0 to 10,
    // the button after it starts at 11 and the next item at 36.
    const int bh = H + 8;
    int x = 0;
    for (const QString& n : items) {
      const SCtrlDef* d = FindTuneCtrl(n);
      if (!d) continue;
      const bool hidden = Hidden(n);
      // ToolButton1 is a separator too, despite its name, and gets the ordinary width sep.
      if (d->Kind == CtrlKind::Separator) Size(n, n.endsWith("Left") && !n.endsWith("CenterLeft") ? 10 : sep, bh);
      else if (d->Kind == CtrlKind::ToolButton) Size(n, bh, bh);
      else Size(n, R(n).width(), H);
      if (hidden) {
        At(n, x, 0);
        continue;
      }
      At(n, x, d->Kind == CtrlKind::Radio || d->Kind == CtrlKind::Check ? (bh - H) / 2 : 0);
      x = Right(n) + (d->Kind == CtrlKind::Radio || d->Kind == CtrlKind::Check ? 0 : 1);
      (void)followHidden;
    }
    Size(bar, x, bh);
    At(bar, 0, 0);
  }
  // The copy buttons and the separators after them appear only in maker mode, whatever the table
  // says. For other names the table's Hidden flag decides, and a name missing from the table
  // counts as visible.
  bool Hidden(const QString& n) const {
    const bool maker = in_.makerMode;
    if (n.startsWith("spdbtnCopyToClipboardBitmap") || n == "tlbtnMassTransportResultRunGraphSeparatorCenter" ||
        n == "tlbtnTestRunResultGraphSeparatorCenter")
      return !maker;
    const SCtrlDef* d = FindTuneCtrl(n);
    return d && d->Hidden;
  }

  void Page1() {
    const QString s = "gpbMassTransportSettingSystem", r = "gpbMassTransportResultRun";
    At("rdbMassTransportAssignment", 8, 5);
    // Formats 23 and 5 both come to 9 characters, 4 + 3 + 2 and 5 + 2 + 2, so the width is 9 W
    // either way.
    const int ew = W * L(in_.digitDecPos == 3 ? 23 : 5);
    Size("edtMassTransportAssignment", ew, E);
    Below("edtMassTransportAssignment", "rdbMassTransportAssignment", 5);
    Left("lblMassTransportAssignment", R("rdbMassTransportAssignment").left() + 30);
    CentreOn("lblMassTransportAssignment", "edtMassTransportAssignment");
    After("edtMassTransportAssignment", "lblMassTransportAssignment", 2);
    Left("rdbMassTransportSystemIdentification", 8);
    Below("rdbMassTransportSystemIdentification", "edtMassTransportAssignment", 15);
    const char* set[6] = {"StartPosition", "EndPosition", "_MassTransport", "Acceleration", "Deceleration", "Velocity"};
    const int left = std::max(R("lblMassTransportStartPosition").width(), R("lblMassTransport_MassTransport").width()) + 6;
    QString prev;
    for (const char* k : set) {
      const QString e = QStringLiteral("edtMassTransport") + k, l = QStringLiteral("lblMassTransport") + k;
      Size(e, ew, E);
      Left(e, left);
      if (prev.isEmpty()) Top(e, H + 15);
      else Below(e, prev, 3);
      LabelBefore(l, e, 2);
      prev = e;
    }
    Width("cmbSlctFinPosSysIdentify", ComboFit("cmbSlctFinPosSysIdentify"));
    RightAlign("lblSlctFinPosSysIdentify", "lblMassTransportVelocity");
    // Repeats the distance between the deceleration and velocity labels, less 1, so the new label
    // continues their spacing although it is placed from the edit.
    Top("lblSlctFinPosSysIdentify", Bottom("edtMassTransportVelocity") +
                                        (R("lblMassTransportVelocity").top() - Bottom("lblMassTransportDeceleration")) - 1);
    RightAlign("cmbSlctFinPosSysIdentify", "edtMassTransportVelocity");
    Below("cmbSlctFinPosSysIdentify", "lblSlctFinPosSysIdentify", 2);
    const int bw = Tw(131) + 7 * W;
    const char* btn[3] = {"bitbtnSetPtnRunFastestSysIdentify", "bitbtnMassTransportStartSystemIdentification",
                          "bitbtnMassTransportStopSystemIdentification"};
    for (const char* b : btn) Size(b, bw, B);
    const int gw = std::max(Right("edtMassTransportStartPosition") + 8, bw + 16);
    for (const char* b : btn) Left(b, (gw - bw) / 2);
    Below(btn[0], "cmbSlctFinPosSysIdentify", 17);
    Below(btn[1], btn[0], 35);
    Below(btn[2], btn[1], 15);
    At(s, 8, Bottom("rdbMassTransportSystemIdentification") + 5);
    Size(s, gw, Bottom(btn[2]) + 35);
    // Result group.
    const char* res[3] = {"Jt", "Bm", "Dm"};
    const int dec[3] = {kDecJtBm, kDecJtBm, kDecDm};
    for (int i = 0; i < 3; ++i) {
      const QString p = QStringLiteral("pnlMassTransport_") + res[i], l = QStringLiteral("lblMassTransport_") + res[i];
      Size(p, ValuePanelWidth(dec[i]), E);
      Top(p, R("edtMassTransportStartPosition").top());
      Top(l, R("lblMassTransportStartPosition").top());
      if (i == 0) Left(l, 8);
      else After(l, QStringLiteral("pnlMassTransport_") + res[i - 1], 8);
      After(p, l, 2);
    }
    const QString graph = "pnlMassTransportIdentificationGraph";
    Left(graph, 8);
    Below(graph, "pnlMassTransport_Bm", 15);
    At(r, Right(s) + 8, R(s).top());
    // At least 400 wide here. Fit later stretches the group to the window's right edge, so this
    // width matters mainly for the window's size.
    Size(r, std::max(Right("pnlMassTransport_Dm") + 8, 400), R(s).height());
    // The graph starts 15 below the value panels, so this height leaves 15 + H / 2 free beneath
    // it.
    Size(graph, R(r).width() - 16, R(r).height() - Bottom("pnlMassTransport_Jt") - 30 - H / 2);
    const QString t = "tlbtnMassTransportResultRunGraphSeparator";
    for (const char* n : {"rdbMassTransportResultRunGraphVelocity", "rdbMassTransportResultRunGraphCurrent"})
      Width(n, Tw(CapOf(n)) + 5 * W);
    ToolBar("tlbMassTransportResultRunGraphTop",
            {t + "Left", "spdbtnSaveCsvBitmapMovResultSysIdentify", t + "CenterLeft",
             "spdbtnCopyToClipboardBitmapMovResultSysIdentify", t + "Center",
             "spdbtnMassTransportResultRunGraphHorizontalExtension", "spdbtnMassTransportResultRunGraphHorizontalReduction",
             t + "CenterRight", "spdbtnMassTransportResultRunGraphVerticalExtension",
             "spdbtnMassTransportResultRunGraphVerticalReduction", t + "Right", "rdbMassTransportResultRunGraphVelocity",
             "rdbMassTransportResultRunGraphCurrent"},
            t + "CenterLeft", 10);
    Size("pnlMassTransport", Right(r) + 8, Bottom(r));
    Size("edtBandFilterState", ew, E);
  }

  // ---- Page 2 ----
  void Page2() {
    const QString p = "pnlTuningMethod";
    Size("cmbNoGainAdjsting", 41, 20);
    Top("cmbNoGainAdjsting", H + 20);
    Left("lblNoGainAdjsting", 20);
    CentreOn("lblNoGainAdjsting", "cmbNoGainAdjsting");
    After("cmbNoGainAdjsting", "lblNoGainAdjsting", 2 * H);
    for (const char* n : {"rdbTuningMethodSetStandardControlZone", "rdbTuningMethodSimpleTuning", "rdbTuningMethodSimpleManual"}) {
      Size(n, Tw(CapOf(n)) + 30, H);
      Left(n, 20);
    }
    Below("rdbTuningMethodSetStandardControlZone", "cmbNoGainAdjsting", 15);
    Below("rdbTuningMethodSimpleTuning", "rdbTuningMethodSetStandardControlZone", 15);
    // Format 34 is the longest of the three, so the combos are 35 W + 30 wide.
    const int cw = W * std::max({L(33), L(34), L(35)}) + 30;
    const char* combos[3] = {"cmbTuningMethodTuningRule", "cmbTuningMethodBaseGain", "cmbTuningMethodDirectionality"};
    for (const char* c : combos) Size(c, cw, E);
    Below(combos[0], "rdbTuningMethodSimpleTuning", 15);
    Below("rdbTuningMethodSimpleManual", combos[0], 15);
    Below(combos[1], "rdbTuningMethodSimpleManual", 15);
    Below(combos[2], combos[1], 15);
    // The widest label of the page decides where the combos start. They stand 35 further right, so
    // with a gap of 5 even the widest label begins 30 after the radio buttons' left edge of 20.
    int widest = 0;
    for (const SCtrlDef& d : TuneCtrlDefs())
      if (d.Parent == p && (d.Kind == CtrlKind::Label || d.Kind == CtrlKind::Panel)) widest = std::max(widest, R(d.Name).width());
    for (const char* c : combos) Left(c, 20 + widest + 35);
    LabelBefore("lblTuningMethodTuningRule", combos[0], 5);
    LabelBefore("lblTunningMethodBaseGain", combos[1], 5);
    LabelBefore("lblTuningMethodDirectionality", combos[2], 5);
    Size(p, Right(combos[0]) + 20, Bottom(combos[2]));
  }

  // ---- Page 3 ----
  int rowW_ = 0, colT_ = 0, dirD_ = 0;
  void Page3Size() {
    const bool ja = in_.codeLang == 0;
    Size("pnlManualTuningBaseGain", W * 35 + (ja ? 30 : 4), E);
    Size("pnlManualTuningDirectionality", W * 19 + (ja ? 30 : 4), E);
    // Both branches come to 19 W + 30, because the directionality panel already has the 30 when ja
    // is true.
    Size("cmbManualTuningContents", ja ? R("pnlManualTuningDirectionality").width() : W * 19 + 30, E);
    int rw = 0;
    for (int row = 0; row < 5; ++row) rw = std::max(rw, Tw(158 + row));
    rowW_ = rw + 12;
    for (int row = 0; row < 5; ++row) {
      Size(QStringLiteral("pnlManualTuningDirAndDgrTitleCntnts") + kContentRow[row], rowW_, E);
      Size(QStringLiteral("bvlManualTuningDirAndDgrTitleCntnts") + kContentRow[row], rowW_, 2);
    }
    int tw = 0;
    for (int c : {150, 151, 152, 153, 154, 155}) tw = std::max(tw, Tw(c));
    dirD_ = (9 * W) / 2;
    // Wide enough for the bad and good labels side by side, and for gauges
    // of at least 2W each beside the direction panel.
    colT_ = std::max({tw + 8, Tw(163) + Tw(164) + 8, 17 + dirD_ + 4 * W});
    // The 17 covers the space around the gauges: the good gauge ends at 9 + dirD_ + 2 * gaugeW,
    // which leaves 8 to the column's right edge. At a W of 7 the smallest column is 17 + 31 + 28 =
    // 76 wide and its gauges are 14.
    const int gaugeW = (colT_ - 17 - dirD_) / 2;
    for (const char* a : kAdjstrSuffix) {
      const QString x = a;
      for (const char* rn : kContentRow) {
        Size(QStringLiteral("pnlManualTuningDir") + rn + x, dirD_, E);
        Size(QStringLiteral("imgAllowLeft") + rn + x, dirD_ / 2 - 1, E - 2);
        Size(QStringLiteral("imgAllowRight") + rn + x, dirD_ / 2 - 1, E - 2);
        // Also run for the Overshoot gauges of BandCntrlVel, which the table does not contain;
        // their rectangles stay in the result without a control.
        Size(QStringLiteral("cggManualTuningDgrBad") + rn + x, gaugeW, E - 4);
        Size(QStringLiteral("cggManualTuningDgrGood") + rn + x, gaugeW, E - 4);
      }
      Width("shpManualTuningSeparator" + x, 5);
      for (const char* led : {"_1", "_2"}) {
        Size("imgIntrlckAdjstr" + x + led, 2 * W, 2 * W);
        Size("imgIntrlckAdjstrSetting" + x + led, 2 * W, 2 * W);
      }
      Size("edtManualTuningSetting" + x, W * 7, E);
      Size("cggManualTuningFactorSettingBand" + x, W * 7, E / 4);
      Width("lblManualTuningMin" + x, 6 * W);
      Width("lblManualTuningMax" + x, 6 * W);
    }
    Size("imgAdjstrIntrlck_1", 2 * W, 2 * W);
    Size("imgAdjstrIntrlck_2", 2 * W, 2 * W);
  }

  // Sets its positions anew from sizes fixed before, so running it again from Fit gives the same
  // arrangement.
  void Page3Pos() {
    const QString g = "gpbManualTuningAdjustDirAndDgr", s = "pnlManualTuningSetting";
    At("lblManualTuningBaseGain", 8, 5);
    At("pnlManualTuningBaseGain", 8, Bottom("lblManualTuningBaseGain") + 5);
    const int dl = std::max(Right("lblManualTuningBaseGain"), Right("pnlManualTuningBaseGain")) + 24;
    At("lblManualTuningDirectionality", dl, R("lblManualTuningBaseGain").top());
    At("pnlManualTuningDirectionality", dl, R("pnlManualTuningBaseGain").top());
    const int gap = R("pnlManualTuningDirectionality").left() - Right("pnlManualTuningBaseGain");
    At("lblManualTuningContents", Right("pnlManualTuningDirectionality") + gap, R("lblManualTuningBaseGain").top());
    At("cmbManualTuningContents", Right("pnlManualTuningDirectionality") + gap, R("pnlManualTuningBaseGain").top());
    // Grid: columns in the order of the grid.
    const char* order[6] = {"GainPos", "FreqBreakPI", "BandCntrlVel", "BandFiltrTrq", "BandCntrlCrrnt", "Feedfrwrd"};
    At(g, 14, 5);
    int colLeft = 6 + rowW_ + 2;
    int colBottom = 0, titleBottom = 0;
    for (const char* a : order) {
      const QString x = a, title = "pnlManualTuningDirAndDgrTitleAdjstr" + x, col = "pnlManualTuningDirAndDgr" + x;
      // Title panel.
      const QString tl = "lblManualTuning" + x, bad = "lblManualTuningDgrBad" + x, good = "lblManualTuningDgrGood" + x;
      At(tl, (colT_ - R(tl).width()) / 2, 4);
      At("imgIntrlckAdjstr" + x + "_1", 6, Bottom(tl) + 4);
      After("imgIntrlckAdjstr" + x + "_2", "imgIntrlckAdjstr" + x + "_1", W / 2);
      Top("imgIntrlckAdjstr" + x + "_2", Bottom(tl) + 4);
      // Column contents.
      int y = 3;
      // Each row takes E + 8: the panel, 3 free, a bevel of 2 and 3 more. At an E of 20 the rows
      // start at 3, 31, 59, 87 and 115 inside the column.
      for (int row = 0; row < 5; ++row) {
        const QString rn = kContentRow[row], dir = "pnlManualTuningDir" + rn + x;
        At(dir, 3, y);
        At("imgAllowLeft" + rn + x, 1, 1);
        // With dirD_ at 31 the left arrow covers 1 to 15 and the right one 16 to 30, so they do
        // not overlap.
        At("imgAllowRight" + rn + x, 1 + dirD_ / 2, 1);
        const QString gb = "cggManualTuningDgrBad" + rn + x, gg = "cggManualTuningDgrGood" + rn + x;
        At(gb, Right(dir) + 3, y + 2);
        y = Bottom(dir) + 3;
        if (row < 4) {
          const QString bv = "bvlManualTuningDir" + QString::number(row + 1) + x;
          At(bv, 3, y);
          Height(bv, 2);
          y = Bottom(bv) + 3;
        }
      }
      const bool noOvershoot = x == "BandCntrlVel";
      const QString firstBad = "cggManualTuningDgrBadVibrtn" + x;
      const QString sh = "shpManualTuningSeparator" + x;
      const QString lastDir = QStringLiteral("pnlManualTuningDir") + (noOvershoot ? "SupprssDistrbnc" : "Overshoot") + x;
      // The separator overlaps each gauge by 1: it starts one before the bad gauge's end, and the
      // good gauges start one before its own end.
      At(sh, Right(firstBad) - 1, R("pnlManualTuningDirVibrtn" + x).top());
      Height(sh, Bottom(lastDir) - R(sh).top());
      for (int row = 0; row < 5; ++row) {
        const QString rn = kContentRow[row];
        At("cggManualTuningDgrGood" + rn + x, Right(sh) - 1, R("cggManualTuningDgrBad" + rn + x).top());
      }
      for (int row = 0; row < 4; ++row)
        Width("bvlManualTuningDir" + QString::number(row + 1) + x, Right("cggManualTuningDgrGoodVibrtn" + x) - 3);
      // Bad and good labels centred over their gauges, beside the interlock
      // images below the title; pushed apart and kept inside the title panel
      // when wider, and below the images when they would then cover one.
      const QString goodG = "cggManualTuningDgrGoodVibrtn" + x;
      const QString img1 = "imgIntrlckAdjstr" + x + "_1", img2 = "imgIntrlckAdjstr" + x + "_2";
      At(bad, R(firstBad).left() + (R(firstBad).width() - R(bad).width()) / 2, Bottom(tl) + 4);
      At(good, R(goodG).left() + (R(goodG).width() - R(good).width()) / 2, Bottom(tl) + 4);
      // Wants 2 free between the labels and splits the missing amount: an over of 5 moves bad 3 to
      // the left and good 2 to the right.
      if (const int over = Right(bad) + 2 - R(good).left(); over > 0) {
        Left(bad, R(bad).left() - (over + 1) / 2);
        Left(good, R(good).left() + over / 2);
      }
      // The push may have moved a label past the edge of the title panel. Page3Size made colT_ at
      // least 8 wider than both labels together, so there is room for the two side by side between
      // the limits.
      if (R(bad).left() < 1) Left(bad, 1);
      if (Right(good) > colT_ - 1) Left(good, colT_ - 1 - R(good).width());
      // Tested only now because the shifts above decide whether a label reaches an image. Both
      // labels go down together to stay on one line.
      if (CoversAny(bad, {img1, img2}) || CoversAny(good, {img1, img2})) {
        Top(bad, Bottom(img1) + 4);
        Top(good, Bottom(img1) + 4);
      }
      // The title panel also holds the interlock images below the title.
      Size(title, colT_, std::max(Bottom(bad), Bottom(img1)) + 4);
      At(title, colLeft, H + 6);
      titleBottom = Bottom(title);
      Size(col, colT_, Bottom("pnlManualTuningDirOvershoot" + x) + 3);
      At(col, colLeft, titleBottom + 2);
      colBottom = std::max(colBottom, Bottom(col));
      colLeft = Right(col) + 2;
    }
    // Row titles and their bevels, beside the columns.
    const QString firstCol = "pnlManualTuningDirAndDgrGainPos";
    for (int row = 0; row < 5; ++row) {
      const QString rn = kContentRow[row];
      const QString t = QStringLiteral("pnlManualTuningDirAndDgrTitleCntnts") + rn;
      const QString bv = QStringLiteral("bvlManualTuningDirAndDgrTitleCntnts") + rn;
      // The direction panel's top counts from its column, so the column's top is added to get the
      // place in the group box. The columns must be placed by now.
      At(t, 6, R(firstCol).top() + R("pnlManualTuningDir" + rn + "GainPos").top());
      At(bv, 6, Bottom(t) + 1);
    }
    Size(g, colLeft - 2 + 6, colBottom + 6);
    // Adjuster panels: two columns of three.
    const int gridW = Right(g);
    // Half the grid's width for each adjuster panel. The right panels start one left margin after
    // the left ones end, so the pair reaches further right than the grid by that margin.
    const int pw = (gridW - R(g).left()) / 2;
    const char* left[3] = {"GainPos", "FreqBreakPI", "BandCntrlVel"};
    const char* right[3] = {"BandFiltrTrq", "BandCntrlCrrnt", "Feedfrwrd"};
    int tw = 0;
    // One title width for all panels, so their scroll bars start at the same left edge.
    for (const char* a : kAdjstrSuffix) tw = std::max(tw, R(QStringLiteral("lblManualTuningSetting") + a).width());
    int y = Bottom(g) + 6, rowBottom = 0;
    for (int i = 0; i < 3; ++i) {
      for (int side = 0; side < 2; ++side) {
        const QString x = side == 0 ? left[i] : right[i];
        const QString pn = "pnlManualTuningSetting" + x;
        AdjusterPanel(x, pw, tw);
        At(pn, side == 0 ? R(g).left() : R(g).left() + pw + R(g).left(), y);
        rowBottom = std::max(rowBottom, Bottom(pn));
      }
      // rowBottom is the lower end of the taller panel of the pair, so the next row clears both.
      y = rowBottom + 2;
    }
    const int sbH = R("slbManualTuningSettingGainPos").height();
    for (int i = 1; i <= 2; ++i) {
      const QString n = QString::number(i), pn = "pnlManualTuningSettingAdjstrIntrlck" + n;
      At("imgAdjstrIntrlck_" + n, 6, 5);
      At("lblManualTuningSettingAdjstrIntrlck" + n, Right("imgAdjstrIntrlck_" + n) + 6, 5);
      const QString sb = "slbManualTuningSettingAdjstrIntrlck" + n;
      At(sb, Right("lblManualTuningSettingAdjstrIntrlck" + n) + 12, 5);
      Size(sb, pw - Right("lblManualTuningSettingAdjstrIntrlck" + n) - 18, sbH);
      Size(pn, pw, Bottom(sb) + 5);
      At(pn, i == 1 ? R(g).left() : R(g).left() + pw + R(g).left(), rowBottom + 6);
    }
    At(s, 8, Bottom("pnlManualTuningBaseGain") + 5);
    // Wide enough that the check box, right-aligned with it, stays clear of
    // the contents combo (long captions in a small grid).
    const int headRight = Right("cmbManualTuningContents") + 10 + R("chkManualTuningSeasonViscs").width() - 8;
    // The check box is right-aligned with s, whose left edge is 8, so headRight takes off 8 and
    // leaves 10 between combo and check box.
    Size(s, std::max(Right(g) + R(g).left(), headRight), Bottom("pnlManualTuningSettingAdjstrIntrlck1") + 10);
    Size("chkManualTuningSeasonViscs", R("chkManualTuningSeasonViscs").width(), H);
    RightAlign("chkManualTuningSeasonViscs", s);
    CentreOn("chkManualTuningSeasonViscs", "pnlManualTuningBaseGain");
    Size("pnlManualTuning", R(s).width() + 16, Bottom(s));
  }

  // Lays out one adjuster: title and interlock images on the left, scroll bar in the middle, edit
  // over gauge on the right. pw is the panel's width and titleW the widest title of all six.
  // Page3Pos reads the panel's final height afterwards, to set the next row.
  void AdjusterPanel(const QString& x, int pw, int titleW) {
    const QString pn = "pnlManualTuningSetting" + x, tl = "lblManualTuningSetting" + x;
    const QString ed = "edtManualTuningSetting" + x, gauge = "cggManualTuningFactorSettingBand" + x,
                  sb = "slbManualTuningSetting" + x;
    At(tl, 6, 5);
    At("imgIntrlckAdjstrSetting" + x + "_1", 6, Bottom(tl) + 4);
    After("imgIntrlckAdjstrSetting" + x + "_2", "imgIntrlckAdjstrSetting" + x + "_1", W / 2);
    Top("imgIntrlckAdjstrSetting" + x + "_2", Bottom(tl) + 4);
    At("lblManualTuningMin" + x, 0, R(tl).top());
    // Height of the edit, E, and the gauge, E / 4, plus 2, so the two stacked beside the bar end
    // at its bottom and start 2 below its top.
    const int sbH = E + E / 4 + 2;
    Left(ed, pw - 6 - R(ed).width());
    // This puts the bar's left edge at titleW + 23. A title starts at 6, so at least 17 stay free
    // behind the widest one.
    const int sbW = R(ed).left() - titleW - 24;
    At(sb, R(ed).left() - 1 - sbW, Bottom("lblManualTuningMin" + x) + 2);
    Size(sb, sbW, sbH);
    // Minimum and maximum labels share the scroll bar's width.
    const int lw = std::min(6 * W, sbW / 2 - 1);
    // At no more than half the bar's width less 1 each, the two labels cannot meet in the middle.
    Width("lblManualTuningMin" + x, lw);
    Width("lblManualTuningMax" + x, lw);
    Left("lblManualTuningMin" + x, R(sb).left());
    RightAlign("lblManualTuningMax" + x, sb);
    Top("lblManualTuningMax" + x, R(tl).top());
    At(gauge, R(ed).left(), Bottom(sb) - R(gauge).height());
    Top(ed, R(gauge).top() - R(ed).height());
    if (x == "BandFiltrTrq") {
      Left("chkDsbFilter", R(sb).left() - 2 - R("chkDsbFilter").width());
      Top("chkDsbFilter", Bottom(sb) - 1 - R("chkDsbFilter").height());
    }
    // The scroll bar (and the filter check box at its bottom) below the
    // interlock images when it would cover one beside them.
    const QString img1 = "imgIntrlckAdjstrSetting" + x + "_1", img2 = "imgIntrlckAdjstrSetting" + x + "_2";
    if (CoversAny(sb, {img1, img2}) || (x == "BandFiltrTrq" && CoversAny("chkDsbFilter", {img1, img2}))) {
      // One shift for all parts keeps their arrangement: the bar's top lands 2 below the images
      // and the others follow by the same amount.
      const int down = Bottom(img1) + 2 - R(sb).top();
      for (const QString& n : {sb, gauge, ed}) Top(n, R(n).top() + down);
      if (x == "BandFiltrTrq") Top("chkDsbFilter", R("chkDsbFilter").top() + down);
    }
    Size(pn, pw, Bottom(sb) + 5);
  }

  // ---- Page 4 ----
  void Page4() {
    const int g = GapPage4(in_.codeLang);
    // The left groups of this page are measured by a panel of Page0: their panels run from 15 to
    // pgRight, and the groups are 15 wider than that.
    const int pgRight = Right("pnlSelectModelGainOut_PG");
    const QString m = "gpbTestRunSimpleTuningSetting", mm = "gpbTestRunSimpleManualTuning",
                  l = "gpbTestRunMassTransport", gn = "gpbTestRunGainTuned", s = "gpbTestRunSetting",
                  r = "gpbTestRunResultGraph";
    for (const char* n : {"pnlTestRunBaseGain", "pnlTestRunDirectionality", "pnlTestRunContents"})
      Size(n, pgRight - 15, E);
    Size("pnlTestRunTuningRule", R("pnlTestRunDirectionality").width(), E);
    // Method group.
    Left("pnlTestRunTuningRule", 15);
    Top("pnlTestRunTuningRule", H + g);
    Left("lblTestRunTuningRule", 15);
    CentreOn("lblTestRunTuningRule", "pnlTestRunTuningRule");
    At(m, 8, 5);
    Size(m, pgRight + 15, Bottom("pnlTestRunTuningRule") + 7);
    // Manual group: label, panel, label, panel ...
    QString prev;
    for (const char* k : {"BaseGain", "Directionality", "Contents"}) {
      // The first label's name has an extra l in the table, so it cannot be built from the prefix
      // like the others.
      const QString lb = QString(k) == "BaseGain" ? QStringLiteral("lbllTestRunBaseGain") : QStringLiteral("lblTestRun") + k;
      const QString p = QStringLiteral("pnlTestRun") + k;
      Left(lb, 16);
      if (prev.isEmpty()) Top(lb, R("lblTestRunTuningRule").top());
      else Below(lb, prev, g);
      Left(p, 15);
      Below(p, lb, g);
      prev = p;
    }
    At(mm, 8, Bottom(m) + 5);
    Size(mm, R(m).width(), Bottom("pnlTestRunContents") + 7);
    // Load group (hidden at construction).
    Top("lblTestRunMassTransport", R("lbllTestRunBaseGain").top());
    Left("lblTestRunMassTransport", R("lblTestRunTuningRule").left());
    Size("edtTestRunMassTransport", R("pnlTestRunDirectionality").width() - R("lblTestRunMassTransport").width() - 15, E);
    Top("edtTestRunMassTransport", R("pnlTestRunTuningRule").top() + H);
    RightAlign("edtTestRunMassTransport", "pnlTestRunDirectionality");
    // Space is set aside although the group starts hidden; the gain group below is placed from its
    // bottom.
    At(l, 8, Bottom(mm) + 5);
    Size(l, R(m).width(), Bottom("edtTestRunMassTransport") + 7);
    // Gain group.
    Size("cmbTestRunGainDsp", std::max(Tw(25), Tw(193)) + 30, E);
    Top("cmbTestRunGainDsp", R("lbllTestRunBaseGain").top());
    RightAlign("cmbTestRunGainDsp", "pnlTestRunTuningRule");
    LabelBefore("lblTestRunGainDsp", "cmbTestRunGainDsp", g);
    prev = "cmbTestRunGainDsp";
    for (const char* k : {"pnlTestRunNoGainAdjsted", "pnlTestRunGainTuned_PG", "pnlTestRunGainTuned_FSG",
                          "pnlTestRunGainTuned_PrptnlLoopVel", "pnlTestRunGainTuned_IntgrlLoopVel",
                          "pnlTestRunGainTuned_TimeFiltrTrq", "pnlTestRunGainTuned_NoBandCntrlCrrnt"}) {
      const QString p = k;
      Size(p, W * kLenDsp, E);
      RightAlign(p, "pnlTestRunTuningRule");
      Below(p, prev, 3);
      QString lb = p;
      // Turns the control's name into its label's, as in pnlTestRunGainTuned_PG to
      // lblTestRunGainTuned_PG. It relies on prefixes of exactly three letters.
      lb.replace(0, 3, "lbl");
      LabelBefore(lb, p, g);
      prev = p;
    }
    At(gn, 8, Bottom(l) + 5);
    Size(gn, R(m).width(), Bottom("pnlTestRunGainTuned_NoBandCntrlCrrnt") + 7);
    // Settings group.
    const int ew = R("edtMassTransportStartPosition").width();
    const int left1 = Tw(39) + g + 15;
    const char* col1[6] = {"edtTestRunStartPosition", "edtTestRunEndPosition",    "edtTestRunVelocity",
                           "pnlTestRunAccelerationTime", "pnlTestRunDecelerationTime", "pnlTestRunUniformVelocityTime"};
    prev.clear();
    for (const char* k : col1) {
      const QString c = k;
      if (c.startsWith("edt")) Size(c, ew, E);
      else Size(c, W * kLenDsp, E);
      Left(c, left1);
      if (prev.isEmpty()) Top(c, R("lbllTestRunBaseGain").top());
      else Below(c, prev, 3);
      QString lb = c;
      lb.replace(0, 3, "lbl");
      LabelBefore(lb, c, g);
      prev = c;
    }
    Size("cmbNoGainTestRun", 2 * W + 30, E);
    // The second column leaves room for its labels after the first one's edits.
    int labels2 = 0;
    for (const char* n : {"lblTestRunAcceleration", "lblTestRunDeceleration", "lblTestRunAccelerationDistance",
                          "lblTestRunDecelerationDistance", "lblTestRunUniformVelocityDistance"})
      labels2 = std::max(labels2, R(n).width());
    // Two needs decide. cmbNoGainTestRun ends level with the second column's edits, so the first
    // term leaves 15 between the start position edit and that combo's label. The second keeps 10
    // before the widest label of the column. The larger one wins.
    const int left2 = std::max(Right("edtTestRunStartPosition") + R("lblNoGainTestRun").width() +
                                   R("cmbNoGainTestRun").width() + g + 15 - ew,
                               std::max(Right("edtTestRunStartPosition"), Right("pnlTestRunAccelerationTime")) + 10 +
                                   labels2 + g);
    const std::pair<const char*, const char*> col2[5] = {{"edtTestRunAcceleration", "edtTestRunStartPosition"},
                                                         {"edtTestRunDeceleration", "edtTestRunEndPosition"},
                                                         {"pnlTestRunAccelerationDistance", "pnlTestRunAccelerationTime"},
                                                         {"pnlTestRunDecelerationDistance", "pnlTestRunDecelerationTime"},
                                                         {"pnlTestRunUniformVelocityDistance", "pnlTestRunUniformVelocityTime"}};
    for (const auto& [k, row] : col2) {
      const QString c = k;
      if (c.startsWith("edt")) Size(c, ew, E);
      else Size(c, W * kLenDsp, E);
      Left(c, left2);
      Top(c, R(row).top());
      QString lb = c;
      lb.replace(0, 3, "lbl");
      LabelBefore(lb, c, g);
    }
    Top("cmbNoGainTestRun", R("edtTestRunVelocity").top());
    RightAlign("cmbNoGainTestRun", "edtTestRunDeceleration");
    Left("lblNoGainTestRun", R("cmbNoGainTestRun").left() - R("lblNoGainTestRun").width() - g);
    Top("lblNoGainTestRun", R("lblTestRunVelocity").top());
    Size("cmbSlctFinPosTestRun", ComboFit("cmbSlctFinPosTestRun"), E);
    Below("cmbSlctFinPosTestRun", "edtTestRunVelocity", 3);
    RightAlign("cmbSlctFinPosTestRun", "cmbNoGainTestRun");
    LabelBefore("lblSlctFinPosTestRun", "cmbSlctFinPosTestRun", g);
    Size("cmbAccMode", ComboFit("cmbAccMode"), E);
    Top("cmbAccMode", R("edtTestRunAcceleration").top());
    After("lblAccMode", "edtTestRunAcceleration", 10);
    CentreOn("lblAccMode", "cmbAccMode");
    After("cmbAccMode", "lblAccMode", W);
    const int bw = Tw(67) + 7 * W;
    Size("bitbtnTestRunStartTestRun", bw, B);
    Size("bitbtnTestRunStopTestRun", bw, B);
    Left("bitbtnTestRunStartTestRun", R("cmbAccMode").left());
    Left("bitbtnTestRunStopTestRun", R("cmbAccMode").left());
    // Stop ends level with cmbSlctFinPosTestRun, and Start is then centred between cmbAccMode and
    // Stop. With cmbAccMode ending at 60, Stop at 120 and B at 32, Start goes to 60 + (120 - 60 -
    // 32) / 2 = 74.
    Top("bitbtnTestRunStopTestRun", Bottom("cmbSlctFinPosTestRun") - B);
    Top("bitbtnTestRunStartTestRun",
        Bottom("cmbAccMode") + (R("bitbtnTestRunStopTestRun").top() - Bottom("cmbAccMode") - B) / 2);
    At(s, Right(m) + 8, R(m).top());
    Size(s, std::max(Right("bitbtnTestRunStartTestRun"), Right("cmbAccMode")) + 10, Bottom("cmbSlctFinPosTestRun") + 7);
    // Graph group (provisional).
    At("pnlTestRunResultGraph", 15, H + 15);
    // The 200 is a starting height that enters the window's size; Fit replaces it.
    Size("pnlTestRunResultGraph", R(s).width() - 30, 200);
    At(r, R(s).left(), Bottom(s) + 5);
    Size(r, R(s).width(), Bottom("pnlTestRunResultGraph") + 7);
    const QString t = "tlbtnTestRunResultGraphSeparator";
    for (const char* n : {"rdbDspSeriesVelTestRunResult", "rdbDspSeriesCurTestRunResult"}) Width(n, Tw(CapOf(n)) + 5 * W);
    ToolBar("tlbTestRunResultGraphTop",
            {t + "Left", "spdbtnOpenBsmks", "spdbtnSaveBsmks", "ToolButton1", "spdbtnSaveCsvBitmapTestRunResult",
             t + "CenterLeft", "spdbtnCopyToClipboardBitmapTestRunResult", t + "Center",
             "spdbtnZoomInLeftAxisTestRunResult", "spdbtnZoomOutLeftAxisTestRunResult", t + "CenterRight",
             "spdbtnZoomInBottomAxisTestRunResult", "spdbtnZoomOutBottomAxisTestRunResult", t + "Right",
             "rdbDspSeriesVelTestRunResult", "rdbDspSeriesCurTestRunResult", "chkDspTimeCnvrgnc"},
            "ToolButton1", 8);
    Size("lblNameFileCmprRsltTestRun", Tw(215) + 20 * W, H);
    Size("pnlTestRun", std::max(Right(s), Right(r)) + 8, std::max(Bottom(gn), Bottom(r)));
  }

  // ---- Page 5 ----
  void Page5() {
    const int bw = std::max(Tw(97), Tw(128)) + 7 * W;
    const QString rg = "gpbSelectModelTuningLogData";
    Size("bitbtnSaveDataSave", bw, B);
    Size("bitbtnSaveDataOverWrt", bw, B);
    RightAlign("bitbtnSaveDataSave", rg);
    RightAlign("bitbtnSaveDataOverWrt", rg);
    // Reserves the height of the record group above the buttons, though the table gives that group
    // to page 0.
    Top("bitbtnSaveDataSave", 5 + R(rg).height() + 10);
    Below("bitbtnSaveDataOverWrt", "bitbtnSaveDataSave", 20);
    Size("pnlSaveDataLogTuned", Right("bitbtnSaveDataOverWrt") + 8, Bottom("bitbtnSaveDataOverWrt") + 5);
  }

  // ---- Window ----
  void SizeForm() {
    int w = std::max(R("pnlModelInformation").width(), R("pnlButtonStation").width()), h = 0;
    for (const char* p : kPagePanel) {
      w = std::max(w, R(p).width());
      h = std::max(h, R(p).height());
    }
    // roomWidth is a lower limit, not a fixed width. The height adds both strips to the tallest
    // page, as the pages share one area between them.
    cw_ = std::max(w, in_.roomWidth);
    ch_ = R("pnlModelInformation").height() + R("pnlButtonStation").height() + h;
  }

  void Fit() {
    const int stripH = R("pnlModelInformation").height() + R("pnlButtonStation").height();
    At("pnlModelInformation", 0, 0);
    Width("pnlModelInformation", cw_);
    At("pnlButtonStation", 0, ch_ - R("pnlButtonStation").height());
    Width("pnlButtonStation", cw_);
    for (const char* p : kPagePanel) {
      // All six pages get the same rectangle between the strips, whatever their natural size was.
      At(p, 0, R("pnlModelInformation").height());
      Size(p, cw_, ch_ - stripH);
    }
    // 1. Information strip, right-aligned.
    int widths = 0;
    for (const char* n : {"lblTypeInformation", "pnlTypeInformation", "lblLeadLength", "pnlLeadLength", "lblStrokeLength",
                          "pnlStrokeLength"})
      widths += R(n).width();
    // Five gaps of 10 and a right margin of 8 make up the 58, so the last panel ends at cw_ - 8.
    Left("lblTypeInformation", cw_ - widths - 58);
    After("pnlTypeInformation", "lblTypeInformation", 10);
    After("lblLeadLength", "pnlTypeInformation", 10);
    After("pnlLeadLength", "lblLeadLength", 10);
    After("lblStrokeLength", "pnlLeadLength", 10);
    After("pnlStrokeLength", "lblStrokeLength", 10);
    // Works back from the last panel's right edge, so that Next, placed 10 after Back, ends
    // exactly there.
    Left("spdbtnBack", Right("pnlStrokeLength") - 10 - R("spdbtnNext").width() - R("spdbtnBack").width());
    After("spdbtnNext", "spdbtnBack", 10);
    Left("spdbtnDspFormTactTimeCalc", R("pnlSelectDisplay").left());
    // 2. Page 0.
    Width("gpbSelectModel_SelectModel", cw_ - 16);
    Width("gpbSelectModelTuningLogData", cw_ - 16);
    // 3. Page 1.
    const QString s = "gpbMassTransportSettingSystem", r = "gpbMassTransportResultRun";
    Width(r, cw_ - R(r).left() - 8);
    // The two groups share the same top, and the page is ch_ - stripH high, so both end 5 above
    // its bottom.
    Height(s, ch_ - R(r).top() - stripH - 5);
    Height(r, R(s).height());
    Size("pnlMassTransportIdentificationGraph", R(r).width() - 16, R(r).height() - Bottom("pnlMassTransport_Jt") - H / 2 - 30);
    // 4. Page 3 again.
    Page3Pos();
    // Page3Pos has just given the page its natural size again, so the common page size is restored
    // here.
    Size("pnlManualTuning", cw_, ch_ - stripH);
    // 5. Page 4.
    const QString ts = "gpbTestRunSetting", tr = "gpbTestRunResultGraph";
    Top(tr, Bottom(ts) + 5);
    // Ends the graph group level with the gain group on the left.
    Height(tr, Bottom("gpbTestRunGainTuned") - R(tr).top());
    Width(ts, cw_ - R(ts).left() - 8);
    Width(tr, cw_ - R(tr).left() - 8);
    Size("pnlTestRunResultGraph", R(tr).width() - 30, R(tr).height() - H - 30);
    Left("lblNameFileCmprRsltTestRun", Right("pnlTestRunResultGraph") - R("lblNameFileCmprRsltTestRun").width());
    Top("lblNameFileCmprRsltTestRun", R("pnlTestRunResultGraph").top() - H - 2);
    // 6. Page 5.
    const QString rg = "gpbSelectModelTuningLogData";
    // Centres the Save button between 5 below the reserved group height and 5 above the page's
    // bottom. For a page of 600, a group of 300 and a button of 30 that is (600 - 30 - 300 - 10) /
    // 2 + 300 + 5 = 435.
    Top("bitbtnSaveDataSave", (ch_ - stripH - R("bitbtnSaveDataSave").height() - R(rg).height() - 10) / 2 + R(rg).height() + 5);
    Below("bitbtnSaveDataOverWrt", "bitbtnSaveDataSave", 20);
    RightAlign("bitbtnSaveDataSave", rg);
    RightAlign("bitbtnSaveDataOverWrt", rg);
  }
};

}  // namespace

// The same length rule as L, for callers outside the class and with a range check: format 4 gives
// 4 + 1 + 2 = 7, an index outside 0 to 35 gives 0.
int TuneFrmtLen(int i) {
  if (i < 0 || i >= 36) return 0;
  const SFrmtLen& k = kFrmt[i];
  return k.type == 0 && k.decimal > 0 ? k.digit + k.decimal + 2 : k.digit + 1;
}

// The temporary Layout lives until the call returns, so its reference to in stays valid. Run moves
// the map out, which makes each object good for one run.
SLayoutOut LayoutTuningForm(const SLayoutIn& in) { return Layout(in).Run(); }

}  // namespace tavi::tune
