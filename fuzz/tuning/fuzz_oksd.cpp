// The adjustment-record file reader, then the writer over what it read.
#include "tunelib/RcrdFile.h"

int FuzzOne(const uint8_t* data, size_t size) {
  std::vector<tavi::SDatRcrdAdjsted> recs;
  if (tavi::rav::ParseOksd(data, size, &recs) == 0) (void)tavi::rav::FormatOksd(recs);
  return 0;
}
