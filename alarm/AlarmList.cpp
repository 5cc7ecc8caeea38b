/*
 * Turns alarm history into rows of text and those rows into a CSV file. For register controllers,
 * ReadAlmRecords copies the records from the axis's register image, AlmLayoutOf picks the column
 * set and AlmGridModbus formats them; old-protocol history words go straight to AlmGridAscii.
 * Column positions depend on the layout, so the grid builders, AlmCodeCol, AlmDetailCol and the
 * column skip in AlmListCsvText must change together.
 */
#include "alarm/AlarmList.h"

#include "alarm/ErrDef.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/RtcCalendar.h"

namespace tavi {

namespace {

constexpr int kMsgColKind = 293, kMsgColCode = 294, kMsgColText = 295, kMsgColAddr = 347, kMsgColDetail = 530;
constexpr int kMsgColClock = 1185, kMsgColTime = 427, kMsgColGroup = 1671, kMsgColGroupName = 1672;
constexpr int kMsgLastWarning = 296, kMsgLastAlarm = 297, kMsgAlarmBefore1 = 298;
constexpr int kMsgLast = 429, kMsgBefore = 428, kMsgAll = 632;
constexpr int kMsgCsvWhen = 306, kMsgCsvSystem = 307, kMsgCsvVersion = 308, kMsgCsvMfg = 309, kMsgFailAddr = 292;
constexpr int kRowsAscii = 9;
constexpr uint32_t kPowerOnCode = 0xFFF;

QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// Title of an alarm code; empty when the table has none.
QString AlarmTitle(uint32_t code) {
  // Code 0 is never found, so it gets an empty title like an unknown code.
  const int i = FindErrDef(static_cast<int>(code & 0xFFFF));
  if (i < 0 || ErrDefTbl[i].Title <= 0) return {};
  return MsgTextErr(ErrDefTbl[i].Title);
}

// Row 1 is the latest record; row 4 is labelled with 3, its distance from the latest.
QString RowLabelModbus(int row) { return row == 1 ? MsgText(kMsgLast) : FormatMsg(MsgText(kMsgBefore), {row - 1}); }

}  // namespace

int AlmColCount(AlmLayout layout) { return layout == AlmLayout::Ascii ? 3 : layout == AlmLayout::Modbus ? 6 : 8; }
int AlmCodeCol(AlmLayout layout) { return layout == AlmLayout::ModbusQv ? 3 : 1; }
int AlmDetailCol(AlmLayout layout) {
  return layout == AlmLayout::Ascii ? -1 : layout == AlmLayout::Modbus ? 4 : 6;
}

AlmGrid AlmGridAscii(const int32_t hist[kQntAlmHist]) {
  AlmGrid g;
  g.push_back({MsgText(kMsgColKind), MsgText(kMsgColCode), MsgText(kMsgColText)});
  for (int r = 1; r <= kRowsAscii; ++r) {
    // Rows 3 to 9 take consecutive messages, so row 9 uses kMsgAlarmBefore1 + 6.
    const QString label = MsgText(r == 1 ? kMsgLastWarning : r == 2 ? kMsgLastAlarm : kMsgAlarmBefore1 + r - 3);
    const int32_t w = hist[r - 1];
    if (w < 1)
      g.push_back({label, QString(), QString()});
    else
      g.push_back({label, Hex(static_cast<uint32_t>(w), 3), AlarmTitle(static_cast<uint32_t>(w))});
  }
  return g;
}

QString AlmTimeText(uint32_t alt, bool clock) {
  if (clock) {
    SRtcDateTime t{};
    if (CnvSecToDateRtc(alt, &t) != 0) return QStringLiteral("--/--/-- --:--:--");
    return QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  }
  // All ones means no time, shown as dashes.
  if (alt == 0xFFFFFFFFu) return QStringLiteral("--:--:--");
  // Milliseconds as hours, minutes and seconds: 3725000 becomes 3725 s and reads 1:02:05. Hours do
  // not wrap at 24.
  const uint32_t s = alt / 1000;
  return QString::asprintf("%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
}

AlmGrid AlmGridModbus(const std::vector<SAlmRecord>& recs, AlmLayout layout, bool clock, int filter) {
  const bool qv = layout == AlmLayout::ModbusQv;
  const int cols = AlmColCount(layout);
  AlmGrid g;
  if (qv)
    g.push_back({MsgText(kMsgColKind), MsgText(kMsgColGroup), MsgText(kMsgColGroupName), MsgText(kMsgColCode),
                 MsgText(kMsgColText), MsgText(kMsgColAddr), MsgText(kMsgColDetail), MsgText(kMsgColTime)});
  else
    g.push_back({MsgText(kMsgColKind), MsgText(kMsgColCode), MsgText(kMsgColText), MsgText(kMsgColAddr),
                 MsgText(kMsgColDetail), MsgText(clock ? kMsgColClock : kMsgColTime)});
  // Each record first gets a labelled row padded to full width, so the second pass can assign
  // cells by index and the row count does not depend on the filter.
  for (int r = 1; r <= static_cast<int>(recs.size()); ++r) {
    QStringList row;
    row.reserve(cols);
    row << RowLabelModbus(r);
    while (row.size() < cols) row << QString();
    g.push_back(row);
  }
  const bool filterOn = (EnvSetting.Flg0 & kFlg0ErrInfoFilter) != 0;
  // Grid row the next shown record goes to, 0 being the header. A filtered-out record does not
  // advance it, so later matches move up: with codes A, B, A and filter A, rows 1 and 2 are filled
  // and row 3 keeps only its label.
  size_t d = 1;
  for (const SAlmRecord& rec : recs) {
    if (rec.Alc == 0) {  // an empty record keeps its row
      ++d;
      continue;
    }
    if (filterOn && filter != 0 && rec.Alc != static_cast<uint32_t>(filter)) continue;
    QStringList& row = g[d];
    const QString title = AlarmTitle(rec.Alc);
    // 0x00051234 splits into address 1234 and detail 0005.
    const uint16_t addr = static_cast<uint16_t>(rec.Ala & 0xFFFF), detail = static_cast<uint16_t>(rec.Ala >> 16);
    int c = 1;
    if (qv) {
      const int ctg = GetErrCtgry(static_cast<int>(rec.Alc & 0xFFFF));
      // A code without a category gives -1 and leaves both category cells empty.
      if (ctg >= 0 && ctg < kQntErrCtgry) {
        row[c] = MsgTextErr(ErrCtgryTbl[ctg].NameShort);
        row[c + 1] = (rec.Alc & 0xFFFF) == kPowerOnCode ? QStringLiteral("-") : MsgTextErr(ErrCtgryTbl[ctg].NameLong);
      }
      // Skipped even when no category was written, so the following cells stay under their
      // headers.
      c += 2;
    }
    row[c++] = Hex(rec.Alc & 0xFFFF, 3);
    row[c++] = title;
    row[c++] = addr == 0xFFFF ? QStringLiteral("----") : Hex(addr, 4);
    row[c++] = detail == 0 ? QStringLiteral("----") : Hex(detail, 4);
    row[c] = AlmTimeText(rec.Alt, clock);
    ++d;
  }
  return g;
}

int AlmRecordCount(int axis) {
  uint16_t start = 0;
  int32_t len = 0;
  // A start address of 0 or an empty span means the controller has no such region.
  if (GetAreaSpan(axis, kAreaAlmHist, &start, &len) != 0 || start == 0 || len <= 0) return 0;
  return GetAreaField(axis, kAreaAlmHist, kAreaFldRecCnt);
}

std::vector<SAlmRecord> ReadAlmRecords(int axis) {
  std::vector<SAlmRecord> out;
  const int n = AlmRecordCount(axis);
  const int len = GetAreaField(axis, kAreaAlmHist, kAreaFldItemLen);
  out.resize(static_cast<size_t>(n));
  // With any other item length the records stay zero but keep their count, so the grid still shows
  // that many labelled rows.
  if (len != 1 && len != 2) return out;
  for (int r = 0; r < n; ++r) {
    uint32_t v[3] = {};
    for (int i = 0; i < 3; ++i) {
      uint16_t a = 0;
      // An item without an address in the map stays 0 in its record.
      if (GetMapItemAddr(axis, kAreaAlmHist, i, r, &a) != 0 || a == 0) continue;
      if (len == 1) {
        uint16_t w = 0;
        GetRegImgVal(axis, a, &w);
        // A 16-bit item leaves the high half 0, so the address word then carries no detail code.
        v[i] = w;
      } else {
        int32_t l = 0;
        GetRegImgLong(axis, a, &l);
        v[i] = static_cast<uint32_t>(l);
      }
    }
    out[static_cast<size_t>(r)] = SAlmRecord{v[0], v[1], v[2]};
  }
  return out;
}

bool AlmTimeIsClock(int axis) {
  // Without the SUP2 item the times are taken as milliseconds.
  if (!HasMapItem(axis, mi::SUP2)) return false;
  return (static_cast<uint32_t>(MapItemLong(axis, mi::SUP2)) & (1u << 2)) != 0;
}

AlmLayout AlmLayoutOf(int axis, bool modbus) {
  if (!modbus) return AlmLayout::Ascii;
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  // A model without a table row falls back to the plain Modbus layout.
  return row && row->Family == kFamilyQv ? AlmLayout::ModbusQv : AlmLayout::Modbus;
}

std::vector<SAlmFilterItem> AlmFilterItems(const uint32_t codes[12]) {
  std::vector<SAlmFilterItem> items;
  items.push_back({u'(' + MsgText(kMsgAll) + u')', 0});
  for (int i = 0; i < 12; ++i) {
    const uint32_t c = codes[i];
    if (c == 0 || c > 0xFFF) continue;
    const QString title = AlarmTitle(c);
    if (title.isEmpty()) continue;
    // The three hex digits must stay at the front of the text, because AlmFilterCode parses them
    // back.
    items.push_back({Hex(c, 3) + QStringLiteral(" : ") + title, static_cast<int>(c)});
  }
  return items;
}

int AlmFilterCode(int index, const QString& text) {
  // Item 0 is the "show all" entry, whose text holds no code.
  if (index <= 0) return 0;
  bool ok = false;
  const int v = text.left(3).toInt(&ok, 16);
  return ok ? v : 0;
}

bool PrgAlarmOfDetail(const QString& detail, int* code, int* program) {
  bool ok = false;
  // Low byte is the alarm code, the next byte the program: "0503" gives code 3 and program 5. The
  // grid's "----" does not parse, and on false the outputs are left untouched.
  const uint32_t v = detail.trimmed().toUInt(&ok, 16);
  if (!ok || v == 0) return false;
  *code = static_cast<int>(v & 0xFF);
  *program = static_cast<int>((v >> 8) & 0xFF);
  return true;
}

void AppendAlmCsvCell(QString* line, const QString& cell) {
  // The cell a"b is written as "a""b".
  if (cell.contains(u',') || cell.contains(u'"')) {
    QString q = cell;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    *line += u'"' + q + u'"';
  } else {
    *line += cell;
  }
  *line += u',';
}

QString AlmListCsvText(const SAlmCsvSource& src) {
  const QString crlf = QStringLiteral("\r\n");
  QString s;
  s += MsgText(kMsgCsvWhen) + u',' + src.When.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + crlf;
  s += MsgText(kMsgCsvSystem) + u',' + src.ModelName + crlf + crlf;
  s += MsgText(kMsgCsvVersion) + u',' + Hex(src.CntlrId, 8) + u'h' + crlf;
  if (src.ModelIdx >= 3)
    for (int i = 0; i < kQntMfgInfo; ++i)
      s += FormatMsg(MsgText(kMsgCsvMfg), {i}) + u',' + Hex(static_cast<uint32_t>(src.MfgInfo[i]), 8) + u'h' + crlf;
  s += crlf;
  const bool qv = src.Layout == AlmLayout::ModbusQv;
  for (const QStringList& row : src.Grid) {
    QString line;
    for (int c = 0; c < row.size(); ++c) {
      // Without these two columns a QV file has the same six columns as a plain Modbus one.
      if (qv && (c == 1 || c == 2)) continue;  // the category columns stay on screen
      AppendAlmCsvCell(&line, row[c]);
    }
    // Each cell was appended with its comma; this drops the last one.
    line.chop(1);
    s += line + crlf;
  }
  if (src.Layout == AlmLayout::Ascii)
    s += crlf + MsgText(kMsgFailAddr) + u',' + Hex(static_cast<uint32_t>(src.FailAddr), 8) + u'h' + crlf;
  return s;
}

int SaveAlarmListCsv(const QString& path, const SAlmCsvSource& src) {
  const int rc = WriteFileTextAll(path, AlmListCsvText(src));
  if (rc == 0) return 0;
  // Any failure other than opening the file is reported as a write error.
  return rc == kErrFileOpenWrite ? kErrFileOpenWrite : kErrFileWrite;
}

}  // namespace tavi
