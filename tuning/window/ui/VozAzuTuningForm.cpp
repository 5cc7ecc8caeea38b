/*
 * Builds the tuning window from a table of control definitions and takes it from construction to
 * closing. The constructor reads the axis state, creates the controls, loads the library's data
 * files, then lays out and fills the pages before it hands over to the wizard. Later methods find
 * the controls by name through Ctrl, so CreateCtrls has to run before them. Failures travel as
 * SInfoErrRavEriZeviTool, are shown to the user and end the construction with SVozAzuCtorFailed.
 * Closing puts the operation mode back, releases library memory and stops a motion still owned by
 * the window.
 */
#include "tuning/window/ui/VozAzuTuningForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/MdiChild.h"
#include "data/AxisData.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "tunelib/RavActSet.h"
#include "tunelib/RavDataFolder.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/TuneLayout.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/TuneIndicator.h"
#include "tuning/wizard/WizardRcrd.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {

namespace {

using tune::CtrlKind;

// Longest text the library may write, without the terminator. The buffers are declared one element
// longer so that the last one stays zero.
constexpr int kLenNameBuf = 255;
constexpr int kCapStandard = 99, kCapCustom = 100, kCapHorizontal = 110, kCapVertical = 111;

// Page titles and Next captions by page.
constexpr int kPageTitle[6] = {6, 34, 50, 53, 57, 95};

[[noreturn]] void ToolErr(int32_t code) { ThrowInfoErrRavEriZevi(kRavErrSrcTool, code); }

const RavEriZeviFnTbl& Fn() { return RavFns(); }

QString FromBuf(const char16_t* buf) { return QString::fromUtf16(buf); }

}  // namespace

// The caller must be ready for SVozAzuCtorFailed: by then the message has been shown and no window
// comes out of the call. Since neither closeEvent nor the destructor body runs for a half-built
// object, anything acquired here has to be released by the members or by Qt's parent-child
// ownership.
TVozAzuTuningForm::TVozAzuTuningForm(QWidget* owner, int16_t variantDrv, int16_t kindMotor, int32_t modeManu,
                                     int32_t axis, int32_t codeLang, const QFont& font, SVozAzuTuningEnv env)
    : QWidget(owner), env_(std::move(env)) {
  setObjectName(QStringLiteral("VozAzuTuningForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  // 1..5: the state, the capability flags and the saved parameters.
  NoAxis = axis >= 0 && axis < tune::kQntAxisTune && env_.axes ? axis : -1;
  ModeManuInit = modeManu;
  KindMotor = kindMotor;
  VariantDrv = variantDrv;
  // Without an axis, or without a function that tells the decimals, positions are handled with two
  // decimals.
  DigitDecPos = NoAxis >= 0 && env_.posDecimals ? env_.posDecimals(NoAxis) : 2;
  const tune::ITuneAxis* ax = env_.axes;
  // The capabilities are shared state outside the window. They are set before the controls are
  // filled because SetCaptionForm picks combo items by them; with no axis table they go back to
  // their defaults.
  tune::CapTune() = ax ? tune::SetCapTune(*ax, NoAxis, KindMotor) : tune::SCapTune{};
  if (NoAxis < 0) {
    FlgSMotionMode = 1;
  } else {
    // A snapshot of the axis as it was when the window opened. SetGainFeedfrwrdTuned later takes
    // its value from ValSMotionInit, so these reads belong before anything that changes the axis.
    ParaInit = tune::ReadParaInit(*ax, NoAxis, tune::GetVariantDrvTune(*ax, NoAxis, KindMotor), KindMotor);
    ModeMonitInit = ParaInit.Val[24];
    // Tests one bit of the item: a value of 6 (binary 110) gives 1, a value of 5 (binary 101)
    // gives 0. Offline the flag is set to 1 above.
    FlgSMotionMode = (ax->ItemLong(NoAxis, 0, 2) & 0x2) ? 1 : 0;
    xfer::GetValSMotionAll(*ax, NoAxis, ValSMotionInit.data());
  }
  CodeLang = codeLang;
  // The language has to be set before the first RavCaption call, as the captions are written into
  // the controls once during construction.
  SetRavLang(codeLang);
  // 6, 7: the pages and their controls; 8: no manual-adjustment work table.
  CreateCtrls();
  // Connects to controls by name, so it needs the ones that CreateCtrls has just made.
  BindChartButtons();
  if (Fn().InitDatRelateTblDatCntrlAdjstManuRavEriZevi) Fn().InitDatRelateTblDatCntrlAdjstManuRavEriZevi();
  // 2 and 9..15: shown failures end the construction.
  try {
    try {
      CreateMonitSrvBuf(font);
      SetFontForm(font);
      InitCtrlForm();
      SetCaptionForm();
      ReadFileAtrDatMotor();
      ReadDataFiles();
      // The order from here on matters. The layout measures text in the font set above;
      // SetImagesForm takes its icon size from the font the layout may have shrunk and checks the
      // final button widths; PlaceChart reads the tool bar's final position.
      LayoutForm();
      SetImagesForm();
      PlaceChart();
      InitItemCombo();
    } catch (const SInfoErrRavEriZeviTool&) {
      throw;
    } catch (...) {
      // An unexpected exception becomes tool error 22, so the outer handler has one type to deal
      // with. Errors of that type are passed on unchanged above and keep their own code.
      ToolErr(22);
    }
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, CodeLang, 0x30);
    throw SVozAzuCtorFailed{};
  }
  // 16..19: the record file, the model page and the controller's actuator.
  try {
    SetNameFileRcrdAdjsted();
    InitPageSelectModel();
    Wizard = new TTuneWizard(this, env_);
    // Lets the wizard ask for the controller's actuator setting to be shown again without knowing
    // this window's method.
    Wizard->ReflectActuatorSetCntlr = [this] { ReflectActuatorSetCntlr(); };
    // ReflectActuatorSetCntlr reads the axis without checking its number, so it must not run
    // offline.
    if (NoAxis >= 0) ReflectActuatorSetCntlr();
    connect(Ctrl<QPushButton>("bitbtnSaveDataSave"), &QPushButton::clicked, this,
            [this] { bitbtnSaveDataSaveClick(Ctrl("bitbtnSaveDataSave")); });
    // After the wizard's edit filters, so that these see the keys first.
    InstallKeyFilters();
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, CodeLang, 0x30);
    throw SVozAzuCtorFailed{};
  }
  ShowPage(0);
  // Larger than a small screen's work area: the pages scroll inside the window.
  MoveOntoScrollingBody(this);
}

