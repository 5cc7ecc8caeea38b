/*
 * Turns the CSV text of position files into SPntDat records and back. Reading goes through
 * ParsePnt, which hands each line to a PntParser: key lines set its state (record limit, decimals,
 * version) and record lines are converted with the state reached so far, so a key has to stand
 * before the positions it affects. The ordinary and QV text parsers differ only in the PntReadCfg
 * they fill in. Decimals and QV settings are handed over once all lines were accepted, whereas
 * records and the other keys are stored as they are met, so a failed read may already have
 * replaced some records. Writing runs through FormatPntFile, which puts out header, key lines and
 * records in that order.
 */
#include "data/files/PntFile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/files/DataFileHdr.h"

namespace tavi {

namespace {

constexpr int kPntLineMax = 256;  // a position line of this many characters is refused
// The position in this table is the index of the setting in the caller's array, for reading and
// writing alike. The message numbers are not in sequence (1667 comes sixth), so the index cannot
// be computed from them.
constexpr int kQvKeyMsg[kQntPntQvKey] = {1660, 1661, 1662, 1663, 1664, 1667, 1665, 1666};

QString DecText(int32_t v, int d) {
  QString s;
  IntDecToText(v, d, QChar(u'.'), &s);
  return s;
}

// A decimal real scaled by 10^d and rounded half away from zero; false when
// it does not parse or the result does not fit 32 bits.
bool ScaledField(const QString& f, int d, int32_t* out) {
  double v = 0;
  if (DecToDbl(f, &v) != 0) return false;
  // Scaling comes before the range test, so the limit applies to the stored number: "0.125" with d
  // = 2 becomes 12.5 and is stored as 13. The negated test below also refuses a NaN, for which
  // both comparisons are false.
  for (int i = 0; i < d; ++i) v *= 10.0;
  // What rounds into the 32-bit range, both ends of it included.
  if (!(v > -2147483648.5 && v < 2147483647.5)) return false;
  *out = RoundToInt(v);
  return true;
}

// The scan is bounded by the array size because a comment that fills the whole array has no
// terminating zero.
QString CommentText(const SPntDat& rec) {
  int n = 0;
  while (n < static_cast<int>(std::size(rec.Cmnt)) && rec.Cmnt[n] != 0) ++n;
  return QString::fromUtf16(rec.Cmnt, n);
}

void SetComment(SPntDat* rec, QString text) {
  if (text.size() > kPntCmntFileMax) {
    qsizetype n = kPntCmntFileMax;
    // If the 30th unit is the first half of a surrogate pair, 29 units are kept.
    if (text[n - 1].isHighSurrogate()) --n;  // never keep half a character
    text.truncate(n);
  }
  // Clearing the whole array first removes the tail of a longer earlier comment and supplies the
  // zero at which CommentText stops.
  std::memset(rec->Cmnt, 0, sizeof rec->Cmnt);
  std::memcpy(rec->Cmnt, text.utf16(), sizeof(char16_t) * static_cast<size_t>(text.size()));
}

// Cuts the CSV fields of a line one by one.
class FieldReader {
 public:
  // Only a reference is kept, so the line must outlive the reader.
  explicit FieldReader(const QString& line) : line_(line) {}
  bool Next(QString* f) {
    if (pos_ >= line_.size()) return false;
    pos_ += GetCsvField(QStringView(line_).mid(pos_), f);
    return true;
  }

