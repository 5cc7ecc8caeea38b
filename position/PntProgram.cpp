/*
 * Converts the texts of a 16-entry program to integer steps and back, tracks the one cell being
 * typed, and leads a run through the entries. Commit checks a typed cell with CheckPrgCell, and
 * ToSteps later converts the cells with PrgCellValue. A run keeps its state in the axis record:
 * PrgStartCount prepares the remaining count, PrgAdvanceEntry resolves an entry that is not a
 * position, and PrgNextEntry moves on. A program from a file passes through ReadPrgFile and
 * ParsePrgText into a block, which TakePrg copies into that record.
 */
#include "position/PntProgram.h"

#include <QFileInfo>

#include <algorithm>

#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"
#include "data/files/DataFileHdr.h"
#include "position/PntFileOps.h"

namespace tavi {

namespace {

constexpr int kLineMax = 256;
constexpr int kErrPrgFileRead = 269;  // "ﾌｧｲﾙﾘｰﾄﾞｴﾗｰ"

bool IsRepeatText(const QString& t) { return t.compare(QStringLiteral("R"), Qt::CaseInsensitive) == 0; }

// "T1".."T5" (either case): n 1..5, else 0.
int StopNo(const QString& t) {
  if (t.isEmpty() || t[0].toUpper() != QLatin1Char('T')) return 0;
  const QString rest = t.mid(1);
  int32_t n = 0;
  // A lone "T" skips the conversion, leaves n at 0 and so fails the range test below.
  if (!rest.isEmpty() && DecToInt(rest, &n) != 0) return 0;
  return (n >= 1 && n <= kQntStpTime) ? n : 0;
}

// Sets n groups of four hexadecimal digits from text[k] on; bad -> def.
template <class T>
void HexGroups(const QString& line, qsizetype k, T* out, int n, T def, bool sign16) {
  for (int i = 0; i < n; ++i) {
    const qsizetype at = k + 4 * qsizetype(i);
    int32_t v = 0;
    // The length test comes first, so a group cut off by the line end takes def. With sign16 the
    // group FFF6 becomes -10, the R entry; without it the same digits stay 65526.
    if (at + 4 <= line.size() && HexToInt(line.constData() + at, 4, &v) == 0)
      out[i] = sign16 ? T(int16_t(uint16_t(v))) : T(uint16_t(v));
    else
      out[i] = def;
  }
}

// Judges a text that may still be half typed, so empty and a lone "." pass. "12.5" passes, "12.55"
// fails on its second decimal and "20.1" on the upper limit.
bool DecimalOk(const QString& t) {
  if (t.isEmpty()) return true;
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  if (dot >= 0 && (t.size() - dot - 1 > 1 || t.indexOf(QLatin1Char('.'), dot + 1) >= 0)) return false;
  if (t == QLatin1String(".")) return true;
  double v = 0;
  return DecToDbl(t, &v) == 0 && v >= 0 && v <= kStpTimeMaxMs / 1000.0;
}

QString Replace(const QString& text, int selStart, int selLen, const QString& with) {
  QString s = text;
  // Clamping the start first keeps the length limit from going negative; a length of 0 makes this
  // a plain insertion at the caret.
  selStart = std::clamp(selStart, 0, int(s.size()));
  selLen = std::clamp(selLen, 0, int(s.size()) - selStart);
  s.replace(selStart, selLen, with);
  return s;
}

}  // namespace

QString PrgCellText(int32_t v, int qntPnt) {
  if (v >= 0 && v < qntPnt) return QString::number(v);
  if (v == kPrgRepeat) return QStringLiteral("R");
  // The stop number is the distance below kPrgRepeat: -13 gives -10 + 13 = 3, hence "T3".
  if (v <= kPrgStop1 && v >= kPrgStop5) return QStringLiteral("T%1").arg(kPrgRepeat - v);
  return {};
}

// Matches upper case only and sets no upper limit on a number; it relies on KeyChar and Commit
// having put the cell in its final form and checked its range.
int32_t PrgCellValue(const QString& text) {
  if (text == QLatin1String("R")) return kPrgRepeat;
  if (text.startsWith(QLatin1Char('T'))) {
    const int n = StopNo(text);
    return n ? kPrgRepeat - n : kPrgEnd;
  }
  if (text.isEmpty()) return kPrgEnd;
  int32_t v = 0;
  return DecToInt(text, &v) == 0 && v >= 0 ? v : kPrgEnd;
}

int CheckPrgCell(const QString& text, int qntPnt) {
  if (text.isEmpty()) return 0;
  int32_t v = 0;
  if (DecToInt(text, &v) == 0) return (v >= 0 && v < qntPnt) ? 0 : kErrPrgEntry;
  if (IsRepeatText(text)) return 0;
  return StopNo(text) ? 0 : kErrPrgEntry;
}

// ---- CPntPrgEdit -------------------------------------------------------------------------------

void CPntPrgEdit::Fill(const int32_t* steps) {
  // The flag is rebuilt from the steps, while the cursor stays where it was, so textOrg_ is taken
  // anew from the cell now under it.
  hasRpt_ = false;
  for (int i = 0; i < kQntPrgStep; ++i) {
    cell_[i] = PrgCellText(steps[i], qntPnt_);
    if (steps[i] == kPrgRepeat) hasRpt_ = true;
  }
  editing_ = false;
  textOrg_ = cell_[cur_];
}

void CPntPrgEdit::ToSteps(int32_t* steps) const {
  for (int i = 0; i < kQntPrgStep; ++i) steps[i] = PrgCellValue(cell_[i]);
}

void CPntPrgEdit::Clear() {
  for (QString& c : cell_) c.clear();
  hasRpt_ = false;
  editing_ = false;
  textOrg_.clear();
}

void CPntPrgEdit::Restore() {
  cell_[cur_] = textOrg_;
  // KeyChar and KeyBack drop hasRpt_ as soon as an R is overwritten or erased, so the flag has to
  // come back together with the text.
  if (textOrg_ == QLatin1String("R")) hasRpt_ = true;
  editing_ = false;
}

void CPntPrgEdit::Select(int idx) {
  // Must run before cur_ changes, because Restore writes the old text into the cell at cur_.
  if (editing_) Restore();
  cur_ = std::clamp(idx, 0, kQntPrgStep - 1);
  textOrg_ = cell_[cur_];
}

void CPntPrgEdit::SetCell(const QString& t) { cell_[cur_] = t; }

bool CPntPrgEdit::KeyChar(QChar ch) {
  QString& c = cell_[cur_];
  if (ch == QLatin1Char('r')) ch = QLatin1Char('R');
  if (ch == QLatin1Char('t')) ch = QLatin1Char('T');
  if (ch == QLatin1Char('R')) {
    if (hasRpt_) return false;  // one R a program
    if (editing_) {
      // hasRpt_ is not set until Commit, so in an open cell this emptiness test is what keeps R
      // from following other characters.
      if (!c.isEmpty()) return false;
    } else {
      editing_ = true;
    }
    SetCell(QStringLiteral("R"));
    return true;
  }
  const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
  if (ch != QLatin1Char('T') && !digit) return false;
  // The first character replaces the text of a closed cell and later ones append: on a cell
  // showing "12", 5 gives "5" and then 7 gives "57". textOrg_ still holds "12" for Esc.
  if (!editing_) {
    if (c == QLatin1String("R")) hasRpt_ = false;  // the R gives up the counter
    editing_ = true;
    SetCell(QString(ch));
    return true;
  }
  if (ch == QLatin1Char('T')) {
    if (!c.isEmpty()) return false;
  } else if (c == QLatin1String("R") || c.size() >= kPrgCellChars) {
    return false;
  }
  SetCell(c + ch);
  return true;
}

void CPntPrgEdit::KeyBack() {
  QString& c = cell_[cur_];
  // Opens the cell without emptying it, unlike a first typed character: "12" becomes "1".
  editing_ = true;
  if (c == QLatin1String("R")) hasRpt_ = false;
  c.chop(1);
}

int CPntPrgEdit::Commit(int step) {
  if (editing_) {
    editing_ = false;
    // A refused entry returns before the cursor step, with the old text restored and the cell
    // closed.
    if (CheckPrgCell(cell_[cur_], qntPnt_) != 0) {
      Restore();
      return kErrPrgEntry;
    }
    if (IsRepeatText(cell_[cur_])) {
      cell_[cur_] = QStringLiteral("R");
      hasRpt_ = true;
    } else if (StopNo(cell_[cur_])) {
      // Rebuilding the text from its number leaves the same form that PrgCellText produces.
      cell_[cur_] = QStringLiteral("T%1").arg(StopNo(cell_[cur_]));
    }
  }
  cur_ = std::clamp(cur_ + step, 0, kQntPrgStep - 1);
  textOrg_ = cell_[cur_];
  return 0;
}

void CPntPrgEdit::Esc() {
  if (editing_) Restore();
}

void CPntPrgEdit::Del() {
  if (editing_) return;
  if (cell_[cur_] == QLatin1String("R")) hasRpt_ = false;
  cell_[cur_].clear();
  // The saved text is emptied as well, so a later Restore cannot bring the deleted entry back.
  textOrg_.clear();
}

// ---- Stop times and run count -------------------------------------------------------------------

bool StpTimeKey(const QString& text, int selStart, int selLen, QChar ch, QString* out) {
  if (ch == QLatin1Char(',')) ch = QLatin1Char('.');
  const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
  if (!digit && ch != QLatin1Char('.')) return false;
  const QString s = Replace(text, selStart, selLen, QString(ch));
  // The dot is looked for with the selection already removed, so a dot typed over a selected dot
  // is accepted.
  if (ch == QLatin1Char('.') && Replace(text, selStart, selLen, {}).contains(QLatin1Char('.'))) return false;
  if (!DecimalOk(s)) return false;
  if (out) *out = s;
  return true;
}

// A selection is removed whole, whichever key was pressed. Backspace at the start of the text
// succeeds and changes nothing. Erasing the dot of "12.5" is refused, since 125 is above the
// limit.
bool StpTimeErase(const QString& text, int selStart, int selLen, bool forward, QString* out) {
  QString s;
  if (selLen > 0)
    s = Replace(text, selStart, selLen, {});
  else if (forward)
    s = Replace(text, selStart, 1, {});
  else if (selStart > 0)
    s = Replace(text, selStart - 1, 1, {});
  else
    s = text;
  if (!DecimalOk(s)) return false;
  if (out) *out = s;
  return true;
}

int StpTimeTenths(const QString& text) {
  double v = 0;
  if (DecToDbl(text, &v) != 0 || v < 0) return 0;
  if (v > kStpTimeMaxMs / 1000.0) return kStpTimeMaxMs / 100;
  // Rounds rather than truncates, because a decimal such as 12.3 has no exact binary form and its
  // product may fall just below 123.
  return RoundToInt(v * 10);
}

QString StpTimeText(int tenths) { return QString::number(tenths / 10.0, 'f', 1); }

bool RptCountKeyOk(const QString& text, int selStart, int selLen, QChar ch) {
  if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  const QString s = Replace(text, selStart, selLen, QString(ch));
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok);
  // A number too long for 64 bits clears ok and is refused like one above the limit.
  return ok && v <= kQntRptPrgMax;
}

