/*
 * Looks up one of the calculator's messages by its enum value and returns it in Japanese or
 * English. Placeholders such as %1 come back unfilled, for the caller to replace.
 */
#include "tuning/tact/TactCalc.h"
#include "tuning/window/RavTexts.h"

namespace tavi::tact {

QString TactTextOf(TactText t, int codeLang) {
  struct Pair {
    const char* ja;
    const char* en;
  };
  // The rows must stand in the order of the TactText enumerators, because the enum value is the
  // index. An enumerator added in the middle needs its row at the same place, or every later text
  // shifts to the wrong message.
  static const Pair kTexts[] = {
      {"動作ﾊﾟﾀｰﾝに設定可能な最小の移動距離は%1までです。", "The minimum moved distance that can be set is up to %1."},
      {"現在の搬送質量、移動距離、速度の設定で設定可能な加減速度は%1までです。",
       "Acceleration/deceleration can be set up to %1 by setting of the current load, travel distance and velocity."},
      {"速度、加減速度、休止時間の設定は上書きされます。よろしいですか？",
       "The setting at Velocity, addition-subtraction speed, and rest time is overwrited. Is it ok?"},
      {"加速時間が2.0[sec]以上の為、実動作において台形運転となる動作ﾊﾟﾀｰﾝがあります。\nｻｲｸﾙﾀｲﾑ計算を続行しますか？",
       "In case acceleration/deceleration time is set for 2.0sec or more, operation pattern can be a trapezoid "
       "form.\nIs the calculation continued?"},
      {"実動作において、ｵｰﾊﾞｰｼｭｰﾄが発生する可能性のある動作ﾊﾟﾀｰﾝがあります。\nｻｲｸﾙﾀｲﾑ計算をこのまま実行しますか？",
       "Overshoot can happen in real operation.\nAre you sure to continue calculation of cycle time?"},
      {"ｻｲｸﾙﾀｲﾑ計算を実行した動作ﾊﾟﾀｰﾝの中で、変更されているものがあります。\n再度ｻｲｸﾙﾀｲﾑ計算を実行してください。",
       "The movement pattern that executes the cycle time calculation has been changed.\nPlease execute the cycle "
       "time calculation again."},
      {"挿入を実行すると消えてしまう動作ﾊﾟﾀｰﾝがあります。よろしいですか？",
       "There is a running pattern where it disappears when insertion is executed. Is it ok?"},
      {"動作ﾊﾟﾀｰﾝ%1", "Pattern%1"},
      {"運転計画に対する工程の様子[動作ﾊﾟﾀｰﾝ%1]", "Appearance of process to test run plan[Pattern%1]"},
      {"ｻｲｸﾙﾀｲﾑ計算が完了している動作ﾊﾟﾀｰﾝがありません。",
       "There is no pattern that cycle time calculation is completed."},
      {"現在のﾊﾟﾗﾒｰﾀ設定を変更する必要はありません。", "The parameter need not be changed."},
      {"運転ﾓｰﾄﾞを切り替えるには、下記のﾕｰｻﾞﾊﾟﾗﾒｰﾀを変更する必要があります。\n\n"
       "  ・ﾕｰｻﾞﾊﾟﾗﾒｰﾀ「位置ﾌｨｰﾄﾞﾌｫﾜｰﾄﾞｹﾞｲﾝ」\n  ・ﾕｰｻﾞﾊﾟﾗﾒｰﾀ「S字ﾓｰｼｮﾝ比率設定」\n\nﾊﾟﾗﾒｰﾀを変更しますか？",
       "To switch the drive mode, the following user parameters must be changed.\n\n"
       "  - User parameter \"Position feed forward gain\"\n  - User parameter \"S-motion ratio setting\"\n\n"
       "Are you sure to change the parameters?"},
  };
  // No range check: t has to be an enumerator that has a row, such as AskInsert, which is 6 and
  // picks the seventh pair.
  const Pair& p = kTexts[int(t)];
  // Any negative code, not just -1, selects the tool's language.
  const int lang = codeLang < 0 ? RavLang() : codeLang;
  // Block 0 is Japanese, and every other block gets English. The literals are decoded as UTF-8, so
  // they must be compiled in that encoding.
  return QString::fromUtf8(RavLangBlock(lang) == 0 ? p.ja : p.en);
}

}  // namespace tavi::tact
