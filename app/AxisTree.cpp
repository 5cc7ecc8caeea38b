/*
 * Builds and refreshes the tree of connected axes. Plain functions choose child nodes, texts and
 * icons from given facts; TAxisTree collects those facts from the axis data and its environment
 * callbacks and writes the results to the items, which carry their tag and image number in user
 * roles. BuildTreeAxis also fills axisOfNode_, which maps a node's position under the root to its
 * axis. Lookups depend on that map, so nodes and map must change together. Program nodes start as
 * placeholders and get their real text from UpdateNodeAxis.
 */
#include "app/AxisTree.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <map>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "link/AxisReq.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {

constexpr int kRoleTag = Qt::UserRole + 1;
constexpr int kRoleImage = Qt::UserRole + 2;

QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const QString& text, int image, int tag = -1) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, text);
  item->setData(0, kRoleTag, tag);
  item->setData(0, kRoleImage, image);
  item->setIcon(0, TreeImageIcon(image));
  return item;
}

QString EmptyPrgText(int index) { return QString::number(index) + QStringLiteral(".\"\""); }

}  // namespace

std::vector<STreeChild> AxisNodeChildren(const SAxisNodeFacts& f) {
  std::vector<STreeChild> out;
  // A press axis without programs gets no kTagPnt node at all, so a search for that tag can return
  // null.
  const bool press = f.Modbus && f.PressAxis;
  if (press) {
    if (f.PrgCount > 0) out.push_back({kTagPnt, 1517, kImgPrgs});
  } else {
    out.push_back({kTagPnt, 100, kImgPnt});
  }
  out.push_back({kTagPara, 101, kImgPara});
  out.push_back(press ? STreeChild{kTagStat, 1514, kImgPrssStat} : STreeChild{kTagStat, 56, kImgStat});
  out.push_back({kTagErr, 57, kImgErr});
  if (f.Model > 2) out.push_back({kTagVelCur, 58, kImgVelCur});
  if (f.Modbus && f.MainteArea) out.push_back({kTagMainte, 958, kImgMainte});
  if (f.FbMonitCap) out.push_back({kTagFb, 1569, kImgFb});
  return out;
}

QString RunTimeText(int32_t ms) {
  // The count is read as unsigned, so it does not turn negative past 2^31. An input of -1 means
  // 4294967295 ms, or 4294967 s, which gives 1193 h, 2 min and 47 s.
  const int64_t s = int64_t(uint32_t(ms)) / 1000;
  return FormatMsg(MsgText(88), {int(s / 3600), int(s / 60 % 60), int(s % 60)});
}

QString PrssPrgNodeText(int index, int32_t modeWord, const QString& comment, int* image) {
  // The upper 16 bits decide: 0 gives the off image, 1 to 9 the on image, and a larger or negative
  // value an empty node without the comment. 0x00030000 yields 3 and is on; 0x000A0000 yields 10
  // and is empty.
  if (modeWord < 0 || (uint32_t(modeWord) >> 16) > 9) {
    *image = kImgPrgEmpty;
    return EmptyPrgText(index);
  }
  *image = (uint32_t(modeWord) >> 16) == 0 ? kImgPrgOff : kImgPrgOn;
  return QString::number(index) + QStringLiteral(".\"") + comment + QLatin1Char('"');
}

int AxisNodeIcon(bool modbus, bool alarm, uint16_t dsse, uint32_t stat, int current, bool force, uint32_t nowMs,
                 SBlink* blink) {
  // The order sets the priority: an alarm wins under either protocol, and blinking is reached only
  // when neither the alarm nor the DSSE bits ask for the alarm icon.
  if (alarm) return kImgAxisAlarm;
  if (!modbus) return kImgAxisOk;
  if (dsse & 0xC000u) return kImgAxisAlarm;
  if (!(stat & (1u << 17))) return kImgAxisOk;
  // Blinking: change at most every 500 ms, at once when forced.
  if (force || uint32_t(nowMs - blink->LastMs) >= 500u) {
    // The next image follows from the one shown now, and the elapsed time is unsigned, so it
    // survives a clock wrap: from 0xFFFFFF00 to 0x00000100 is 512 ms, enough for a change.
    blink->Image = current == kImgAxis ? kImgAxisOk : kImgAxis;
    blink->LastMs = nowMs;
    return blink->Image;
  }
  // Between changes the current phase stays; an image from outside the blink pair, such as the
  // alarm icon, is replaced by kImgAxis.
  return current == kImgAxis || current == kImgAxisOk ? current : kImgAxis;
}