// ---- Runs -----------------------------------------------------------------------------------------

void PrgStartCount(SAxisMotion& m) {
  if (std::find(std::begin(m.PrgStep), std::end(m.PrgStep), kPrgRepeat) == std::end(m.PrgStep)) return;
  // A remaining count within range is kept: with a run count of 5, a remainder of 3 goes on from
  // 3, while 0 or 7 becomes 5.
  if (m.QntRptPrg < m.QntRemPrg || m.QntRemPrg <= 0) m.QntRemPrg = m.QntRptPrg;
}

// Writes *waitMs for a T entry only and leaves IdxPrg on that entry; PrgNextEntry is what steps
// past it.
PrgAct PrgAdvanceEntry(SAxisMotion& m, uint32_t* waitMs) {
  const int32_t v = m.PntTarget;
  if (v <= kPrgStop1 && v >= kPrgStop5) {
    *waitMs = m.StpTime[kPrgRepeat - v - 1];
    m.IsStpWait = true;
    return PrgAct::Wait;
  }
  if (v == kPrgRepeat) {
    // A run count of 0 skips the counting, so the R goes back to the first entry without limit.
    // With a count of 3 the R takes the remainder to 2, then 1, and the third time ends the run
    // with 0.
    if (m.QntRptPrg != 0) {
      if (m.QntRemPrg <= 1) {
        m.QntRemPrg = 0;
        return PrgAct::Counted;
      }
      --m.QntRemPrg;
    }
    m.IdxPrg = 0;
    m.PntTarget = m.PrgStep[0];
    return PrgAct::Continue;
  }
  return PrgAct::End;
}

