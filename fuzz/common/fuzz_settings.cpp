// The settings file: the parser on any text, then what it read written out
// and read again, which must succeed.
#include <cstdlib>

#include "common/EnvSetting.h"
#include "fuzz/datafiles/FuzzText.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static const SEnvSetting defaults = [] {
    ClearEnvSetting();
    DefaultSettings();
    return SEnvSetting(EnvSetting);
  }();
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  SEnvSetting env = defaults;
  EnvNotices notices;
  ParseSettingsText(text, &env, &notices);
  const QString out = FormatSettingsText(env, EnvDispPntCur(), &notices);
  SEnvSetting again = defaults;
  if (ParseSettingsText(out + QChar(kTextEnd), &again, &notices) != 0) std::abort();
  return 0;
}
