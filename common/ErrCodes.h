#pragma once
// Result codes shared with the alarm table: PC-side errors and
// communication errors. Functions return 0 for success, -1 (or -2, -3 for
// malformed arguments) for a refusal, or one of these codes.

namespace tavi {

enum ErrCode : int {
  kErrNone = 0,
  // PC-side errors.
  kErrFileWrite = 0x103,        // 259 "ﾌｧｲﾙﾗｲﾄｴﾗｰ"
  kErrFileOpenRead = 0x10B,     // 267 "ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾘｰﾄﾞ時)"
  kErrFileOpenWrite = 0x10C,    // 268 "ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾗｲﾄ時)"
  kErrFileRead = 0x10D,         // 269 "ﾌｧｲﾙﾘｰﾄﾞｴﾗｰ"
  kErrFileFormat = 0x10E,       // 270 "ﾌｧｲﾙ形式ｴﾗｰ"
  kErrIncNotSupported = 0x10F,  // 271
  kErrInputData = 0x122,        // 290 "入力ﾃﾞｰﾀｴﾗｰ"
  // Communication errors.
  kErrPortOpen = 768,
  kErrRecvTimeout = 769,
  kErrRecvOverflow = 770,
  kErrRecvOverrun = 771,
  kErrRecvFraming = 772,
  kErrComm = 773,
  kErrChecksum = 774,
  kErrCrc = 775,
  kErrReplyFrame = 776,
  kErrUnsupportedModel = 784,
  kErrBaudNotSupported = 785,
  kErrWriteAscii = 800,
  kErrWriteModbus = 801,
  kErrPortRead = 803,
};

}  // namespace tavi