// Defined here, where the headers of the chart engine and the motion sequencer are included,
// because deleting the owned objects needs their complete types.
TVozAzuTuningForm::~TVozAzuTuningForm() = default;

// ---- Controls -------------------------------------------------------------------

void TVozAzuTuningForm::CreateCtrls() {
  // The radios of one parent are one group and choose among themselves
  // only. Left auto-exclusive, Qt would count every radio anywhere inside
  // the parent as one of them (the load page's two methods with its chart's
  // velocity and current), and a click on the chosen method would clear it.
  QHash<QString, QButtonGroup*> radioGroups;
  // A first pass over the table collects the names that serve as a parent. The second pass needs
  // them to tell two sorts of Panel apart: one with children becomes a boxed frame, one without
  // becomes a sunken label that shows a value.
  QSet<QString> containers;
  for (const tune::SCtrlDef& d : tune::TuneCtrlDefs())
    if (!d.Parent.isEmpty()) containers.insert(d.Parent);
  for (const tune::SCtrlDef& d : tune::TuneCtrlDefs()) {
    // A parent must stand before its children in the table. A name that has not been created yet
    // falls back to the window itself, and the child would then sit outside its page.
    QWidget* parent = d.Parent.isEmpty() ? this : ctrls_.value(d.Parent, this);
    QWidget* w = nullptr;
    switch (d.Kind) {
      case CtrlKind::Page:
      case CtrlKind::Strip:
      case CtrlKind::ToolBar: {
        auto* f = new QFrame(parent);
        w = f;
        break;
      }
      case CtrlKind::Panel: {
        if (containers.contains(d.Name)) {
          auto* f = new QFrame(parent);
          f->setFrameShape(QFrame::Box);  // flattened panels: a single line
          w = f;
        } else {
          auto* l = new QLabel(parent);  // a value panel
          l->setTextFormat(Qt::PlainText);
          l->setFrameShape(QFrame::Panel);
          l->setFrameShadow(QFrame::Sunken);
          l->setAlignment(Qt::AlignCenter);
          w = l;
        }
        break;
      }
      case CtrlKind::Group: w = new QGroupBox(parent); break;
      case CtrlKind::Label: {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        w = l;
        break;
      }
      case CtrlKind::Edit: w = new QLineEdit(parent); break;
      case CtrlKind::Combo:
      case CtrlKind::EditCombo: {
        auto* c = new QComboBox(parent);
        c->setEditable(d.Kind == CtrlKind::EditCombo);
        w = c;
        break;
      }
      case CtrlKind::Radio: {
        auto* r = new QRadioButton(parent);
        // The lookup inserts a null pointer for a parent seen for the first time, and the
        // reference lets the new group be stored in that same entry. Further radios of the parent
        // join it, and the parent widget owns the group.
        QButtonGroup*& group = radioGroups[d.Parent];
        if (!group) group = new QButtonGroup(parent);
        group->addButton(r);
        w = r;
        break;
      }
      case CtrlKind::Check: w = new QCheckBox(parent); break;
      case CtrlKind::Button: w = new QPushButton(parent); break;
      case CtrlKind::ToolButton: {
        auto* b = new QToolButton(parent);
        b->setAutoRaise(true);
        w = b;
        break;
      }
      case CtrlKind::Separator:
      case CtrlKind::Shape: {
        auto* f = new QFrame(parent);
        f->setFrameShape(d.Kind == CtrlKind::Shape ? QFrame::VLine : QFrame::NoFrame);
        w = f;
        break;
      }
      case CtrlKind::Bevel: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        w = f;
        break;
      }
      case CtrlKind::Gauge: w = new TTuneIndicator(TTuneIndicator::Kind::Gauge, parent); break;
      case CtrlKind::Arrow:
        // The direction comes from the object name alone: one that starts with "imgAllowLeft"
        // points left, any other arrow points right.
        w = new TTuneIndicator(d.Name.startsWith(u"imgAllowLeft") ? TTuneIndicator::Kind::ArrowLeft
                                                                    : TTuneIndicator::Kind::ArrowRight,
                               parent);
        break;
      case CtrlKind::Led: w = new TTuneIndicator(TTuneIndicator::Kind::Led, parent); break;
      case CtrlKind::ScrollBar: w = new QScrollBar(Qt::Horizontal, parent); break;
    }
    w->setObjectName(d.Name);
    w->setProperty("tag", d.Tag);
    // This map is what later lookups by name rely on. Names have to be unique in the table,
    // because a second insert under the same name replaces the first widget.
    ctrls_.insert(d.Name, w);
  }
}

