#include "tuning/window/ui/RavMsgBox.h"

#include "common/MsgBox.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"

namespace tavi {

int MsgBoxRavEriZevi(const QString& text, unsigned flags) {
  MsgBoxRequest r;
  r.caption = RavCaption(RavMsgBoxCaptionNo(flags));
  r.text = text;
  r.flags = flags;
  return ExecMsgBox(r);
}

int DspMsgErrRavEriZevi(const SInfoErrRavEriZeviTool& err, int codeLang, unsigned flags) {
  RavLibMsgFn lib;
  if (auto* fn = RavFns().GetMsgErrRavEriZevi)
    lib = [fn](int32_t code, int32_t lang, char16_t* buf, int32_t len) { return fn(code, lang, buf, len); };
  return MsgBoxRavEriZevi(RavErrorMessage(err, codeLang, lib), flags);
}

}  // namespace tavi