 private:
  const QString& line_;
  qsizetype pos_ = 0;
};

// What one read wants: a null pointer means that result is not taken. Limit is only the starting
// value, and the extra numbers count only together with Qv.
struct PntReadCfg {
  int Limit = kQntPntMax;
  bool Extended = false;
  bool Qv = false;
  int32_t* Count = nullptr;
  int32_t* Pattern = nullptr;
  SPntPrgBlk* Prg = nullptr;
  int32_t* Decimals = nullptr;
  int ExtraCnt = 0;
  const int32_t* ExtraNos = nullptr;
  int Wanted = 0;
  int32_t* Settings = nullptr;
  bool* Cut = nullptr;
};

bool IsExtraNo(const PntReadCfg& c, int32_t no) {
  for (int i = 0; i < c.ExtraCnt; ++i)
    if (c.ExtraNos[i] == no) return true;
  return false;
}

// One read of a position file: the state the key lines set and the records.
class PntParser {
 public:
  PntParser(const PntReadCfg& c, SPntDat* recs) : c_(c), recs_(recs), limit_(c.Limit) {}

  // Needs at least one character, since the first one decides between key line and record line.
  int Line(const QString& line) { return line[0] == u';' ? KeyLine(line) : RecLine(line); }

  void Finish() const {
    if (c_.Decimals) *c_.Decimals = dec_;
    if (c_.Settings) {
      const int n = std::clamp(c_.Wanted, 0, kQntPntQvKey);
      for (int i = 0; i < n; ++i) c_.Settings[i] = settings_[i];
    }
  }

 private:
  static bool StartsWith(const QString& line, const QString& key, qsizetype* len) {
    *len = key.size();
    return line.startsWith(key);
  }
  static bool Key(const QString& line, int msgNo, qsizetype* len) { return StartsWith(line, DatKey(msgNo), len); }

  // An unknown key line is skipped and gives 0. Only an unreadable decimals key or QV setting ends
  // the read; the other keys fall back to a default.
  int KeyLine(const QString& line) {
    static const QString keySchema = QStringLiteral(";SCHEMA=");
    const bool stdKeys = !c_.Qv;  // keys of the standard and small-controller editors
    int32_t v = 0;
    qsizetype k = 0;
    if (Key(line, kKeyPosition, &k)) {
      if (HexRest(line, k, &v) == 0) {
        // A value outside 1..768 leaves the limit alone, and the count reports the limit in force:
        // 00000200 gives 512, while 0 with a starting limit of 100 reports 100.
        if (v >= 1 && v <= kQntPntMax) limit_ = v;
        if (c_.Count) *c_.Count = limit_;
      }
    } else if (Key(line, kKeyPc, &k)) {
      // 0 stands for an unknown version, for which RecLine does not exchange the zones.
      ver_ = HexRest(line, k, &v) == 0 ? static_cast<uint32_t>(v) : 0;
    } else if (stdKeys && (Key(line, kKeyPattern, &k) || StartsWith(line, keySchema, &k))) {
      if (c_.Pattern) *c_.Pattern = HexRest(line, k, &v) == 0 ? v : -1;
    } else if (stdKeys && c_.Prg && (Key(line, kKeyPrg1, &k) || Key(line, kKeyPrg2, &k))) {
      const int first = line.startsWith(DatKey(kKeyPrg2)) ? 8 : 0;
      // Steps are packed as four hex digits each, so step 3 starts 12 characters after the key.
      // FFFF turns into -1 through the 16-bit cast, the same empty mark an unreadable group gets.
      for (int i = 0; i < 8; ++i)
        c_.Prg->PrgStep[first + i] = HexAt(line, k + 4 * i, 4, &v) == 0 ? static_cast<int16_t>(v) : -1;
    } else if (stdKeys && c_.Prg && Key(line, kKeyStp, &k)) {
      for (int i = 0; i < kQntStpTime; ++i)
        c_.Prg->StpTime[i] = HexAt(line, k + 4 * i, 4, &v) == 0 ? static_cast<uint16_t>(v) : 0;
    } else if (stdKeys && c_.Prg && Key(line, kKeyRpt, &k)) {
      c_.Prg->QntRpt = HexRest(line, k, &v) == 0 ? v : 0;
    } else if (Key(line, kKeyLenDecPos, &k)) {
      // The decimals scale the lines that follow.
      if (HexRest(line, k, &v) != 0) return kErrFileRead;
      dec_ = PosDecimalsOf(v);
    } else if (c_.Qv) {
      for (int i = 0; i < kQntPntQvKey; ++i) {
        if (!Key(line, kQvKeyMsg[i], &k)) continue;
        if (HexRest(line, k, &v) != 0) return kErrFileRead;
        settings_[i] = v;
        break;
      }
    }
    return 0;
  }

