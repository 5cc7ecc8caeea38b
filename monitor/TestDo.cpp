/*
 * Names output functions for check box captions, packs ticked boxes into a bit pattern, and ends
 * an output test by sending the end command again on later ticks while it is refused.
 */
#include "monitor/TestDo.h"

#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "data/PioSig.h"
#include "link/MakerCmd.h"

namespace tavi {

QString OutFncName(int code) {
  if (code < 0 || code >= kQntPioOutFnc) return MsgText(489);
  return QString::fromUtf16(PioOutSigTbl[size_t(code)].Mnem);
}

QString TestDoCaption(int port, uint16_t word, bool* both) {
  const QString a = OutFncName(word & 0xFF), b = OutFncName(word >> 8);
  QString s = QStringLiteral("OUT %1 : ").arg(port) + a;
  // Names are compared, not codes, so two codes that share a mnemonic give the short caption.
  const bool differ = a != b;
  if (differ) s += u'/' + b;
  if (both) *both = differ;
  return s;
}

uint16_t TestDoPattern(const bool* ticked, int count) {
  uint16_t p = 0;
  // Box i sets bit i: boxes 0 and 3 ticked give 0x0009.
  for (int i = 0; i < count && i < kQntTestDoOut; ++i)
    if (ticked[i]) p = static_cast<uint16_t>(p | (1u << i));
  return p;
}

CTestDoEnd::State CTestDoEnd::Tick() {
  // A finished state stays as it is, so a late tick sends nothing more.
  if (state_ != State::Pending) return state_;
  if (!env_.connected || !env_.connected(axis_)) {
    state_ = attempts_ == 0 ? State::Skipped : State::Lost;
    return state_;
  }
  ++attempts_;
  if (env_.send && env_.send(axis_, CmdTestDo, kTestDoEnd, 0) == 0) state_ = State::Sent;
  return state_;
}

QString TestDoEndLostText(int axis) {
  return MsgText(930) + FormatMsg(MsgText(107), {axis}) +
         QStringLiteral("\nDO出力ﾃｽﾄの終了指令をｺﾝﾄﾛｰﾗへ送信できませんでした。\n"
                        "出力が強制出力のままになっている可能性があります。");
}

}  // namespace tavi
