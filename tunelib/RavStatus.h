#pragma once
// Status codes of the tuning library: every operation that returns a status
// returns 0 for success or one of these.
#include <cstdint>

namespace tavi {

enum RavStatus : int32_t {
  kRavStsOk = 0,
  kRavStsNullPointer = 1,   // a pointer argument is null
  kRavStsBadValue = 2,      // a value lies outside its range
  kRavStsBadIndex = 3,      // an index names no record
  kRavStsShortBuffer = 4,   // the buffer cannot hold the result; nothing was written
  kRavStsNoData = 5,        // the data the operation needs are not loaded
  kRavStsNotSupported = 6,  // the stand-in does not offer this operation
  kRavStsIllConditioned = 7,  // the data cannot determine the result
  kRavStsFileAccess = 8,    // a file could not be opened, read or written
  kRavStsFileFormat = 9,    // a file is not of the expected form
  kRavStsTooMany = 10,      // the result would need more records than allowed
};
constexpr int32_t kRavStsCount = 11;

// Language codes of the message export.
constexpr int32_t kRavLangJapanese = 0;
constexpr int32_t kRavLangEnglish = 1;

}  // namespace tavi
