/*
 * Provides what the data-file readers and writers share: the dated header, the cutting of text
 * into lines, hexadecimal fields taken by column, and the dialog filters. A reader passes the same
 * position to NextDatLine again and again, which moves it past each line, and then takes fields
 * from the line with HexAt or HexRest. The filters come from the extensions in CntlrModelTbl,
 * either as one entry per model or as one entry with the masks of many models;
 * MakeFilterKindAllModels joins the two forms. Nothing is remembered between calls, so position
 * and index belong to the caller.
 */
#include "data/files/DataFileHdr.h"

#include <algorithm>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"

namespace tavi {

namespace {

constexpr int kRowListed = 53;  // rows 0..53 appear in the filters; 54 is the placeholder
constexpr int kRowCt14 = 14;    // listed directly after row 8
constexpr int kRowCt08 = 8;
constexpr int kRowCt17 = 17;    // never listed in a per-model filter

// A null table string becomes an empty one, since a row may lack a name or an extension.
QString Str(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// The second parameter-file extension of rows 14, 34 and 40, else empty.
QString ExtPara2(int row) {
  switch (row) {
    case 14: return QStringLiteral(".$$prx12");
    case 34: return QStringLiteral(".$$prx32");
    case 40: return QStringLiteral(".$$prx38");
    default: return {};
  }
}

enum class FileKind { Pnt, Para, Bkup };

// Each message takes the model name and then the extension twice; the argument order has to match
// the stored text.
QString FilterEntry(FileKind kind, int row, bool secondExt) {
  const SCntlrModel& m = CntlrModelTbl[row];
  const QString name = Str(m.Name);
  switch (kind) {
    case FileKind::Pnt:
      return FormatMsg(MsgText(121), {name, Str(m.ExtPnt), Str(m.ExtPnt)});
    case FileKind::Bkup:
      return FormatMsg(MsgText(123), {name, Str(m.ExtBkup), Str(m.ExtBkup)});
    case FileKind::Para:
      // Here both extensions are passed as a pair, and the pair twice, so message 1610 needs five
      // arguments instead of three.
      if (secondExt) {
        const QString e1 = Str(m.ExtPara), e2 = ExtPara2(row);
        return FormatMsg(MsgText(1610), {name, e1, e2, e1, e2});
      }
      return FormatMsg(MsgText(122), {name, Str(m.ExtPara), Str(m.ExtPara)});
  }
  return {};
}

// *index is written only when an entry for modelIdx is made; otherwise the caller's value stands,
// so it should be set beforehand.
void MakeFilterModel(FileKind kind, int modelIdx, bool allModels, QString* filter, int* index) {
  filter->clear();
  if (!allModels) {
    // A row outside 0..53 leaves the filter empty. A single model skips the tests of the full list
    // below: row 17 and rows with MaxPnt 0 get their entry too, and only the first parameter
    // extension is offered.
    if (modelIdx < 0 || modelIdx > kRowListed) return;
    *filter = FilterEntry(kind, modelIdx, false);
    *index = 1;
    return;
  }
  int entry = 0;
  // Models with MaxPnt 0 are left out of the position filter only.
  auto listed = [&](int row) { return kind != FileKind::Pnt || CntlrModelTbl[row].MaxPnt != 0; };
  auto append = [&](int row) {
    const bool second = kind == FileKind::Para && (row == 14 || row == 34 || row == 40);
    filter->append(FilterEntry(kind, row, second));
    ++entry;
    // entry has already been counted up, which makes the index 1-based.
    if (row == modelIdx) *index = entry;
  };
  for (int row = 0; row <= kRowListed; ++row) {
    // Row 14 is passed over here because it is appended right after row 8. In a parameter filter
    // rows 0..8 become entries 1..9, row 14 entry 10 and row 9 entry 11, so a row number can't be
    // used as an index.
    if (row == kRowCt14 || row == kRowCt17) continue;
    if (!listed(row)) continue;
    append(row);
    if (row == kRowCt08 && listed(kRowCt14)) append(kRowCt14);
  }
}

}  // namespace

const QString& DatKey(int msgNo) { return MsgTextAbs(msgNo); }

QString Hex8(uint32_t v) { return QString::asprintf("%08X", v); }

QString KeyLineHex8(int msgNo, uint32_t v) { return DatKey(msgNo) + Hex8(v) + QStringLiteral("\r\n"); }

QString MakeHeaderFileDat(int axis, uint32_t ctlId, const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  QString s;
  s += DatKey(kKeyDate) + QString::asprintf("%04d/%02d/%02d\r\n", d.year(), d.month(), d.day());
  s += DatKey(kKeyTime) + QString::asprintf("%02d:%02d:%02d\r\n", t.hour(), t.minute(), t.second());
  s += DatKey(kKeyCtl) + QString::asprintf("%08X\r\n", ctlId);
  s += DatKey(kKeyAxis) + QString::asprintf("%02X\r\n", static_cast<uint32_t>(axis));
  s += DatKey(kKeyPc) + QString::asprintf("%02X%02X%02X%02X\r\n", (kDatFileVer >> 24) & 0xFF,
                                          (kDatFileVer >> 16) & 0xFF, (kDatFileVer >> 8) & 0xFF,
                                          kDatFileVer & 0xFF);
  return s;
}

int WrtHeaderFileDat(int axis, uint32_t ctlId, QIODevice& stream) {
  const QString text = MakeHeaderFileDat(axis, ctlId, QDateTime::currentDateTime());
  const QByteArray bytes = EncodeText(text);
  // Compared in encoded bytes, as their number can differ from the character count; a partial
  // write counts as a failure.
  return stream.write(bytes) == bytes.size() ? 0 : -1;
}

int NextDatLine(QStringView text, qsizetype* pos, QString* line) {
  line->resize(0);  // emptied, its buffer kept for the next line
  if (*pos >= text.size()) return 0;
  // used counts the characters consumed, line end included, so it can be larger than the length of
  // the line returned. On -1 the position stays where it was.
  const int used = GetLineText(text.mid(*pos), line, kDatLineMax);
  if (used < 0) return -1;
  const qsizetype end = *pos + used;
  // The end marker (or a 0x1A inside the file) ends the text.
  if (used > 0 && text[end - 1] == QChar(kTextEnd))
    *pos = text.size();
  else
    *pos = end;
  return 1;
}

int HexRest(const QString& line, qsizetype from, int32_t* value) {
  *value = 0;
  // A start equal to the length is allowed: a key line with nothing after its key reads as 0.
  if (from > line.size()) return -1;
  return HexToInt(line.constData() + from, static_cast<int>(line.size() - from), value);
}

int HexAt(const QString& line, qsizetype from, int n, int32_t* value) {
  *value = 0;
  // The range is checked before the pointer is formed. On failure *value is 0, not its former
  // content.
  if (from < 0 || n < 0 || from + n > line.size()) return -1;
  return HexToInt(line.constData() + from, n, value);
}

// 0 gives 2 and 7 gives 3.
int32_t PosDecimalsOf(int32_t lenDecPos) { return std::clamp<int32_t>(lenDecPos, 2, 3); }

int ParseRegLine(const QString& line, int32_t* addr, int32_t* value) {
  // "0010 00FF" gives address 0x10 and value 0xFF. When the address fails, *value is not touched.
  if (HexAt(line, 0, 4, addr) != 0 || HexAt(line, 5, 4, value) != 0) return -1;
  return 0;
}

void MakeFilterPntFile(int modelIdx, bool allModels, QString* filter, int* index) {
  MakeFilterModel(FileKind::Pnt, modelIdx, allModels, filter, index);
}

void MakeFilterParaFile(int modelIdx, bool allModels, QString* filter, int* index) {
  MakeFilterModel(FileKind::Para, modelIdx, allModels, filter, index);
}

void MakeFilterBkupFile(int modelIdx, bool allModels, QString* filter, int* index) {
  MakeFilterModel(FileKind::Bkup, modelIdx, allModels, filter, index);
}

void MakeFilterPrgFile(QString* filter, int* index) {
  *filter = FormatMsg(MsgText(128), {ExtPrgFile(), ExtPrgFile()});
  *index = 1;
}

void MakeFilterAllModel(int kind, QString* filter) {
  filter->clear();
  // The last mask uses a message of its own because it closes the entry, while the others are
  // followed by a further mask.
  auto mask = [](const char16_t* ext, bool last) { return FormatMsg(MsgText(last ? 964 : 963), {Str(ext)}); };
  switch (kind) {
    case 0:
      *filter = MsgText(960);
      for (int row = 0; row <= kRowListed; ++row)
        if (row != kRowCt17 && CntlrModelTbl[row].MaxPnt != 0) filter->append(mask(CntlrModelTbl[row].ExtPnt, false));
      // The parameter masks follow the position masks in the same entry, so only this loop
      // produces a closing mask.
      for (int row = 0; row <= kRowListed; ++row)
        filter->append(mask(CntlrModelTbl[row].ExtPara, row == kRowListed));
      break;
    case 1:
      *filter = MsgText(961);
      for (int row = 0; row <= kRowListed; ++row)
        if (row != kRowCt17 && CntlrModelTbl[row].MaxPnt != 0)
          filter->append(mask(CntlrModelTbl[row].ExtPnt, row == kRowListed));
      // When row 53 has no points, the loop above never appended a closing mask. The final
      // character of the last mask is then replaced by the "|" that ends the entry.
      if (CntlrModelTbl[kRowListed].MaxPnt == 0) {
        filter->chop(1);
        filter->append(u'|');
      }
      break;
    case 2:
      *filter = MsgText(962);
      for (int row = 0; row <= kRowListed; ++row)
        if (row != kRowCt17) filter->append(mask(CntlrModelTbl[row].ExtPara, row == kRowListed));
      break;
    case 3:
      *filter = MsgText(966);
      for (int row = 0; row <= kRowListed; ++row)
        if (row != kRowCt17) filter->append(mask(CntlrModelTbl[row].ExtBkup, row == kRowListed));
      break;
    default:
      break;
  }
}

QString MakeFilterKindAllModels(int kind) {
  QString all, per;
  int index = 0;
  MakeFilterAllModel(kind, &all);
  switch (kind) {
    // Model -1 matches no row, so index stays 0; it is only there to satisfy the call.
    case 1: MakeFilterPntFile(-1, true, &per, &index); break;
    case 2: MakeFilterParaFile(-1, true, &per, &index); break;
    case 3: MakeFilterBkupFile(-1, true, &per, &index); break;
    default: break;
  }
  return all + per;
}

bool IsExtParaPrss(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0) return false;
  const QStringView ext = QStringView(fileName).mid(dot);
  // These must stay in step with ExtPara2, which offers the same extensions in the filter.
  return ext == u".$$prx12" || ext == u".$$prx32" || ext == u".$$prx38";
}

QString DataFileCutText() {
  return QStringLiteral("ﾌｧｲﾙが途中で切れています。足りないﾃﾞｰﾀは0として表示しています。");
}

QString DataFileCutAskText() {
  return QStringLiteral("このﾃﾞｰﾀは途中で切れたﾌｧｲﾙから読んだもので、足りないﾃﾞｰﾀは0になっています。\n"
                        "このままｺﾝﾄﾛｰﾗへ転送しますか?");
}

QString DataFileCutItemsText() {
  return QStringLiteral("ﾌｧｲﾙが途中で切れています。ﾌｧｲﾙにない項目はｺﾝﾄﾛｰﾗへ転送しません。");
}

// Unlike DataFileCutAskText, this tells the user that missing items keep the controller's values,
// not that they are 0; the two must not be swapped.
QString DataFileCutItemsAskText() {
  return QStringLiteral("このﾃﾞｰﾀは途中で切れたﾌｧｲﾙから読んだもので、ﾌｧｲﾙにない項目はｺﾝﾄﾛｰﾗの値のままになります。\n"
                        "ﾌｧｲﾙにあるﾃﾞｰﾀだけを転送しますか?");
}

}  // namespace tavi