bool LogNeedsClear(int lines, int clrLogComm, bool noClear) {
  if (noClear) return false;
  // The product is formed in 64 bits so that a large setting cannot overflow int. The limit itself
  // is still allowed: with a setting of 2, 2000 lines stay and 2001 are cleared.
  return int64_t(lines) > int64_t(clrLogComm) * 1000;
}

QString CleanLogLine(const QString& text) {
  int b = 0;
  int e = int(text.size());
  // Blanks are all code units up to 0x20, plus 0x7F. Those inside the line stay, and a line of
  // nothing else ends with b equal to e and gives an empty text.
  auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.mid(b, e - b);
}

QIcon TreeImageIcon(int image) {
  // Each image number is drawn on its first use and then served from here, because refreshes ask
  // for the same few icons again and again.
  static std::map<int, QIcon> cache;
  auto it = cache.find(image);
  if (it != cache.end()) return it->second;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c(90, 90, 90);
  switch (image) {
    case kImgAxis: c = QColor(150, 150, 150); break;
    case kImgAxisOk: c = QColor(40, 160, 60); break;
    case kImgAxisAlarm: c = QColor(210, 40, 40); break;
    case kImgBusy: c = QColor(200, 200, 200); break;
    case kImgRoot: c = QColor(40, 90, 170); break;
    case kImgPrgOn: c = QColor(40, 160, 60); break;
    case kImgPrgOff: c = QColor(230, 170, 30); break;
    case kImgPrgEmpty: c = QColor(190, 190, 190); break;
    default: c = QColor(60, 110, 180); break;
  }
  p.setPen(QPen(c.darker(140), 1));
  p.setBrush(c);
  if (image >= kImgAxis && image <= kImgAxisAlarm)
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  else if (image == kImgRoot)
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
  else
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
  // Painting has to end before the pixmap goes into the icon, so that the icon receives the
  // finished drawing.
  p.end();
  QIcon icon(pm);
  cache.emplace(image, icon);
  return icon;
}

// ---- The tree widget ------------------------------------------------------------------------

TAxisTree::TAxisTree(QTreeWidget* tree, SAxisTreeEnv env) : tree_(tree), env_(std::move(env)) {
  axisOfNode_.fill(-1);
}

int TAxisTree::TagOf(const QTreeWidgetItem* item) { return item ? item->data(0, kRoleTag).toInt() : -1; }
int TAxisTree::ImageOf(const QTreeWidgetItem* item) { return item ? item->data(0, kRoleImage).toInt() : -1; }

void TAxisTree::SetImage(QTreeWidgetItem* item, int image, bool force) {
  // Callers pass the result of a node search directly, and optional child nodes may not exist, so
  // null is accepted here.
  if (!item) return;
  if (!force && ImageOf(item) == image) return;
  item->setData(0, kRoleImage, image);
  item->setIcon(0, TreeImageIcon(image));
}

void TAxisTree::Clear() {
  tree_->clear();
  axisOfNode_.fill(-1);
}

void TAxisTree::BuildTreeAxis() {
  tree_->setFont(tree_->window()->font());
  Clear();
  auto* root = new QTreeWidgetItem(tree_);
  root->setText(0, MsgText(84));
  root->setData(0, kRoleTag, -1);
  root->setData(0, kRoleImage, kImgRoot);
  root->setIcon(0, TreeImageIcon(kImgRoot));

  const bool modbus = env_.modbus();
  // The limit is clamped because the map and the blink states have 16 slots, 0 to 15.
  const int axisMax = qBound(0, env_.axisMax(), 15);
  // Counts only connected axes, so it equals the node's position under the root. With axes 0, 2
  // and 5 connected the map starts 0, 2, 5 and the rest stays -1.
  int k = 0;
  int gaugeTotal = 0;
  for (int axis = 0; axis <= axisMax; ++axis) {
    if (!IsAxisCnct(axis)) continue;
    SAxisNodeFacts f;
    f.Modbus = modbus;
    f.PressAxis = modbus && IsSrvPrssAxis(axis) != 0;
    f.PrgCount = f.PressAxis ? PrssPrgCount(axis) : 0;
    f.Model = GetAxisModel(axis);
    uint16_t start = 0;
    int32_t len = 0;
    f.MainteArea = modbus && GetAreaSpan(axis, kAreaMainte, &start, &len) == 0 && start != 0 && len != 0;
    f.FbMonitCap = ChkFbMonitCap(axis) != 0;

    auto* node = NewNode(root, captionOf ? captionOf(axis) : AxisTreeText(axis), kImgAxis);
    blink_[size_t(axis)] = SBlink{};
    for (const STreeChild& c : AxisNodeChildren(f)) {
      QTreeWidgetItem* child = NewNode(node, MsgText(c.MsgNo), c.Image, c.Tag);
      if (c.Tag == kTagPnt && f.PressAxis)
        for (int i = 0; i < f.PrgCount; ++i) NewNode(child, EmptyPrgText(i), kImgPrgEmpty, kTagPnt);
    }
    // The count is set to 0 before the tail reads start. Each press axis adds its share to the
    // total, so one gauge covers the reads of all axes.
    if (f.PressAxis && f.PrgCount > 0) {
      SetPrgRegCnt(axis, 0);
      ReadPrssPrgTails(axis);
      gaugeTotal += f.PrgCount * kQntPrssPrgTailReg;
    }
    axisOfNode_[size_t(k++)] = axis;
  }
  if (gaugeTotal > 0 && env_.showGauge) env_.showGauge(gaugeTotal);
  if (root->childCount() > 0) {
    root->setExpanded(true);
  } else {
    // A root without axes is removed, so topLevelItem(0) returns null and the lookups stop there.
    delete root;
  }
}

