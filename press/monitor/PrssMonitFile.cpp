// The press recordings on disk: the binary ".psmks" file (the recording
// header shared with the servo recordings, four item codes, four channel
// blocks) and the CSV export.
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "record/MonitFile.h"
#include "press/monitor/PrssMonitCore.h"

namespace tavi {

namespace {

// The press recording's own header slots (the servo recording's last three).
enum PrssHdrSlot : int { kHdrLink = 21, kHdrRdxMask = 22, kHdrRdxData = 23 };

// Keys 13-24 of the press CSV, after the twelve every recording CSV has.
const char* const kPrssCsvKeys[] = {";START=",  ";DATTYPE=", ";TRGTYPE=", ";DATID=", ";TRGDAT=",  ";MASK=",
                                    ";SETBTRG=", ";GETBTRG=", ";TRGTIME=", ";LINK=",  ";RDXMASK=", ";RDXDATA="};

QString KeyLine(const char* key, uint32_t value) {
  return QString::fromLatin1(key) + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The header slots of a record, in slot order.
void FillHdr(const SMonitPrssDat& d, int decimals, SMonitFileHdr* h) {
  const uint32_t v[kMonitHdrSlots] = {0,         kMonitPcFormat, d.Ctl,     static_cast<uint32_t>(d.Ch),
                                      d.RcrdStored, d.BfCy,      d.Lead,    d.EPls,
                                      d.MSpd,    d.MCur,         d.Org,     static_cast<uint32_t>(decimals),
                                      d.Start,   d.DatType,      d.TrgType, d.DatId,
                                      d.TrgDat,  d.Mask,         d.SetBTrg, d.GetBTrg,
                                      d.TrgTime, d.Link,         d.RdxMask, d.RdxData};
  std::copy(std::begin(v), std::end(v), h->Slot);
  std::memcpy(h->PortFunc, d.PioFnc, sizeof d.PioFnc);
}

// The header's slots into a record whose items and samples are read.
void RecordFromHdr(const SMonitFileHdr& h, SMonitPrssDat* out) {
  SMonitPrssDat& d = *out;
  const uint32_t* s = h.Slot;
  d.Ctl = s[kHdrCtl];
  d.Ch = static_cast<int32_t>(s[kHdrCh]);
  d.Rcrd = d.RcrdStored = s[kHdrRcrd];
  d.BfCy = static_cast<uint16_t>(s[kHdrCycle]);
  d.Lead = s[kHdrLead];
  d.EPls = s[kHdrEpls];
  d.MSpd = s[kHdrMspd];
  d.MCur = s[kHdrMcur];
  d.Org = s[kHdrOrg];
  d.Start = static_cast<uint16_t>(s[kHdrMode]);
  d.DatType = static_cast<uint16_t>(s[kHdrTrgKind]);
  d.TrgType = static_cast<uint16_t>(s[kHdrTrgCond]);
  d.DatId = static_cast<uint16_t>(s[kHdrTrgDatId]);
  d.TrgDat = s[kHdrTrgDat];
  d.Mask = s[kHdrTrgMask];
  d.SetBTrg = static_cast<uint16_t>(s[kHdrPreTrg]);
  d.GetBTrg = static_cast<uint16_t>(s[kHdrTrgPos]);
  d.TrgTime = s[kHdrTrgTime];
  d.Link = static_cast<uint8_t>(s[kHdrLink]);
  d.RdxMask = static_cast<uint8_t>(s[kHdrRdxMask]);
  d.RdxData = static_cast<uint8_t>(s[kHdrRdxData]);
  std::memcpy(d.PioFnc, h.PortFunc, sizeof d.PioFnc);
}

}  // namespace

int ParsePrssMonitFile(const uint8_t* data, size_t size, SMonitPrssDat* d, bool* cut) {
  *d = SMonitPrssDat{};
  SMonitFileHdr h;
  int32_t* rows[kPrssCh];
  for (int c = 0; c < kPrssCh; ++c) rows[c] = d->Smpl[c];
  if (ParseMonitFile(data, size, kPrssCh, kPrssRcrdMax, kPrssCh, &h, d->ChItem, rows, cut) != 0) {
    *d = SMonitPrssDat{};
    return -1;
  }
  RecordFromHdr(h, d);
  return 0;
}

int CPrssMonitCore::SaveBinary(const QString& file) {
  const SMonitPrssDat& d = *d_;
  if (d.RcrdStored > kPrssRcrdMax) return -1;
  SMonitFileHdr h;
  FillHdr(d, decimals_, &h);
  const int32_t* rows[kPrssCh];
  for (int c = 0; c < kPrssCh; ++c) rows[c] = d.Smpl[c];
  return WriteMonitFile(file, h, kPrssCh, d.ChItem, rows, 0, d.RcrdStored);
}

int CPrssMonitCore::LoadBinary(const QString& file) {
  ClearRecord();
  chart_.ClearAllSeries();
  SMonitPrssDat& d = *d_;
  SMonitFileHdr h;
  int32_t* rows[kPrssCh];
  for (int c = 0; c < kPrssCh; ++c) rows[c] = d.Smpl[c];
  // A file cut inside its samples reads as far as it goes (the rest 0).
  loadedCut_ = false;
  if (ReadMonitFile(file, kPrssCh, kPrssRcrdMax, kPrssCh, &h, d.ChItem, rows, &loadedCut_) != 0) {
    ClearRecord();
    return -1;
  }
  RecordFromHdr(h, &d);
  Replot();
  ResetAxes();
  return 0;
}

QStringList CPrssMonitCore::CsvLines() const {
  const SMonitPrssDat& d = *d_;
  SMonitFileHdr h;
  FillHdr(d, decimals_, &h);
  QStringList lines;
  for (int k = 0; k < kMonitCsvKeyCount; ++k) lines << MonitCsvKeyLine(k, h.Slot[k]);
  for (int k = 0; k < kMonitHdrSlots - kMonitCsvKeyCount; ++k)
    lines << KeyLine(kPrssCsvKeys[k], h.Slot[kMonitCsvKeyCount + k]);
  AppendCsvBody(&lines, std::min(d.RcrdStored, kPrssRcrdMax));
  return lines;
}


int CPrssMonitCore::ConfirmOverwrite(int binary, int csv, const QString& file) {
  return ConfirmOverwriteMonit(binary, csv, file, MsgTextAbs(1505));
}

}  // namespace tavi