void TVozAzuTuningForm::SetFontForm(const QFont& font) {
  setFont(font);
  // The version labels are one point smaller.
  for (const char* n : {"lblVerAtrDatActuator", "lblVerDatLmtAdjst", "lblVerDatAdjstManuEasily"}) {
    QFont f = font;
    // A font sized in pixels reports a point size of -1. The test leaves such a font alone and
    // also keeps the size from falling to 0.
    if (f.pointSize() > 1) f.setPointSize(f.pointSize() - 1);
    Ctrl(n)->setFont(f);
  }
  SetFaceRecordStep();
}

void TVozAzuTuningForm::InitCtrlForm() {
  const bool maker = env_.makerMode && env_.makerMode();
  for (const tune::SCtrlDef& d : tune::TuneCtrlDefs()) {
    QWidget* w = Ctrl(d.Name);
    if (d.Hidden) w->hide();
    if (d.Kind == CtrlKind::Edit) {
      // The cast needs no check because CreateCtrls makes a QLineEdit for this kind.
      auto* e = static_cast<QLineEdit*>(w);
      // Numbers are right-aligned; the comment reads from the left.
      if (d.Tag != 3) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      e->setContextMenuPolicy(Qt::NoContextMenu);
    }
    if (d.Name.startsWith(u"lblManualTuning") && d.Caption >= 150 && d.Caption <= 157) {
      QFont f = w->font();
      f.setUnderline(true);
      w->setFont(f);
    }
  }
  QFont u = Ctrl("lblNameFileDatRcrdAdjsted")->font();
  u.setUnderline(true);
  Ctrl("lblNameFileDatRcrdAdjsted")->setFont(u);
  Ctrl("lblNameFileCmprRsltTestRun")->setFont(u);
  QFont b = Ctrl("pnlManualTuningDirAndDgrTitleCntntsOvershoot")->font();
  b.setBold(true);
  Ctrl("pnlManualTuningDirAndDgrTitleCntntsOvershoot")->setFont(b);
  // The position edits take the three-decimal formats when the axis has them.
  if (DigitDecPos == 3) {
    // These replace the tags that CreateCtrls copied from the table, so this has to come after the
    // controls exist.
    Ctrl("edtMassTransportStartPosition")->setProperty("tag", 23);
    Ctrl("edtMassTransportEndPosition")->setProperty("tag", 24);
    Ctrl("edtTestRunStartPosition")->setProperty("tag", 25);
    Ctrl("edtTestRunEndPosition")->setProperty("tag", 26);
  }
  Ctrl("spdbtnDspFormTactTimeCalc")->setEnabled(false);
  Ctrl("gpbSelectModelTuningLogData")->setEnabled(false);
  // Maker service features: the copy buttons and their separators.
  for (const char* n : {"spdbtnCopyToClipboardBitmapMovResultSysIdentify", "tlbtnMassTransportResultRunGraphSeparatorCenter",
                        "spdbtnCopyToClipboardBitmapTestRunResult", "tlbtnTestRunResultGraphSeparatorCenter"})
    Ctrl(n)->setVisible(maker);
  // Motor kind 2 has no current control band rows.
  const bool band = KindMotor != 2;
  for (const char* n : {"lblSelectModelGainOut_NoBandCntrlCrrnt", "pnlSelectModelGainOut_NoBandCntrlCrrnt",
                        "lblSelectModelGainTuned_NoBandCntrlCrrnt", "pnlSelectModelGainTuned_NoBandCntrlCrrnt",
                        "lblTestRunGainTuned_NoBandCntrlCrrnt", "pnlTestRunGainTuned_NoBandCntrlCrrnt"})
    Ctrl(n)->setVisible(band);
  // Every overshoot gauge spans 100..400.
  for (const char* a : tune::kAdjstrSuffix)
    if (auto* g = Ctrl<TTuneIndicator>(QStringLiteral("cggManualTuningDgrBadOvershoot") + a)) {
      // The "Bad" gauge decides whether the suffix has a pair at all. Where it exists, the table
      // must define the "Good" one too, since that one is used without a test.
      g->SetRange(100, 400);
      Ctrl<TTuneIndicator>(QStringLiteral("cggManualTuningDgrGoodOvershoot") + a)->SetRange(100, 400);
    }
  // Setting the property checks the button as setChecked does. It sends no clicked signal, so the
  // click handlers that BindChartButtons connected do not run during construction.
  Ctrl("rdbSelectModelNewTuningModel")->setProperty("checked", true);
  Ctrl("rdbMassTransportAssignment")->setProperty("checked", true);
  Ctrl("rdbTuningMethodSetStandardControlZone")->setProperty("checked", true);
  Ctrl("rdbMassTransportResultRunGraphVelocity")->setProperty("checked", true);
  Ctrl("rdbDspSeriesVelTestRunResult")->setProperty("checked", true);
}

