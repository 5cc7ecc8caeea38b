/*
 * Builds the version dialog by hand, without Qt layouts: the constructor measures the texts,
 * places each widget from the edges of those before it, and fills a grid from RowTexts(), which
 * reads one axis's identity from the register image and axis data. The final geometries are kept
 * as a base, and resizeEvent() derives later positions from them. An event filter on the logo
 * passes mouse presses to a check that can switch on flags in EnvSetting.
 */
#include "app/AboutBox.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "app/MainForm.h"
#include "app/ToolLibs.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "platform/CodePage.h"

namespace tavi {

QPointer<TAboutBox> AboutBox;

namespace {

// Program version and date shown in the box.
constexpr int kVer[4] = {12, 0, 0, 0};
constexpr int kDate[3] = {2017, 3, 31};
constexpr int kHelpContextAbout = 16;

const QString kNone = QStringLiteral("---------");

// Pads to eight digits, so 0x1A2B is shown as 00001A2Bh and the values line up in a column.
QString Hex8(uint32_t v) { return QString::number(v, 16).toUpper().rightJustified(8, u'0') + u'h'; }

QString MapHex(int axis, MapItemRef it) {
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return Hex8(uint32_t(v));
}

bool HasAddr(int axis, MapItemRef it) {
  // The address starts at 0xFFFF, so an item counts as present only when the lookup succeeds and
  // also yields some other address.
  uint16_t a = 0xFFFF;
  return GetMapItemAddr(axis, it.Area, it.Item, 0, &a) == 0 && a != 0xFFFF;
}

// Text held in count consecutive 32-bit map items from the first.
QString MapText(int axis, MapItemRef first, int count) {
  // Each word carries four bytes: the 4 words from CTS1_5 give up to 16 characters and the 20 from
  // DEV0 up to 80, which are also the minimum widths of their columns in the constructor. The
  // items must be numbered consecutively from first.
  std::vector<int32_t> words(size_t(count), 0);
  for (int i = 0; i < count; ++i) GetMapItemLong(axis, first.Area, first.Item + i, 0, &words[size_t(i)]);
  return TAboutBox::WordsText(words.data(), count);
}

QPixmap LogoPixmap(const QFont& font) {
  QPixmap pm(85, 65);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 65);
  g.setColorAt(0, QColor(60, 100, 170));
  g.setColorAt(1, QColor(25, 50, 110));
  p.setBrush(g);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 84, 64), 8, 8);
  QFont f = font;
  f.setBold(true);
  f.setPixelSize(18);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 85, 65), Qt::AlignCenter, MsgText(84));
  return pm;
}

}  // namespace

QString TAboutBox::WordsText(const int32_t* words, int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) {
    const uint32_t w = uint32_t(words[i]);
    for (int s = 24; s >= 0; s -= 8) {
      const char c = char((w >> s) & 0xFF);
      // A zero byte ends the text, not just the current word, hence the jump out of both loops:
      // 0x41424300 gives "ABC" and the words after it are not looked at.
      if (c == 0) goto done;
      bytes.append(c);
    }
  }
done:
  // Decoding waits until the bytes of all words are joined, because a multi-byte character may
  // begin in one word and end in the next.
  QString text = DecodeText(bytes);
  while (!text.isEmpty() && (text.back().isSpace() || text.back().unicode() < 0x20)) text.chop(1);
  // Any control character left inside would disturb the grid's single line.
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
  return text;
}

