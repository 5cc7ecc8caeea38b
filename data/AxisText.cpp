/*
 * Composes the texts that name an axis from characters in its register image, the model table and
 * the message texts. AxisNameText and AxisCntlrTypeName read and decode the raw characters; the
 * tree, caption and file-name functions then combine the name with the axis number as a two-bit
 * option of the settings says. An empty name is the sign that there is none to show, and these
 * three then use the number.
 */
#include "data/AxisText.h"

#include <QByteArray>

#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {

// An address of 0 stands for an item the map does not have, which is why a starts at 0.
bool HasItem(int axis, MapItemRef it) {
  uint16_t a = 0;
  GetMapItemAddr(axis, it.Area, it.Item, 0, &a);
  return a != 0;
}

uint32_t ItemLong(int axis, MapItemRef it) {
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return static_cast<uint32_t>(v);
}

// Four characters of an item, the first in the most significant byte.
void AppendChars(QByteArray* buf, uint32_t v) {
  // 0x41420000 gives 'A', 'B' and two NULs, which UpToNul cuts off later.
  for (int s = 24; s >= 0; s -= 8) buf->append(static_cast<char>((v >> s) & 0xFF));
}

// The characters up to the first NUL.
QByteArray UpToNul(const QByteArray& b) {
  const int n = b.indexOf('\0');
  return n < 0 ? b : b.left(n);
}

void TrimBlanks(QByteArray* b) {
  while (!b->isEmpty() && b->endsWith(' ')) b->chop(1);
}

int LabelOpt(int shift) { return static_cast<int>((DataSettings().Flg0() >> shift) & 3u); }

QString NumberForm(int axis) { return MsgText(342) + QString::number(axis); }

}  // namespace

QString AxisNameText(int axis) {
  if (DataSettings().Prt() == 0 || axis < 0 || axis >= kQntAxisRec) return {};
  if (!HasItem(axis, mi::ANA1)) return {};
  QByteArray name;
  name.reserve(13);
  for (MapItemRef it : {mi::ANA1, mi::ANA2, mi::ANA3}) {
    // Nothing is read after the first missing item, so the name never joins characters across a
    // gap.
    if (!HasItem(axis, it)) break;
    const uint32_t v = ItemLong(axis, it);
    AppendChars(&name, v == 0xFFFFFFFFu ? 0u : v);  // erased memory holds no characters
  }
  // Twelve characters without a terminator are a full name.
  return DecodeText(UpToNul(name));
}

QString AxisCntlrTypeName(int axis) {
  const uint16_t code = GetCntlrModelCode(axis);
  // Code 0xAD10 takes its name from the model table even when the map has CTS1.
  if (DataSettings().Prt() != 0 && code != 0xAD10 && HasItem(axis, mi::CTS1)) {
    QByteArray t;
    // Each present item adds its characters (up to a NUL), then trailing
    // blanks go; the second pair is set off by '-'.
    auto append = [&](MapItemRef it, bool dash) {
      if (!HasItem(axis, it)) return;
      QByteArray part;
      AppendChars(&part, ItemLong(axis, it));
      // The dash goes in even when the item holds no characters; one left at the very end is
      // removed after the last item. "AB  ", "CD  " and "EF  " in CTS1, CTS2 and CTT1 give
      // "ABCD-EF".
      if (dash) t += '-';
      t += UpToNul(part);
      TrimBlanks(&t);
    };
    append(mi::CTS1, false);
    append(mi::CTS2, false);
    append(mi::CTT1, true);
    append(mi::CTT2, false);
    if (t.endsWith('-')) t.chop(1);
    return DecodeText(t);
  }
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row ? QString::fromUtf16(row->Name) : QString();
}

QString AxisTreeText(int axis) {
  const QString name = AxisNameText(axis);
  QString t;
  // Option 3 falls to the default and shows number and name here, whereas in captions and file
  // names it gives the number only.
  switch (LabelOpt(11)) {
    case 0:
      t = NumberForm(axis);
      break;
    case 1:
      t = name.isEmpty() ? NumberForm(axis) : name;
      break;
    default:
      t = name.isEmpty() ? NumberForm(axis) : NumberForm(axis) + QStringLiteral(" <") + name + QStringLiteral("> ");
      break;
  }
  if (!(DataSettings().Flg0() & (1u << 13))) {
    t += u'[' + AxisCntlrTypeName(axis);
    if (GetCntlrModelCode(axis) == 0xAD10) {
      const uint32_t pcb = ItemLong(axis, mi::PCB);
      if ((pcb & (1u << 2)) && (pcb & (1u << 20))) t += MsgText(97);
    }
    t += u']';
  }
  return t;
}

QString AxisCaptionText(int axis, int msgNo) {
  const QString text = msgNo >= 0 ? MsgText(msgNo) : QString();
  if (axis < 0) return text;
  const QString name = AxisNameText(axis);
  const QString number = FormatMsg(MsgText(107), {axis});
  switch (LabelOpt(15)) {
    case 2:
      if (!name.isEmpty()) return text + number + u'<' + name + u'>';
      break;
    case 1:
      if (!name.isEmpty()) return text + u'[' + name + u']';
      break;
    default:
      break;
  }
  return text + number;
}

QString AxisFileStem(int axis) {
  const QString name = AxisNameText(axis);
  const QString number = FormatMsg(MsgText(459), {axis});
  QString stem;
  switch (LabelOpt(17)) {
    case 2:
      stem = name.isEmpty() ? number : number + u'[' + name + u']';
      break;
    case 1:
      stem = name.isEmpty() ? number : name;
      break;
    default:
      stem = number;
      break;
  }
  // Runs over the finished stem, so characters from the message text are replaced too. A name A/B
  // becomes A_B.
  for (QChar& c : stem)
    if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) c = u'_';
  return stem;
}

QString RegMnemonicText(int axis, int address) {
  const int idx = FindRegMapItemIdx(axis, address);
  // An index outside the built-in items must not reach RegMapItemTbl, so it gets the same text as
  // a register that was not found.
  if (idx < 0 || idx >= kQntRegItem) return MsgText(489);
  return QString::fromUtf16(RegMapItemTbl[idx].Mnem);
}

}  // namespace tavi
