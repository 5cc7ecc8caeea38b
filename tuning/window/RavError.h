#pragma once
// The tuning tool's error record and how it is put into words. Every
// routine of the tuning window throws SInfoErrRavEriZeviTool; the event
// handlers catch it and show it (RavMsgBox.h).
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

namespace tavi {

constexpr uint8_t kRavErrSrcTool = 0;  // the tool's own codes 1..94
constexpr uint8_t kRavErrSrcLib = 1;   // a status of the tuning library

struct SInfoErrRavEriZeviTool : std::exception {
  uint8_t Source = kRavErrSrcTool;
  int32_t Code = 0;
  SInfoErrRavEriZeviTool(uint8_t source, int32_t code) : Source(source), Code(code) {}
  const char* what() const noexcept override { return "tuning tool error"; }
};

[[noreturn]] void ThrowInfoErrRavEriZevi(uint8_t source, int32_t code);

// The tool's text of a code, in the selected language, into buf (length
// characters with the terminator). 0, or -1 when the code has no text or
// the text does not fit.
int GetMsgErrToolRavEriZevi(int32_t code, char16_t* buf, int length);

// The library's text of a status: (code, language, buffer, length) -> status.
using RavLibMsgFn = std::function<int32_t(int32_t, int32_t, char16_t*, int32_t)>;

// The text DspMsgErrRavEriZevi shows for a record: the tool's text, the
// library's (lib may be empty: its text cannot be had), or error text 17
// with the source's name and the code in hexadecimal.
QString RavErrorMessage(const SInfoErrRavEriZeviTool& err, int codeLang, const RavLibMsgFn& lib);

// Caption number of MsgBoxRavEriZevi for the icon bits 0x70 of the flags.
int RavMsgBoxCaptionNo(unsigned flags);

}  // namespace tavi