void PrgNextEntry(SAxisMotion& m) {
  ++m.IdxPrg;
  // Past the last entry the target becomes kPrgEnd instead of an element beyond the array, and
  // PrgAdvanceEntry then answers End.
  m.PntTarget = m.IdxPrg < kQntPrgStep ? m.PrgStep[m.IdxPrg] : kPrgEnd;
}

// ---- Files ----------------------------------------------------------------------------------------

int ParsePrgText(QStringView text, SPntPrgBlk* prg) {
  // Defaults go in first, so a key line absent from the text leaves its entries empty and its
  // times and count at 0.
  std::fill(std::begin(prg->PrgStep), std::end(prg->PrgStep), kPrgEnd);
  std::fill(std::begin(prg->StpTime), std::end(prg->StpTime), uint16_t(0));
  prg->QntRpt = 0;
  const QString& kPrg1 = DatKey(kKeyPrg1);
  const QString& kPrg2 = DatKey(kKeyPrg2);
  const QString& kStp = DatKey(kKeyStp);
  const QString& kRpt = DatKey(kKeyRpt);
  qsizetype pos = 0;
  while (pos < text.size() && text[pos] != kTextEnd) {
    QString line;
    const int next = GetLineText(text.mid(pos), &line, kLineMax);
    if (next < 0) return kErrPrgFileRead;
    pos += next;
    if (!line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(kPrg1)) {
      HexGroups<int32_t>(line, kPrg1.size(), prg->PrgStep, 8, kPrgEnd, true);
    } else if (line.startsWith(kPrg2)) {
      HexGroups<int32_t>(line, kPrg2.size(), prg->PrgStep + 8, 8, kPrgEnd, true);
    } else if (line.startsWith(kStp)) {
      HexGroups<uint16_t>(line, kStp.size(), prg->StpTime, kQntStpTime, 0, false);
    } else if (line.startsWith(kRpt)) {
      int32_t v = 0;
      const QString rest = line.mid(kRpt.size());
      prg->QntRpt = HexToInt(rest, &v) == 0 ? v : 0;
    }
    // A length of 0 would leave pos in place and loop forever, so the loop ends once that line has
    // been handled.
    if (next == 0) break;
  }
  return 0;
}

