/*
 * Turns an error's source and code into message text, and message box flags into a caption number.
 * Tool codes use the text table, library codes the caller's function; if that fails, a general
 * message carries the code.
 */
#include "tuning/window/RavError.h"

#include "common/MsgText.h"
#include "tuning/window/RavTexts.h"

namespace tavi {

namespace {

constexpr int kLenMsgBuf = 270;

QString FromBuf(const char16_t* buf) { return QString::fromUtf16(buf); }

bool PutText(const QString& text, char16_t* buf, int length) {
  // The terminating zero must fit too, so 270 units hold at most 269 of text; longer text is
  // refused, not cut.
  if (!buf || length <= 0 || text.size() + 1 > length) return false;
  for (qsizetype i = 0; i < text.size(); ++i) buf[i] = char16_t(text[i].unicode());
  buf[text.size()] = 0;
  return true;
}

}  // namespace

void ThrowInfoErrRavEriZevi(uint8_t source, int32_t code) { throw SInfoErrRavEriZeviTool(source, code); }

int GetMsgErrToolRavEriZevi(int32_t code, char16_t* buf, int length) {
  // Codes 1..94 have the error texts 0..93, in order.
  if (code < 1 || code > kQntRavErrText) return -1;
  return PutText(RavErrText(code - 1), buf, length) ? 0 : -1;
}

QString RavErrorMessage(const SInfoErrRavEriZeviTool& err, int codeLang, const RavLibMsgFn& lib) {
  char16_t buf[kLenMsgBuf] = {};
  if (err.Source == kRavErrSrcTool) {
    if (GetMsgErrToolRavEriZevi(err.Code, buf, kLenMsgBuf) == 0) return FromBuf(buf);
  } else if (err.Source == kRavErrSrcLib) {
    if (lib && lib(err.Code, codeLang, buf, kLenMsgBuf) == 0) {
      // FromBuf reads up to a zero, so one is forced at the end.
      buf[kLenMsgBuf - 1] = 0;
      return FromBuf(buf);
    }
  }
  const int nameNo = err.Source == kRavErrSrcTool ? 0 : err.Source == kRavErrSrcLib ? 118 : 119;
  // A negative code is passed unsigned: -1 becomes 4294967295.
  return FormatMsg(RavErrText(17), {RavCaption(nameNo), QVariant::fromValue(uint32_t(err.Code))});
}

int RavMsgBoxCaptionNo(unsigned flags) {
  // Only the icon bits count: 0x24 gives 116, like 0x20.
  switch (flags & 0x70u) {
    case 0x10: return 117;
    case 0x20: return 116;
    case 0x30: return 114;
    case 0x40: return 115;
    default: return 118;
  }
}

}  // namespace tavi