void TVozAzuTuningForm::SetCaptionForm() {
  setWindowTitle(RavCaption(0));
  for (const tune::SCtrlDef& d : tune::TuneCtrlDefs()) {
    QWidget* w = Ctrl(d.Name);
    if (d.Hint >= 0) w->setToolTip(RavCaption(d.Hint));
    // A negative caption number means the control has no text of its own. The same holds for the
    // hint above.
    if (d.Caption < 0) continue;
    const QString t = RavCaption(d.Caption);
    // The widget type decides which setter applies. Radios, check boxes, push buttons and tool
    // buttons share the QAbstractButton branch, while edits and combos match none and stay as they
    // are.
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
  }
  Ctrl<QLabel>("lblSelectModelDenominato")->setText(RavCaption(16) + QStringLiteral("0"));
  Ctrl<QLabel>("lblNameFileCmprRsltTestRun")->clear();
  const tune::SCapTune& cap = tune::CapTune();
  for (const char* n : {"cmbSlctFinPosSysIdentify", "cmbSlctFinPosTestRun", "cmbTestRunGainDsp", "cmbAccMode"}) {
    auto* c = Ctrl<QComboBox>(n);
    c->clear();
    for (int i : tune::ComboItemCaptions(n, cap.CapTuningMethod, FlgSMotionMode)) c->addItem(RavCaption(i));
    // The gain display starts on its first item and the others start with nothing selected.
    // InitItemCombo later moves cmbAccMode to its first item.
    c->setCurrentIndex(QString(n) == "cmbTestRunGainDsp" ? 0 : -1);
  }
}

// Joins a file name the library gives to nothing but a plain name.
QString TVozAzuTuningForm::LibFileName(const std::function<int32_t(char16_t*, int32_t)>& fn, int errCode) const {
  // The library is told 255 elements and the buffer has 256. The last one is set to zero again
  // after the call, so reading the name stops inside the buffer even when the library fills its
  // whole share.
  char16_t buf[kLenNameBuf + 1] = {};
  if (fn(buf, kLenNameBuf) != 0) ToolErr(errCode);
  buf[kLenNameBuf] = 0;
  const QString name = FromBuf(buf);
  // The check comes before the name is handed out, because callers join it to the data folder; a
  // name that is more than a plain one ends in the caller's error code.
  if (!tune::IsPlainFileName(name)) ToolErr(errCode);
  return name;
}