QTreeWidgetItem* TAxisTree::AxisNode(int axis) const {
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  if (!root) return nullptr;
  for (int k = 0; k < 16; ++k)
    if (axisOfNode_[size_t(k)] == axis) return root->child(k);
  return nullptr;
}

QTreeWidgetItem* TAxisTree::FindChildNodeAxis(int axis, int tag) const {
  QTreeWidgetItem* node = AxisNode(axis);
  if (!node) return nullptr;
  for (int i = 0; i < node->childCount(); ++i)
    if (TagOf(node->child(i)) == tag) return node->child(i);
  return nullptr;
}

bool TAxisTree::Locate(const QTreeWidgetItem* item, int* axis, int* tag, int* program) const {
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  if (!item || !root) return false;
  const QTreeWidgetItem* p = item->parent();
  // The root and the axis nodes end in a false result with the outputs left unset, so callers must
  // test the result before using them.
  if (!p) return false;
  const QTreeWidgetItem* gp = p->parent();
  if (gp == root) {  // a child of an axis node
    const int k = root->indexOfChild(const_cast<QTreeWidgetItem*>(p));
    *axis = k >= 0 && k < 16 ? axisOfNode_[size_t(k)] : -1;
    *tag = TagOf(item);
    *program = -1;
    return *axis >= 0;
  }
  // The program number is the row below the table node, which matches the order in which
  // BuildTreeAxis added the programs.
  if (gp && gp->parent() == root && TagOf(p) == kTagPnt) {  // a press program
    const int k = root->indexOfChild(const_cast<QTreeWidgetItem*>(gp));
    *axis = k >= 0 && k < 16 ? axisOfNode_[size_t(k)] : -1;
    *tag = kTagPnt;
    *program = p->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    return *axis >= 0;
  }
  return false;
}

void TAxisTree::UpdateNodeAxisAll(int force) {
  const int axisMax = qBound(0, env_.axisMax(), 15);
  // The loop runs over axis numbers, not positions, so a node removed on the way does not make it
  // skip the next axis.
  for (int axis = 0; axis <= axisMax; ++axis) UpdateNodeAxis(axis, force);
}