QStringList TAboutBox::RowTexts(int axis) {
  const bool modbus = EnvSetting.Prt == 1;
  QStringList row;
  row << QString::number(axis);
  // Must equal the number of headings the constructor builds for the same protocol. For Modbus
  // that is 11; otherwise axis, ID, eight manufacturing words, board type and FPGA version make
  // 12. Rows that end early are padded with empty cells up to this count.
  const int cols = modbus ? 11 : 12;
  if (!IsAxisCnct(axis)) {
    while (row.size() < cols) row << QString();
    return row;
  }
  const int model = GetAxisModel(axis);
  if (modbus) {
    row << Hex8(GetCntlrId(axis));
    if (model > 4) {
      row << MapText(axis, mi::CTS1_5, 4) << MapText(axis, mi::ACS1, 4) << MapHex(axis, mi::PRDT)
          << MapHex(axis, mi::ACCL) << MapHex(axis, mi::PCB);
      uint16_t supt = 0;
      int32_t sup2 = 0;
      GetMapItemVal(axis, mi::SUPT.Area, mi::SUPT.Item, 0, &supt);
      GetMapItemLong(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &sup2);
      // Either pair of bits is enough, but both bits of a pair must be set. SUPT = 0x2020 (bits 13
      // and 5) or SUP2 = 0x60000 (bits 18 and 17) shows FVER; SUPT = 0x2000 alone gives dashes.
      const bool fver = ((supt >> 5) & 1 && (supt >> 13) & 1) || ((uint32_t(sup2) >> 17) & 1 && (uint32_t(sup2) >> 18) & 1);
      row << (fver ? MapHex(axis, mi::FVER) : kNone);
      row << (HasAddr(axis, mi::CVER) ? MapHex(axis, mi::CVER) : kNone);
      if (model == 16 || model == 17 || model == 43) {
        int32_t v = 0;
        GetRegImgLong(axis, kRegExtInfo, &v);
        row << (v != 0 ? Hex8(uint32_t(v)) : kNone);
      } else {
        row << kNone;
      }
      const SCntlrModel* m = CntlrModelRow(model);
      // An empty cell and dashes differ here: a controller of the QV family without a DEV0 address
      // gets an empty cell, one of another family gets dashes.
      if (m && m->Family == kFamilyQv)
        row << (HasAddr(axis, mi::DEV0) ? MapText(axis, mi::DEV0, 20) : QString());
      else
        row << kNone;
    }
  } else {
    row << (IsCntlrIdRcvd(axis) ? Hex8(GetCntlrId(axis)) : QString());
    if (model > 2) {
      for (int i = 0; i < 8; ++i) row << Hex8(uint32_t(GetMfgInfoWord(axis, i)));
      const uint32_t pcb = uint32_t(GetPcbType(axis));
      row << Hex8(pcb);
      // Bit 20 of the board type decides whether an FPGA version is shown at all; unlike the other
      // hex cells it is not padded with zeros.
      row << ((pcb & 0x100000u) ? QString::number(uint32_t(GetFpgaVer(axis)), 16).toUpper() + u'h'
                                : QStringLiteral("--"));
    }
  }
  while (row.size() < cols) row << QString();
  return row;
}