// Asks the library for the file name, reads that file from the data folder and then asks for its
// version. The order is fixed by the chain of tests: the version is requested after a successful
// read. An absent library function counts as a failure like any other and gives error 79.
// InitPageSelectModel later lists the models after this load.
void TVozAzuTuningForm::ReadFileAtrDatMotor() {
  // The standard data (kind 0): the window offers no other.
  const auto fn = Fn().GetDfltNameFileAtrDatActuatorRavEriZevi;
  const QString name = LibFileName(
      [&](char16_t* buf, int32_t len) { return fn ? fn(buf, len, KindMotor, VariantDrv, 0) : -1; }, 79);
  const std::u16string path = DbVozAzuFile(env_.programFolder, name).toStdU16String();
  int16_t ver = 0;
  if (!Fn().ReadFileAtrDatActuatorRavEriZevi || Fn().ReadFileAtrDatActuatorRavEriZevi(path.c_str()) != 0 ||
      !Fn().GetVerFileAtrDatActuatorRavEriZevi || Fn().GetVerFileAtrDatActuatorRavEriZevi(&ver) != 0)
    ToolErr(79);
  Ctrl<QLabel>("lblVerAtrDatActuator")->setText(RavCaption(178) + QString::number(ver));
}

// Loads two more files by the same pattern of name, path, read and version. The manual-adjustment
// file has one name for all drives, while the limiter file is chosen by motor kind and driver
// variant. A failure throws, so the version labels are written after the reads have succeeded.
void TVozAzuTuningForm::ReadDataFiles() {
  // Manual-adjustment data.
  {
    const auto get = Fn().GetDfltNameFileDatAdjstManuEasilyRavEriZevi;
    const QString name =
        LibFileName([&](char16_t* buf, int32_t len) { return get ? get(buf, len) : -1; }, 29);
    const std::u16string path = DbVozAzuFile(env_.programFolder, name).toStdU16String();
    int16_t ver = 0;
    if (!Fn().ReadFileDatAdjstManuEasilyRavEriZevi || Fn().ReadFileDatAdjstManuEasilyRavEriZevi(path.c_str()) != 0 ||
        !Fn().GetVerFileDatAdjstManuEasilyRavEriZevi || Fn().GetVerFileDatAdjstManuEasilyRavEriZevi(&ver) != 0)
      ToolErr(29);
    // The number is kept in the window as well as shown in the label.
    VerFileAdjstManu = ver;
    Ctrl<QLabel>("lblVerDatAdjstManuEasily")->setText(RavCaption(180) + QString::number(ver));
  }
  // Band-adjustment limiter data.
  const auto limtr = Fn().GetDfltNameFileDatLimtrAdjstBandRavEriZevi;
  const QString name = LibFileName(
      [&](char16_t* buf, int32_t len) { return limtr ? limtr(buf, len, KindMotor, VariantDrv) : -1; }, 41);
  const std::u16string path = DbVozAzuFile(env_.programFolder, name).toStdU16String();
  if (!Fn().ReadFileDatLimtrAdjstBandRavEriZevi || Fn().ReadFileDatLimtrAdjstBandRavEriZevi(path.c_str()) != 0)
    ToolErr(41);
  int16_t ver = 0;
  if (!Fn().GetVerFileDatLimtrAdjstBandRavEriZevi || Fn().GetVerFileDatLimtrAdjstBandRavEriZevi(&ver) != 0)
    ToolErr(29);
  Ctrl<QLabel>("lblVerDatLmtAdjst")->setText(RavCaption(179) + QString::number(ver));
}

// A trial calculation: it measures the given font and returns sizes and rectangles without
// touching the window. LayoutForm can therefore call it repeatedly with different fonts and apply
// just the last result.
tune::SLayoutOut TVozAzuTuningForm::LayoutIn(const QFont& f, int32_t lenTypeName, int roomWidth) const {
  const QFontMetrics fm(f);
  // A throwaway edit without a parent, used to learn how tall the current style makes a line edit
  // in this font.
  QLineEdit probe;
  probe.setFont(f);
  tune::SLayoutIn in;
  in.W = fm.horizontalAdvance(QStringLiteral("W"));
  in.H = fm.height();
  in.E = probe.sizeHint().height();
  in.codeLang = CodeLang;
  in.makerMode = env_.makerMode && env_.makerMode();
  in.digitDecPos = DigitDecPos;
  in.lenTypeName = lenTypeName;
  in.roomWidth = roomWidth;
  // The metrics are captured by value, so the function stays usable independently of the local
  // variable.
  in.textWidth = [fm](const QString& s) { return fm.horizontalAdvance(s); };
  // A value panel's frame (as CreateCtrls makes them) and half an "x" of air
  // on each side.
  QLabel panel;
  panel.setFrameShape(QFrame::Panel);
  panel.setFrameShadow(QFrame::Sunken);
  // With a frame of 2 pixels and an "x" of 7 the padding is 2 * 2 + 7 = 11 pixels.
  in.panelPad = 2 * panel.frameWidth() + fm.horizontalAdvance(u'x');
  return tune::LayoutTuningForm(in);
}