void TAxisTree::UpdateNodeAxis(int axis, int force) {
  if (axis < 0 || axis > 15) return;
  const int axisMax = qBound(0, env_.axisMax(), 15);
  int k = -1;
  for (int i = 0; i <= axisMax; ++i)
    if (axisOfNode_[size_t(i)] == axis) {
      k = i;
      break;
    }
  QTreeWidgetItem* root = tree_->topLevelItem(0);
  // An axis that connected after the last build has no position and is ignored here; it appears
  // only after BuildTreeAxis.
  if (k < 0 || !root) return;
  QTreeWidgetItem* node = root->child(k);
  if (!node) return;

  if (!IsAxisCnct(axis)) {
    delete node;
    // Deleting the node moves the later siblings up, so the map moves with them: 0, 2, 5 becomes
    // 0, 5, -1 when axis 2 leaves. The loop stops at 14 because it reads slot i + 1.
    for (int i = k; i < 15; ++i) axisOfNode_[size_t(i)] = axisOfNode_[size_t(i + 1)];
    axisOfNode_[15] = -1;
    if (root->childCount() == 0) delete root;
    return;
  }

  const bool modbus = env_.modbus();
  // The four status items of one instant: the reply handlers write them
  // under the same lock.
  int32_t stim = 0, stat = 0;
  uint16_t almc = 0, dsse = 0;
  if (modbus) {
    LockGuard g(CsDat(axis));
    GetMapItemLong(axis, mi::STIM.Area, mi::STIM.Item, 0, &stim);
    GetMapItemVal(axis, mi::ALMC.Area, mi::ALMC.Item, 0, &almc);
    GetMapItemVal(axis, mi::DSSE.Area, mi::DSSE.Item, 0, &dsse);
    GetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, &stat);
  }
  bool alarm = false;
  if (modbus) {
    QString text = AxisTreeText(axis);
    if (!(env_.flg0() & kFlg0TreeNoRunTime)) text += RunTimeText(stim);
    if (node->text(0) != text) node->setText(0, text);
    alarm = almc != 0;
  } else {
    alarm = GetAlmCode(axis) != 0;
  }

  const bool press = modbus && IsSrvPrssAxis(axis) != 0;
  if (press) {
    QTreeWidgetItem* prgs = FindChildNodeAxis(axis, kTagPnt);
    const int n = PrssPrgCount(axis);
    // Both limits are needed: the program count can differ from the number of nodes made at build
    // time, and the table node may be missing.
    for (int i = 0; prgs && i < n && i < prgs->childCount(); ++i) {
      QByteArray raw;
      for (int item = mi::CM00.Item; item <= mi::CM0F.Item; ++item) {
        int32_t v = 0;
        GetMapItemLong(axis, kAreaPrssPrg, item, i, &v);
        SwapByte4(&v);
        raw.append(reinterpret_cast<const char*>(&v), 4);
      }
      // The comment was collected four bytes per map item. It is cut at the first NUL and at 64
      // bytes before decoding, so bytes behind the terminator do not reach the text.
      const int nul = raw.indexOf('\0');
      if (nul >= 0) raw.truncate(nul);
      raw.truncate(64);
      int32_t mode = 0;
      GetMapItemLong(axis, mi::PMCP.Area, mi::PMCP.Item, i, &mode);
      int image = kImgPrgEmpty;
      const QString text = PrssPrgNodeText(i, mode, DecodeText(raw), &image);
      QTreeWidgetItem* child = prgs->child(i);
      child->setText(0, text);
      SetImage(child, image, true);
    }
  }

  // Without a clock the time stays 0, no interval ever elapses, and a blinking icon changes only
  // when forced.
  const uint32_t now = env_.nowMs ? env_.nowMs() : 0u;
  const int icon = AxisNodeIcon(modbus, alarm, dsse, uint32_t(stat), ImageOf(node), force != 0, now,
                                &blink_[size_t(axis)]);
  SetImage(node, icon, force != 0);

  // A callback that was not set counts as a window that is not open.
  auto q = [axis](const std::function<bool(int)>& f) { return f && f(axis); };
  const bool toolOpen = env_.toolWindowOpen && env_.toolWindowOpen();
  const bool paraOpen = q(env_.paraEditOpen);
  const bool mainteOpen = q(env_.mainteOpen);
  const bool pntOpen = q(env_.pntEditOpen);
  // Parameter and maintenance windows exclude the position editor, and on a press axis the run
  // window too, so those nodes show the busy icon.
  if (paraOpen || mainteOpen) {
    SetImage(FindChildNodeAxis(axis, kTagPnt), kImgBusy, force != 0);
    if (press) SetImage(FindChildNodeAxis(axis, kTagStat), kImgBusy, force != 0);
  } else {
    SetImage(FindChildNodeAxis(axis, kTagPnt), press ? kImgPrgs : kImgPnt, force != 0);
    if (press) SetImage(FindChildNodeAxis(axis, kTagStat), kImgPrssStat, force != 0);
  }
  // The reverse direction: the parameter node is busy while a window that excludes it is open. The
  // status window counts only on a press axis, and an open parameter editor does not mark its own
  // node.
  const bool paraBusy = pntOpen || toolOpen || mainteOpen || (press && q(env_.statusOpen));
  SetImage(FindChildNodeAxis(axis, kTagPara), paraBusy ? kImgBusy : kImgPara, force != 0);
  const bool mainteBusy = q(env_.paraModbusOpen) || (env_.tuningOpen && env_.tuningOpen()) || pntOpen;
  SetImage(FindChildNodeAxis(axis, kTagMainte), mainteBusy ? kImgBusy : kImgMainte, force != 0);
  // Here the busy icon stands for a missing network, not for an open window.
  SetImage(FindChildNodeAxis(axis, kTagFb), HasFbNetwork(axis) ? kImgFb : kImgBusy, force != 0);
}

}  // namespace tavi