TAboutBox::TAboutBox(TMainForm* main) : QDialog(main), main_(main) {
  setObjectName(QStringLiteral("AboutBox"));
  setProperty("helpContext", kHelpContextAbout);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // AboutBox is a QPointer, so it turns null by itself when the dialog is destroyed and needs no
  // reset in the destructor.
  AboutBox = this;

  QFont f = main ? main->font() : font();
  f.setPointSize(12);
  // Set before any child is created: the children inherit this font, and the labels are measured
  // with adjustSize() as soon as they are made.
  setFont(f);
  const QFontMetrics fm(f);
  const int w = fm.horizontalAdvance(u'W');
  const int h = fm.height();

  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->adjustSize();
    return l;
  };
  setWindowTitle(MsgText(80));
  sbMorvek = new QToolButton(this);
  sbMorvek->setObjectName(QStringLiteral("sbMorvek"));
  sbMorvek->setAutoRaise(true);
  sbMorvek->setIcon(LogoPixmap(f));
  sbMorvek->setIconSize(QSize(85, 65));
  sbMorvek->setGeometry(10, 10, 85, 65);
  // The clicked signal carries no keyboard modifiers, so the press itself is watched.
  sbMorvek->installEventFilter(this);
  ProductName = label("ProductName", MsgText(0));
  Version = label("Version", FormatMsg(MsgText(81), {kVer[0], kVer[1], kVer[2], kVer[3], QString(), QStringLiteral("-J")}));
  Date = label("Date", FormatMsg(MsgText(85), {kDate[0], kDate[1], kDate[2]}));
  Maker = label("Maker", MsgText(82));

  // QRect::right() and bottom() name the last pixel inside, so + 1 gives the first free one. The
  // logo spans x = 10 to 94, which puts the title at 94 + 1 + 10 = 105.
  ProductName->move(sbMorvek->geometry().right() + 1 + 10, 10);
  Version->move(ProductName->x(), ProductName->geometry().bottom() + 1 + 5);
  Date->move(Version->geometry().right() + 1 + 5, Version->y());
  Maker->move(ProductName->x(), Date->geometry().bottom() + 1 + 5);
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  const int bevelTop = qMax(sbMorvek->geometry().bottom(), Maker->geometry().bottom()) + 1 + 5;
  // The width of 10 is provisional, here and for the grid below; both are widened once clientW is
  // known.
  Bevel1->setGeometry(10, bevelTop, 10, 2);

  // Grid of versions: one heading row and one heading column.
  VerGrid = new QTableWidget(this);
  VerGrid->setObjectName(QStringLiteral("VerGrid"));
  VerGrid->horizontalHeader()->hide();
  VerGrid->verticalHeader()->hide();
  VerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VerGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  VerGrid->setFont(f);
  const int rowH = QFontMetrics(VerGrid->font()).height() + 4;
  VerGrid->verticalHeader()->setDefaultSectionSize(rowH);
  VerGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

  const bool modbus = EnvSetting.Prt == 1;
  const QFontMetrics gm(VerGrid->font());
  const int gw = gm.horizontalAdvance(u'W');
  QStringList heads;
  QList<int> widths;
  // The larger of the text's width count and the minimum, in widths of a W plus 8 pixels: a
  // heading counted as 6 with a minimum of 10 gets 10 * gw + 8.
  auto countWidth = [gw](const QString& text, int minimum) { return qMax(int(WidthTextHalf(text)), minimum) * gw + 8; };
  if (modbus) {
    // Both arrays run in the column order of RowTexts(). A new column needs an entry in each, the
    // size 11 changed here and in the loop, and a matching cell and count there.
    const int msgs[11] = {91, 86, 432, 433, 434, 435, 87, 863, 934, 1144, 1647};
    const int mins[11] = {0, 10, 16, 16, 10, 10, 10, 10, 10, 10, 80};
    for (int c = 0; c < 11; ++c) {
      heads << MsgText(msgs[c]);
      widths << (c == 0 ? gm.horizontalAdvance(heads.back()) + 8 : countWidth(heads.back(), mins[c]));
    }
  } else {
    heads << MsgText(91) << MsgText(86);
    widths << gm.horizontalAdvance(heads[0]) + 8 << 10 * gw + 8;
    for (int i = 0; i < 8; ++i) {
      heads << FormatMsg(MsgText(309), {i});
      widths << widths[1];
    }
    heads << MsgText(87);
    widths << widths[1];
    heads << MsgText(463);
    widths << qMax(gm.horizontalAdvance(heads.back()) + 8, widths[1]);
  }
  const int axisMax = EnvSetting.Axis;
  // One heading row plus axes 0 to axisMax: axisMax = 3 gives 5 rows. With a negative axisMax the
  // grid keeps one blank row under the heading.
  const int rows = axisMax < 0 ? 2 : axisMax + 2;
  VerGrid->setColumnCount(int(heads.size()));
  VerGrid->setRowCount(rows);
  const QBrush fixed = palette().brush(QPalette::Button);
  auto put = [&](int r, int c, const QString& text) {
    auto* it = new QTableWidgetItem(text);
    const bool isFixed = r == 0 || c == 0;
    it->setTextAlignment(r == 0 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    if (isFixed) {
      it->setBackground(fixed);
      it->setFlags(Qt::ItemIsEnabled);
    }
    VerGrid->setItem(r, c, it);
  };
  for (int c = 0; c < heads.size(); ++c) {
    put(0, c, heads[c]);
    VerGrid->setColumnWidth(c, widths[c]);
  }
  for (int axis = 0; axis <= axisMax && axis + 1 < rows; ++axis) {
    const QStringList texts = RowTexts(axis);
    for (int c = 0; c < texts.size() && c < heads.size(); ++c) put(axis + 1, c, texts[c]);
  }
  const int lineW = VerGrid->showGrid() ? 1 : 0;
  // Room for the heading and four axes, however many there are; further rows are reached by
  // scrolling. With rowH = 24 and grid lines shown this is 4 + 120 + 4 + 20 = 148.
  const int gridH = 4 * lineW + 5 * rowH + 4 + 20;
  VerGrid->setGeometry(10, Bevel1->geometry().bottom() + 1 + 5, 10, gridH);

  OKButton = new QPushButton(MsgText(69), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  const int bw = 2 * w + 30, bh = h + 10;
  int clientW = 0;
  // The widest label edge sets the width of the dialog; the grid is fitted to it and does not
  // widen it, whatever its columns add up to.
  for (QLabel* l : {ProductName, Version, Date, Maker}) clientW = qMax(clientW, l->geometry().right() + 1);
  clientW += 20;
  Bevel1->resize(clientW - 20, Bevel1->height());
  VerGrid->resize(clientW - VerGrid->x() - 10, VerGrid->height());

  // Library versions above the grid.
  memoVerDll = new QPlainTextEdit(this);
  memoVerDll->setObjectName(QStringLiteral("memoVerDll"));
  memoVerDll->setReadOnly(true);
  memoVerDll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoVerDll->setFont(f);
  memoVerDll->clear();
  QString lines;
  if (main) {
    lines += ToolLibAboutText(main->RavEriZeviLib(), main->Act(QStringLiteral("ParaRavEriZevi"))->isVisible());
    lines += ToolLibAboutText(main->FranaLib(), main->Act(QStringLiteral("ParaFrana"))->isVisible());
  }
  int top = VerGrid->y();
  if (!lines.isEmpty()) {
    // A trailing line break would count as one more line. After the cut, two lines hold one break,
    // so n = 2 and the memo gets the height of three lines.
    if (lines.endsWith(u'\n')) lines.chop(1);
    memoVerDll->setPlainText(lines);
    const int n = int(lines.count(u'\n')) + 1;
    memoVerDll->setGeometry(VerGrid->x(), top, VerGrid->width(), h * (n + 1));
    top = memoVerDll->geometry().bottom() + 1 + 10;
    // The memo takes the grid's place and the grid moves below it; without library texts the grid
    // stays where it was.
    VerGrid->move(VerGrid->x(), top);
  } else {
    memoVerDll->hide();
  }
  OKButton->setGeometry(clientW - bw - 10, VerGrid->geometry().bottom() + 1 + 10, bw, bh);
  resize(clientW, OKButton->geometry().bottom() + 1 + 10);
  // Recorded last, when nothing moves any more. Until then base_ is empty and resizeEvent() leaves
  // the widgets alone.
  base_ = size();
  baseGrid_ = VerGrid->geometry();
  baseMemo_ = memoVerDll->geometry();
  baseButton_ = OKButton->geometry();
  baseBevel_ = Bevel1->geometry();
}

void TAboutBox::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (base_.isEmpty()) return;
  // The memo and the bevel stretch across, the grid across and down; the
  // button keeps to the lower right corner.
  const int dx = width() - base_.width(), dy = height() - base_.height();
  // Offsets are taken from the opening geometry, not from the previous size, so repeated resizing
  // adds up no error.
  memoVerDll->setGeometry(baseMemo_.adjusted(0, 0, dx, 0));
  Bevel1->setGeometry(baseBevel_.adjusted(0, 0, dx, 0));
  VerGrid->setGeometry(baseGrid_.adjusted(0, 0, dx, dy));
  OKButton->setGeometry(baseButton_.translated(dx, dy));
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // It can be enlarged, never made smaller than it opened.
  setMinimumSize(size());
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sbMorvek && event->type() == QEvent::MouseButtonPress)
    sbMorvekMouseDown(static_cast<QMouseEvent*>(event)->modifiers());
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::sbMorvekMouseDown(Qt::KeyboardModifiers mods) {
  if (main_ && !main_->MdiArea()->subWindowList().isEmpty()) return;
  if (!mods.testFlag(Qt::ControlModifier) || !mods.testFlag(Qt::AltModifier)) return;
  // Both flags are read again by GatherActionInputs(), so they take effect in the menus when the
  // action states are next computed. EnbInitFnc is touched only when Prt is 0.
  if (EnvSetting.Prt == 0) EnvSetting.EnbInitFnc = 1;
  EnvSetting.ModeMaker = 1;
}

}  // namespace tavi

#include "moc_AboutBox.cpp"