void TVozAzuTuningForm::LayoutForm() {
  const int32_t len = Fn().GetMaxLenStrTypeActuatorRavEriZevi ? Fn().GetMaxLenStrTypeActuatorRavEriZevi() : -1;
  if (len < 0 || !Fn().GetSizBuffStrTypeActuatorRavEriZevi) ToolErr(22);
  QFont f = font();
  // A room width of 0 asks for the layout without a given width. The real width is passed further
  // down, once the font size is settled.
  tune::SLayoutOut out = LayoutIn(f, len, 0);
  const QSize room = env_.room;
  if (room.isValid()) {
    // Not below the least readable size; the pages scroll then.
    const auto fits = [&room](QSize s) { return s.width() <= room.width() && s.height() <= room.height(); };
    // Takes off one point per turn and calculates afresh until both width and height fit or the
    // least size is reached. In the second case the result may still be larger than the room.
    while (!fits(out.client) && f.pointSize() > kLeastFontPoints) {
      f.setPointSize(f.pointSize() - 1);
      out = LayoutIn(f, len, 0);
    }
    // Until now the smaller font existed only in the trial copy. If 12 points had to become 10,
    // the widgets are shrunk by 2 here, before the rectangles calculated for 10 points are
    // applied.
    if (f.pointSize() < font().pointSize()) ShrinkFonts(font().pointSize() - f.pointSize());
    // Width left over in the room is offered to a final calculation with the same font.
    if (out.client.width() < room.width()) out = LayoutIn(f, len, room.width());
  }
  for (auto it = out.rect.begin(); it != out.rect.end(); ++it)
    if (QWidget* w = Ctrl(it->first)) w->setGeometry(it->second);
  resize(out.client);
}

void TVozAzuTuningForm::ShrinkFonts(int points) {
  // The qualified name reaches the free function, which the member of the same name hides. The
  // chart takes its font separately, and SetChartFontFrom limits it.
  tavi::ShrinkFonts(this, points);
  SetChartFontFrom(font());
}

void TVozAzuTuningForm::InitItemCombo() {
  for (const char* n : {"cmbSelectModelNewKindModelTypeDirInstll", "cmbSelectModelLogKindModelTypeDirInstll"}) {
    auto* c = Ctrl<QComboBox>(n);
    c->clear();
    for (int i : tune::ComboItemCaptions(n, 1, 1)) c->addItem(RavCaption(i));
    c->setCurrentIndex(0);
  }
  const int sets = tune::GetQntGainSetAxis(*env_.axes, NoAxis, GetCntlrModelCode(NoAxis));
  for (const char* n : {"cmbNoGain", "cmbNoGainTestRun", "cmbNoGainAdjsting"}) {
    auto* c = Ctrl<QComboBox>(n);
    c->clear();
    // The item text is the set number and equals its index: 4 sets give 0, 1, 2 and 3.
    for (int i = 0; i < sets; ++i) c->addItem(QString::number(i));
    c->setCurrentIndex(0);
  }
  for (const char* n : {"cmbTuningMethodTuningRule", "cmbTuningMethodDirectionality", "cmbManualTuningContents"}) {
    auto* c = Ctrl<QComboBox>(n);
    c->clear();
    for (int i : tune::ComboItemCaptions(n, 1, 1)) c->addItem(RavCaption(i));
    c->setCurrentIndex(0);
  }
  // The panels on other pages repeat the choices made on the tuning-method page. They copy the
  // text as it is at this moment, so this has to follow the filling of the combos.
  const auto text = [this](const char* n) { return Ctrl<QComboBox>(n)->currentText(); };
  Ctrl<QLabel>("pnlSelectModelTuningRule")->setText(text("cmbTuningMethodTuningRule"));
  Ctrl<QLabel>("pnlManualTuningBaseGain")->setText(text("cmbTuningMethodBaseGain"));
  Ctrl<QLabel>("pnlTestRunBaseGain")->setText(text("cmbTuningMethodBaseGain"));
  Ctrl<QLabel>("pnlManualTuningDirectionality")->setText(text("cmbTuningMethodDirectionality"));
  Ctrl<QLabel>("pnlTestRunDirectionality")->setText(text("cmbTuningMethodDirectionality"));
  Ctrl<QLabel>("pnlTestRunContents")->setText(text("cmbManualTuningContents"));
  Ctrl<QComboBox>("cmbAccMode")->setCurrentIndex(0);
}

void TVozAzuTuningForm::SetNameFileRcrdAdjsted() {
  // A name the library cannot give, or one that is not a plain file name,
  // ends the construction with the initialisation error.
  const auto rcrd = Fn().GetDfltNameFileDatRcrdAdjstedRavEriZevi;
  // The variant goes first and the motor kind second, the reverse of the attribute-data and
  // limiter calls. Both are plain numbers, so an accidental swap would still compile.
  const QString name = LibFileName(
      [&](char16_t* buf, int32_t len) { return rcrd ? rcrd(buf, len, VariantDrv, KindMotor) : -1; }, 22);
  // Without a test function every file counts as absent, and PathRcrdAdjsted chooses the path on
  // that basis.
  const auto exists = env_.fileExists ? env_.fileExists : [](const QString&) { return false; };
  NameFileRcrdAdjsted = tune::PathRcrdAdjsted(env_.dataFolder, env_.programFolder, name, exists);
}