int ReadPrgFile(const QString& path, SPntPrgBlk* prg) {
  const QString suffix = QFileInfo(path).suffix();
  const int row = suffix.isEmpty() ? -1 : PntModelOfExt(QLatin1Char('.') + suffix);
  // The row is tested first, as a negative one must not be used for the model lookup.
  if (row < 0 || CntlrModelRow(row)->Family == kFamilySmall) return kMsgPrgFileKind;
  QString text;
  int32_t count = 0;
  if (const int rc = ReadFileTextAll(path, &text, &count); rc != 0) return rc;
  if (const int rc = ParsePrgText(text, prg); rc != 0) return rc;
  for (int32_t s : prg->PrgStep)
    if (s != kPrgEnd) return 0;
  return kMsgPrgFileNone;
}

void TakePrg(SAxisMotion& m, const SPntPrgBlk& prg) {
  std::copy(std::begin(prg.PrgStep), std::end(prg.PrgStep), std::begin(m.PrgStep));
  std::copy(std::begin(prg.StpTime), std::end(prg.StpTime), std::begin(m.StpTime));
  // A count outside the range becomes 0, which PrgAdvanceEntry treats as unlimited.
  m.QntRptPrg = (prg.QntRpt >= 0 && prg.QntRpt <= kQntRptPrgMax) ? prg.QntRpt : 0;
  m.QntRemPrg = m.QntRptPrg;
}

}  // namespace tavi