  int RecLine(const QString& line) {
    SPntDat rec;
    // The short layout carries no deceleration, threshold, zones or control word, and ParseLinePnt
    // leaves such fields alone; clearing makes them 0.
    std::memset(&rec, 0, sizeof rec);
    int32_t no = 0;
    if (ParseLinePnt(line, &no, &rec, c_.Extended || c_.Qv, dec_) != 0) return kErrFileRead;
    if (no < 0 || no >= kQntPntMax) return kErrFileRead;
    // A number outside the table is a format fault, but one between the limit and 767 is merely
    // skipped. The order of the two tests also keeps the index into recs_ within its 768 records.
    if (no >= limit_ && !(c_.Qv && IsExtraNo(c_, no))) return 0;
    // Older files list the zones the other way round, so the values just parsed are exchanged.
    // This relies on the version key having come before the records.
    if (c_.Extended && !c_.Qv && ver_ != 0 && ver_ < kVerZoneOrder) std::swap(rec.ZoneP, rec.ZoneM);
    recs_[no] = rec;
    return 0;
  }

  const PntReadCfg& c_;
  SPntDat* recs_;
  int limit_;
  // Two decimals apply until a decimals key is met.
  int32_t dec_ = 2;
  uint32_t ver_ = 0;
  int32_t settings_[kQntPntQvKey] = {};
};

int ParsePnt(QStringView text, SPntDat* recs, const PntReadCfg& c) {
  // Cleared up front so that a read that fails does not report a cut file.
  if (c.Cut) *c.Cut = false;
  PntParser p(c, recs);
  const int rc = ForEachDatLine(text, [&](const QString& line) { return p.Line(line); });
  if (rc != 0) return rc;
  p.Finish();
  // Every line is written with its end: a last line without one is a file
  // cut inside that line, read as far as it goes.
  if (c.Cut) *c.Cut = !TextLastLineEnded(text);
  return 0;
}

int ReadText(const QString& path, QString* text) {
  int32_t count = 0;
  return ReadFileTextAll(path, text, &count, nullptr, kPntFileMax);
}

}  // namespace

void FrmtLinePnt(QString* line, int no, const SPntDat& p, bool extended, int d) {
  *line = QString::number(no) + u',';
  // Speed is held in hundredths: 12345 is written as 123.45 in the extended layout but as 123 in
  // the short one, which loses the fraction.
  AppendCsvField(line, DecText(p.Pos, d));
  if (extended)
    AppendCsvField(line, DecText(p.Vel, 2));
  else
    AppendCsvField(line, QString::number(RoundToInt(p.Vel / 100.0)));
  AppendCsvField(line, DecText(p.Acc, 2));
  // A deceleration of 0 means the same as the acceleration, so the file gets the acceleration and
  // a later read returns that number instead of 0.
  if (extended) AppendCsvField(line, DecText(p.Dcl != 0 ? p.Dcl : p.Acc, 2));
  AppendCsvField(line, QString::number(p.Push));
  if (extended) AppendCsvField(line, QString::number(p.PushThr));
  AppendCsvField(line, DecText(p.Band, d));
  if (extended) {
    AppendCsvField(line, DecText(p.ZoneP, d));
    AppendCsvField(line, DecText(p.ZoneM, d));
    AppendCsvField(line, Hex8(p.CtlWord));
  }
  AppendCsvField(line, QString::asprintf("%1d%1d", p.FlgInc != 0 ? 1 : 0, p.FlgAccMax != 0 ? 1 : 0));
  AppendCsvFieldEnd(line, CommentText(p));
}

void FrmtLinePntDova(QString* line, int no, const SPntDat& rec, bool extended) {
  FrmtLinePnt(line, no, rec, extended, 2);
}

// The fields are taken in exactly the order FrmtLinePnt writes them, so both must change together.
// On -1 the fields before the faulty one are already stored, which is why RecLine parses into a
// scratch record.
int ParseLinePnt(const QString& line, int32_t* no, SPntDat* p, bool extended, int d) {
  // A line of exactly 256 characters is still parsed; 257 is the first length refused.
  if (line.isEmpty() || line.size() > kPntLineMax) return -1;
  FieldReader fr(line);
  QString f;
  if (!fr.Next(&f) || DecToInt(f, no) != 0) return -1;
  if (!fr.Next(&f) || !ScaledField(f, d, &p->Pos)) return -1;
  if (!fr.Next(&f) || !ScaledField(f, 2, &p->Vel)) return -1;
  if (!fr.Next(&f) || !ScaledField(f, 2, &p->Acc)) return -1;
  if (extended && (!fr.Next(&f) || !ScaledField(f, 2, &p->Dcl))) return -1;
  if (!fr.Next(&f) || DecToInt(f, &p->Push) != 0) return -1;
  if (extended && (!fr.Next(&f) || DecToInt(f, &p->PushThr) != 0)) return -1;
  if (!fr.Next(&f) || !ScaledField(f, d, &p->Band)) return -1;
  if (extended) {
    if (!fr.Next(&f) || !ScaledField(f, d, &p->ZoneP)) return -1;
    if (!fr.Next(&f) || !ScaledField(f, d, &p->ZoneM)) return -1;
    int32_t ctl = 0;
    if (!fr.Next(&f) || HexToInt(f, &ctl) != 0) return -1;
    p->CtlWord = static_cast<uint32_t>(ctl);
  }
  if (!fr.Next(&f)) return -1;
  // A single character is the pair without its leading zero: "1" reads as "01", so only the
  // acceleration flag is set.
  if (f.size() == 1) {
    p->FlgInc = 0;
    p->FlgAccMax = f[0] == u'1' ? 1 : 0;
  } else {
    p->FlgInc = f.size() >= 2 && f[0] == u'1' ? 1 : 0;
    p->FlgAccMax = f.size() >= 2 && f[1] == u'1' ? 1 : 0;
  }
  // The comment is optional; without it the record's Cmnt stays as the caller left it.
  if (fr.Next(&f)) SetComment(p, f);
  return 0;
}

int ParseFilePntText(QStringView text, int limit, SPntDat* recs, int32_t* count, int32_t* pattern, bool extended,
                     SPntPrgBlk* prg, int32_t* decimals, bool* cut) {
  PntReadCfg c;
  c.Cut = cut;
  c.Limit = limit;
  c.Extended = extended;
  c.Count = count;
  c.Pattern = pattern;
  c.Prg = prg;
  c.Decimals = decimals;
  return ParsePnt(text, recs, c);
}

int ParseFilePntQVText(QStringView text, int limit, SPntDat* recs, int extraCnt, const int32_t* extraNos,
                       int wanted, int32_t* settings, bool* cut) {
  PntReadCfg c;
  c.Cut = cut;
  c.Limit = limit;
  c.Extended = true;
  c.Qv = true;
  // A null list gets a count of 0, so IsExtraNo never reads through it.
  c.ExtraCnt = extraNos ? extraCnt : 0;
  c.ExtraNos = extraNos;
  c.Wanted = wanted;
  c.Settings = settings;
  return ParsePnt(text, recs, c);
}

int ReadFilePnt(const QString& path, int limit, SPntDat* recs, int32_t* count, int32_t* pattern, bool extended,
                SPntPrgBlk* prg, int32_t* decimals, bool* cut) {
  // ParsePnt is not reached when the file cannot be read, so the flag is cleared here as well.
  if (cut) *cut = false;
  QString text;
  const int rc = ReadText(path, &text);
  if (rc != 0) return rc;
  return ParseFilePntText(text, limit, recs, count, pattern, extended, prg, decimals, cut);
}

int ReadFilePntDova(const QString& path, int limit, SPntDat* recs, int32_t* count, int32_t* pattern,
                    bool extended, bool* cut) {
  return ReadFilePnt(path, limit, recs, count, pattern, extended, nullptr, nullptr, cut);
}

int ReadFilePntQV(const QString& path, int limit, SPntDat* recs, int extraCnt, const int32_t* extraNos, int wanted,
                  int32_t* settings, bool* cut) {
  if (cut) *cut = false;
  QString text;
  const int rc = ReadText(path, &text);
  if (rc == kErrFileOpenRead) return rc;
  if (rc != 0) return kErrFileRead;
  return ParseFilePntQVText(text, limit, recs, extraCnt, extraNos, wanted, settings, cut);
}

QString FormatPntFile(int axis, uint32_t ctlId, const SPntFileKeys& keys, const SPntDat* recs, const int32_t* nos,
                      int n, bool extended, int decimals, const QDateTime& when) {
  QString s = MakeHeaderFileDat(axis, ctlId, when);
  s += KeyLineHex8(kKeyPosition, static_cast<uint32_t>(keys.QntPos));
  if (keys.LenDec == 2 || keys.LenDec == 3) s += KeyLineHex8(kKeyLenDecPos, static_cast<uint32_t>(keys.LenDec));
  if (keys.HasPattern) s += KeyLineHex8(kKeyPattern, static_cast<uint32_t>(keys.Pattern));
  if (keys.Prg) {
    const SPntPrgBlk& p = *keys.Prg;
    bool anyStep = false;
    for (int32_t st : p.PrgStep) anyStep = anyStep || st != -1;
    // Without any step set, stop times and the repeat count are left out too, even if they hold
    // values.
    if (anyStep) {
      for (int half = 0; half < 2; ++half) {
        s += DatKey(half == 0 ? kKeyPrg1 : kKeyPrg2);
        // The short format cuts the step to 16 bits, so the empty mark -1 goes out as FFFF and
        // KeyLine reads it back as -1.
        for (int i = 0; i < 8; ++i)
          s += QString::asprintf("%04hX", static_cast<unsigned short>(p.PrgStep[half * 8 + i]));
        s += QStringLiteral("\r\n");
      }
      s += DatKey(kKeyStp);
      for (uint16_t t : p.StpTime) s += QString::asprintf("%04X", static_cast<unsigned>(t));
      s += QStringLiteral("\r\n");
      s += KeyLineHex8(kKeyRpt, static_cast<uint32_t>(p.QntRpt));
    }
  }
  if (keys.QvKeys)
    for (int i = 0; i < kQntPntQvKey; ++i) s += KeyLineHex8(kQvKeyMsg[i], static_cast<uint32_t>(keys.QvKeys[i]));
  QString line;
  for (int i = 0; i < n; ++i) {
    const int32_t no = nos[i];
    // Numbers outside the table are dropped silently. The record is looked up by its number, not
    // by its place in the list.
    if (no < 0 || no >= kQntPntMax) continue;
    FrmtLinePnt(&line, no, recs[no], extended, decimals);
    s += line;
  }
  return s;
}

int WritePositionFile(const QString& path, int axis, uint32_t ctlId, const SPntFileKeys& keys, const SPntDat* recs,
                      const int32_t* nos, int n, bool extended, int decimals, const QDateTime* when) {
  const QString text =
      FormatPntFile(axis, ctlId, keys, recs, nos, n, extended, decimals, when ? *when : QDateTime::currentDateTime());
  return WriteFileTextAll(path, text);
}

}  // namespace tavi