void TVozAzuTuningForm::InitPageSelectModel() {
  auto* kind = Ctrl<QComboBox>("cmbSelectModelNewKindData");
  kind->clear();
  kind->addItem(RavCaption(99));
  kind->setCurrentIndex(0);
  auto* models = Ctrl<QComboBox>("cmbSelectModelNewKindModel");
  models->clear();
  // Needs the attribute data that ReadFileAtrDatMotor loaded. Models are added in the library's
  // order, so the position in the list equals the model number; a missing count function leaves
  // the list empty.
  const int32_t count = Fn().GetQntAtrDatActuatorRavEriZevi ? Fn().GetQntAtrDatActuatorRavEriZevi() : 0;
  for (int32_t m = 0; m < count; ++m) {
    char16_t buf[kLenNameBuf + 1] = {};
    if (Fn().GetStrTypeActuatorRavEriZevi(m, buf, kLenNameBuf) != 0) ToolErr(11);
    models->addItem(FromBuf(buf));
  }
  models->setCurrentIndex(-1);
  // Shows what follows the last slash: "a/b/c.dat" appears as "c.dat". The full path stays in
  // NameFileRcrdAdjsted.
  Ctrl<QLabel>("lblNameFileDatRcrdAdjsted")->setText(NameFileRcrdAdjsted.section(u'/', -1));
  // The record side is off until a record is chosen.
  for (const char* n : {"spdbtnOpenFileDatRcrdAdjsted", "cmbSelectModelLogKindData", "cmbSelectModelLogKindModel",
                        "cmbSelectModelLogKindModelLead", "edtSelectModelLogKindModelStroke",
                        "cmbSelectModelLogKindModelTypeDirInstll", "bitbtnSelectModelDoubleDecrement",
                        "bitbtnSelectModelDecrement", "edtSelectModelNumerator", "bitbtnSelectModelIncrement",
                        "bitbtnSelectModelDoubleIncrement"})
    Ctrl(n)->setEnabled(false);
}

// Copies the actuator setting stored in the controller into the controls of the model page. It
// needs a valid axis number, and it returns quietly when there is no wizard yet or the axis lacks
// either of the two items.
void TVozAzuTuningForm::ReflectActuatorSetCntlr() {
  const tune::ITuneAxis& ax = *env_.axes;
  if (!Wizard || ax.ItemAddr(NoAxis, 6, 14) == 0 || ax.ItemAddr(NoAxis, 6, 15) == 0) return;
  const uint32_t stn1 = uint32_t(ax.ItemLong(NoAxis, 6, 14)), stn2 = uint32_t(ax.ItemLong(NoAxis, 6, 15));
  // The attribute data the setting was made with (custom or standard); when
  // it does not load, the standard data and nothing more.
  const bool custom = (stn2 >> 21) & 1u;
  if (Wizard->ReadFileAtrDat(custom ? 1 : 0) != 0) {
    Wizard->ReadFileAtrDat(0);
    return;
  }
  // The setting is checked against the attribute data just loaded, so the load has to come first.
  // A result other than 1 leaves the page as it is, and the message is left out while the wizard's
  // record holds the model number 0xFFFF.
  if (RavChkActuatorSet(Fn(), stn1, stn2) != 1) {
    if (Wizard->DatRcrdAdjsted.NoModel != 0xFFFF) MsgBoxRavEriZevi(RavConfText(29), 0x40);
    return;
  }
  tune::SActSetTexts t;
  if (!ActuatorSetTexts(stn1, stn2, &t)) {
    MsgBoxRavEriZevi(RavConfText(30), 0x30);
    return;
  }
  const auto select = [this](const char* name, const QString& text) {
    auto* c = Ctrl<QComboBox>(name);
    // A text that is not in the list gives index -1, which clears the selection instead of keeping
    // an old one.
    c->setCurrentIndex(c->findText(text));
  };
  try {
    select("cmbSelectModelNewKindData", t.Kind);
    // The choices are made from the outside in: data kind, model, lead. A text can be found only
    // among items already in its combo, so SetListModel and ModelChange run before the choice that
    // follows them.
    Wizard->SetListModel(0);
    select("cmbSelectModelNewKindModel", t.Type);
    Wizard->ModelChange(0);
    select("cmbSelectModelNewKindModelLead", t.Lead);
    Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(t.Stroke);
    select("cmbSelectModelNewKindModelTypeDirInstll", t.Dir);
    if (Ctrl<QRadioButton>("rdbSelectModelNewTuningModel")->isChecked()) Wizard->DirChange(0);
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, CodeLang, 0x30);
  }
}

// The display texts of a valid setting in the window's language.
bool TVozAzuTuningForm::ActuatorSetTexts(uint32_t stn1, uint32_t stn2, tune::SActSetTexts* t) const {
  // The low half of the first word is the model number and the high half the lead number:
  // 0x00020005 means model 5, lead 2.
  const int model = uint16_t(stn1), noLead = uint16_t(stn1 >> 16);
  const int32_t len = Fn().GetSizBuffStrTypeActuatorRavEriZevi ? Fn().GetSizBuffStrTypeActuatorRavEriZevi() : -1;
  // The length comes from the library and must be 1 to 255 to fit the buffer.
  if (len <= 0 || len > kLenNameBuf) return false;
  char16_t buf[kLenNameBuf + 1] = {};
  if (Fn().GetStrTypeActuatorRavEriZevi(model, buf, len) != 0) return false;
  buf[kLenNameBuf] = 0;
  double lead = 0;
  if (RavLeadOf(Fn(), model, noLead, &lead) != 0) return false;
  t->Kind = RavCaption((stn2 >> 21) & 1u ? kCapCustom : kCapStandard);
  t->Type = FromBuf(buf);
  // The lead is handed on in thousandths, rounded to the nearest: 2.5 becomes 2500. Rounding
  // matters because a product that falls just below a whole number would otherwise lose one. A
  // lead of 0 or less gives an empty text.
  t->Lead = lead > 0 ? wiz::LeadText(int32_t(std::lround(lead * 1000.0))) : QString();
  // The second word holds the stroke in its low 16 bits, the direction in bit 20 and the data kind
  // in bit 21. 0x00300190 therefore reads as stroke 400, vertical, custom.
  t->Stroke = QString::number(int16_t(uint16_t(stn2)));
  t->Dir = RavCaption((stn2 >> 20) & 1u ? kCapVertical : kCapHorizontal);
  return !t->Type.isEmpty();
}

void TVozAzuTuningForm::ShowPage(int n) {
  // A number outside 0..5 leaves the current page standing, which also guards the index into the
  // title table.
  if (n < 0 || n > 5) return;
  NoPage = n;
  for (int p = 0; p < 6; ++p) Ctrl(tune::kPagePanel[p])->setVisible(p == n);
  Ctrl<QLabel>("pnlSelectDisplay")->setText(RavCaption(kPageTitle[n]));
  // The last page shows a different caption on the Next button, and the first page has no Back
  // button.
  Ctrl<QPushButton>("spdbtnNext")->setText(RavCaption(n == 5 ? 98 : 5));
  Ctrl("spdbtnBack")->setVisible(n != 0);
}

// ---- Closing -----------------------------------------------------------------------

void TVozAzuTuningForm::closeEvent(QCloseEvent* event) {
  // While the window writes parameters it cannot be closed.
  if (FlgWrtPara || (CloseQuery && !CloseQuery())) {
    // Refusing comes before any clean-up, so a window that stays open keeps its mode, work table
    // and candidates.
    event->ignore();
    return;
  }
  // The mode is compared with the one handed to the constructor. If it has changed, the user is
  // told first and then the old mode is set again.
  if (env_.modeManu && env_.modeManu() != ModeManuInit) {
    MsgBoxRavEriZevi(RavConfText(5), 0x40);
    if (env_.setModeManu) env_.setModeManu(ModeManuInit);
  }
  // The manual-adjust work table of the library and the record candidates
  // go with the window.
  if (Fn().DeleteMemoryTblDatCntrlAdjstManuRavEriZevi) Fn().DeleteMemoryTblDatCntrlAdjstManuRavEriZevi();
  ClearListRcrdAdjsted();
  // Clearing the list keeps its memory reserved; this asks for that memory to be given back as
  // well.
  if (Wizard) Wizard->Cands.shrink_to_fit();
  if (NoAxis >= 0 && env_.axisClosed) env_.axisClosed(NoAxis);
  // A motion the window started ends with it.
  if (pCtrlMotion) {
    // The sequencer is created for a connected axis only, so NoAxis is valid here. The motion is
    // stopped first and the axis is then marked as no longer moved from the PC.
    pCtrlMotion->Stop();
    SetPcMotionActive(NoAxis, 0);
  }
  // With WA_DeleteOnClose set, accepting the event also lets Qt delete the window, so the steps
  // above must be finished by now.
  event->accept();
}

}  // namespace tavi

#include "moc_VozAzuTuningForm.cpp"
