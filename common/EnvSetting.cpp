#include "common/EnvSetting.h"

#include <QFileInfo>
#include <QLocale>

#include <mutex>

#include "common/Cipher.h"
#include "common/ErrCodes.h"
#include "common/Folders.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"

namespace tavi {

SEnvSetting EnvSetting;

// The record holds the position in BaudRateTbl, while the file holds the rate itself. A rate
// outside the seven entries gives -1, which the parser treats as a read failure.
int BaudToIndex(int32_t bps) {
  for (int i = 0; i < 7; ++i)
    if (BaudRateTbl[i] == bps) return i;
  return -1;
}

QString AccessCodeDefault(int use) {
  static const char* const kDefaults[kAccessCodeCount] = {"0739", "0946", "0317", "0946",
                                                          "0739", "0317", "0946", "0739"};
  // An index out of range gives a null string instead of reading past the table.
  if (use < 0 || use >= kAccessCodeCount) return QString();
  return QString::fromLatin1(kDefaults[use]);
}

// ---- "Disp:" ----------------------------------------------------------------

namespace {

std::mutex g_dispMutex;
SEnvDispAccess g_disp;
// Holds the display point while no setCur or getCur function is registered, so a value read from
// the file is still there when the settings are saved.
std::atomic<uint8_t> g_dispStandIn{0};

// Hands out a copy, so the registered functions run after the lock is released. One of them may
// then call SetEnvDispAccess without blocking itself on g_dispMutex.
SEnvDispAccess DispAccess() {
  std::lock_guard<std::mutex> g(g_dispMutex);
  return g_disp;
}

void SetDispCurAndSetting(uint8_t v) {
  const SEnvDispAccess a = DispAccess();
  if (a.setCur)
    a.setCur(v);
  else
    g_dispStandIn = v;
  if (a.setSetting) a.setSetting(v);
}

}  // namespace

void SetEnvDispAccess(SEnvDispAccess access) {
  std::lock_guard<std::mutex> g(g_dispMutex);
  g_disp = std::move(access);
}

uint8_t EnvDispPntCur() {
  const SEnvDispAccess a = DispAccess();
  return a.getCur ? a.getCur() : g_dispStandIn.load();
}

// ---- Record operations ------------------------------------------------------

void ClearEnvSetting() { EnvSetting = SEnvSetting{}; }

// Sets the listed fields and leaves the others as they are, so it is no full reset;
// ClearEnvSetting is the one that empties the record.
void DefaultSettings() {
  SEnvSetting& e = EnvSetting;
  e.Prt = 1;
  e.Port = 1;
  // An index into BaudRateTbl, not a rate.
  e.Baud = 5;
  e.AxisFirst = 0;
  e.Axis = 15;
  e.Font = 12;
  // Adds one bit and keeps the others, as the SetFileSav1 line below does.
  e.Flg0 |= kFlg0TreeView;
  // Only the current display point is reset here; setSetting is not called, unlike when a "Disp:"
  // line is read.
  const SEnvDispAccess a = DispAccess();
  if (a.setCur)
    a.setCur(0);
  else
    g_dispStandIn = 0;
  e.MntAxis = -1;
  e.PortDS = 2;
  e.SysPass = QString::fromLatin1(kPassDefault);
  e.PosPass = QString::fromLatin1(kPassDefault);
  e.Print[0] = 5;
  e.Print[1] = 5;
  e.Print[2] = 2;
  e.Print[3] = 0;
  e.SetFileSav1 |= 1u << 1;
  e.ClrLogComm = 2;
  e.TimeExtendJdgRcvCmplt = 1;
  e.MthodAcqDatMonit = 0;

  e.PortDev.clear();
  e.EnbSaveShipArea = 0;
  e.CodePage = kCodePageDefault;
  // Takes effect at once, so a load that follows starts from the default code page and not from
  // one set earlier.
  SetFileCodePage(e.CodePage);
  e.PassDefault = QString::fromLatin1(kPassDefault);
  e.PassKeySys = kPassKeySysDefault;
  e.PassKeyPos = kPassKeyPosDefault;
  for (int i = 0; i < kAccessCodeCount; ++i) e.AccessCode[i] = AccessCodeDefault(i);
}

void SetDecimalPointFromLocale() {
  EnvSetting.DecimalPoint = QLocale::system().decimalPoint().left(15);
}

// A device path named in the settings wins over the COM port number. Without one, the caller's
// function maps the number, and the result is empty when there is no such function.
QString PortDevicePath(const std::function<QString(int)>& deviceOfComPort) {
  if (!EnvSetting.PortDev.isEmpty()) return EnvSetting.PortDev;
  return deviceOfComPort ? deviceOfComPort(EnvSetting.Port) : QString();
}

// ---- Reading ----------------------------------------------------------------

namespace {

// The values index kKeys, so both lists must keep the same order. The three ErrInfo keys must stay
// adjacent, because the parser works out their place in the array by subtraction.
enum Key {
  kKeyPort, kKeyBaud, kKeyAxis, kKeyDisp, kKeyFont, kKeyFlg0, kKeyPrt, kKeyFrmtPos, kKeyMntAxis,
  kKeyPortDS, kKeyTypeCtl, kKeyPathS, kKeyPathD, kKeyPrint, kKeySysPass, kKeyPosPass,
  kKeySetFileSav1, kKeyClrLogComm, kKeyErrInfo1, kKeyErrInfo2, kKeyErrInfo3,
  kKeyIndexTimeExtend, kKeyIndexMthodAcq,
  // Lines of this system only; other installations skip them.
  kKeyPortDev, kKeyCodePage, kKeyPassDefault, kKeyPassKeySys, kKeyPassKeyPos, kKeyEnbSaveShipArea,
  // The first of kAccessCodeCount keys in a row. The others have no names of their own and are
  // reached by adding the access code's index, so this one has to stay last.
  kKeyAccessCode0,
};

// Search order: the first key a line begins with is its key. No key of the
// second group begins with a key of the first, so older files read alike.
const char* const kKeys[] = {
    "Port:", "Baud:", "Axis:", "Disp:", "Font:", "Flg0:", "Prt :", "FrmtPos:", "MntAxis:",
    "PortDS_I:", "TypeCtl_I:", "PathS_I:", "PathD_I:", "Print:", "SysPass:", "PosPass:",
    "SetFileSav1:", "ClrLogComm:", "ErrInfo1:", "ErrInfo2:", "ErrInfo3:",
    "IndexTimeExtendJdgRcvCmplt:", "IndexMthodAcqDatMonit:",
    "PortDev:", "CodePage:", "PassDefault:", "PassKeySys:", "PassKeyPos:", "EnbSaveShipArea:",
    "CodeInitAscii:", "CodeInitModbus:", "CodeMainteExt:", "CodeChangeActMain:",
    "CodeChangeActExtra:", "CodeInfoProduct:", "CodeFanPairing:", "CodeMainteValues:",
};
constexpr int kKeyCount = int(sizeof(kKeys) / sizeof(kKeys[0]));
// Catches a key added to one list and not the other, but not two keys swapped.
static_assert(kKeyCount == int(kKeyAccessCode0) + int(kAccessCodeCount));

int FindKey(QStringView line) {
  for (int k = 0; k < kKeyCount; ++k)
    if (line.startsWith(QLatin1String(kKeys[k]))) return k;
  return -1;
}

// Compares with '0' to '9' directly, so digits of other scripts are refused.
bool IsDigits4(QStringView s) {
  if (s.size() != 4) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A key of the stored passwords: 1..56 printable ASCII characters (the
// cipher takes at most 56 key bytes into account).
bool IsValidPassKey(QStringView s) {
  if (s.isEmpty() || s.size() > 56) return false;
  // The range starts at 0x21, so a space is refused as well.
  for (QChar c : s)
    if (c.unicode() < 0x21 || c.unicode() > 0x7E) return false;
  return true;
}

// A code page that iconv knows and that keeps ASCII as it is (the key lines
// of every file must stay readable).
bool IsUsableCodePage(const QByteArray& name) {
  CodePageError err;
  // A page such as UTF-16 writes more than one byte for each of these characters, so the
  // comparison below turns it down even though iconv knows it.
  const QByteArray probe = EncodeText(QStringLiteral("Port:COM1\r\n"), &err, name);
  return err.ok && probe == "Port:COM1\r\n";
}

// Reads the ErrInfo groups of one line into entries first..first+3.
void ReadErrInfo(QStringView value, uint32_t* entries) {
  // Takes four characters at a time: "00120034" sets the first two entries to 0x12 and 0x34 and
  // leaves the last two alone. A group that is not hexadecimal ends the line quietly; the groups
  // before it stay stored and the read does not fail.
  for (int g = 0; g < 4 && !value.isEmpty(); ++g) {
    const QStringView group = value.left(4);
    int32_t v = 0;
    if (HexToInt(group.constData(), int(group.size()), &v) != 0) return;
    entries[g] = uint32_t(v);
    value = value.mid(group.size());
  }
}

// The key in force; a record never given its defaults uses the built-in one.
QByteArray KeyOr(const QByteArray& key, const char* builtIn) {
  return key.isEmpty() ? QByteArray(builtIn) : key;
}

// The flag tells a missing line from one with an empty value: a missing line leaves the password
// as it was, an empty value is still decoded.
struct PendingPassword {
  bool present = false;
  QString value;
};

// A cipher failure and a block that does not decode are reported separately, so one password can
// add two notices. In the second case the field gets the fallback, so an undecodable value never
// stays in the record.
void ApplyPassword(const PendingPassword& p, const QByteArray& key, int failMsg, QString* field,
                   const QString& fallback, EnvNotices* notices) {
  if (!p.present) return;
  int msg = 0;
  QString pass;
  const int r = DecodeStoredPassword(p.value, key, &pass, &msg);
  if (msg != 0 && notices) notices->push_back(msg);
  if (r == 0) {
    *field = pass;
  } else {
    if (notices) notices->push_back(failMsg);
    *field = fallback;
  }
}

}  // namespace

// Writes into the record line by line. On the first bad line it stops with kErrFileRead, but what
// earlier lines set stays, so the caller must restore the defaults if it wants none of it. Fields
// without a line are not touched.
int ParseSettingsText(QStringView text, SEnvSetting* env, EnvNotices* notices) {
  SEnvSetting& e = *env;
  // Stored passwords are read back once the whole text is known, under the
  // keys the text names, whatever the order of the lines.
  PendingPassword sysPass, posPass;
  int result = 0;
  QString line;
  qsizetype pos = 0;
  while (pos < text.size()) {
    // The end mark counts only as the very last character; elsewhere it is handled as part of a
    // line.
    if (text[pos] == QChar(kTextEnd) && pos + 1 == text.size()) break;
    const int used = GetLineTextCrLf(text.mid(pos), &line, kEnvLineMax);
    if (used < 0) {
      result = kErrFileRead;
      break;
    }
    pos += used;
    const int key = FindKey(line);
    // Unknown lines are passed over, which lets files with other keys be read.
    if (key < 0) continue;
    const QString value = line.mid(int(qstrlen(kKeys[key])));
    int32_t v = 0;
    // Set by the two helpers below and tested after the switch. The cases store a number only
    // while it is false, so a malformed value never reaches the record.
    bool bad = false;
    auto dec = [&](QStringView s) { bad = DecToInt(s.constData(), int(s.size()), &v) != 0; };
    auto hex = [&](QStringView s) { bad = HexToInt(s.constData(), int(s.size()), &v) != 0; };
    switch (key) {
      case kKeyPort:
        // Skips three characters without checking them: "COM3" gives 3. The min keeps the start
        // inside a shorter value, which leaves an empty number to convert.
        dec(QStringView(value).mid(std::min<qsizetype>(3, value.size())));
        if (!bad) e.Port = v;
        break;
      case kKeyBaud: {
        dec(value);
        const int index = bad ? -1 : BaudToIndex(v);
        if (index < 0)
          bad = true;
        else
          e.Baud = index;
        break;
      }
      case kKeyAxis:
        dec(value);
        // The unsigned comparison catches negative values too: both -1 and 16 become 15.
        if (!bad) e.Axis = uint32_t(v) > 15 ? 15 : v;
        break;
      case kKeyDisp:
        dec(value);
        // Goes straight to the display, not into env, so it is not undone when a later line fails.
        // Only the low byte is kept: 256 becomes 0.
        if (!bad) SetDispCurAndSetting(uint8_t(v));
        break;
      case kKeyFont:
        dec(value);
        if (!bad) e.Font = v;
        break;
      case kKeyFlg0:
        hex(value);
        if (!bad) {
          e.Flg0 = uint32_t(v);
          // Derived from the flag word and not stored under a key of its own, so it has to be set
          // again whenever Flg0 is read.
          e.AccrcyUpTimrPC = (uint32_t(v) & kFlg0NoTimerAccuracy) ? 1 : 0;
        }
        break;
      case kKeyPrt:
        hex(value);
        if (!bad) e.Prt = v;
        break;
      case kKeyFrmtPos:
        hex(value);
        if (!bad) e.FrmtPos = uint32_t(v);
        break;
      case kKeyMntAxis:
        hex(value);
        if (!bad) e.MntAxis = v;
        break;
      case kKeyPrint:
        hex(value);
        if (!bad)
          for (int i = 0; i < 4; ++i) e.Print[i] = uint8_t(uint32_t(v) >> (8 * i));
        break;
      case kKeySetFileSav1:
        hex(value);
        if (!bad) e.SetFileSav1 = uint32_t(v);
        break;
      case kKeyClrLogComm:
        dec(value);
        if (!bad) e.ClrLogComm = v;
        break;
      case kKeySysPass:
        sysPass = {true, value};
        break;
      case kKeyPosPass:
        posPass = {true, value};
        break;
      case kKeyErrInfo1:
      case kKeyErrInfo2:
      case kKeyErrInfo3:
        // Four entries per line: ErrInfo1 fills 0 to 3, ErrInfo2 4 to 7, ErrInfo3 8 to 11.
        ReadErrInfo(value, e.ErrInfo + 4 * (key - kKeyErrInfo1));
        break;
      case kKeyIndexTimeExtend:
        dec(value);
        // The file holds an index, and the value in use is one more: 0 gives 1, which is also the
        // default. A number outside 0 to 127 is ignored without failing the read.
        if (!bad && uint32_t(v) <= 127) {
          e.IndexTimeExtendJdgRcvCmplt = uint8_t(v);
          e.TimeExtendJdgRcvCmplt = uint8_t(v + 1);
        }
        break;
      case kKeyIndexMthodAcq:
        dec(value);
        if (!bad) {
          // A number outside 0 to 2 falls back to 0 and does not count as a bad line.
          const uint8_t m = (v >= 0 && v <= 2) ? uint8_t(v) : 0;
          e.IndexMthodAcqDatMonit = m;
          e.MthodAcqDatMonit = m;
        }
        break;
      // The lines of this system never fail a read: a value that is not
      // usable leaves the field as it was.
      case kKeyPortDev:
        e.PortDev = value;
        break;
      case kKeyCodePage:
        // Only noted here, as the text is already decoded; LoadSettings puts the page in force
        // after parsing.
        if (IsUsableCodePage(value.toLatin1())) e.CodePage = value.toLatin1();
        break;
      case kKeyPassDefault:
        if (IsDigits4(value)) e.PassDefault = value;
        break;
      case kKeyPassKeySys:
        if (IsValidPassKey(value)) e.PassKeySys = value.toLatin1();
        break;
      case kKeyPassKeyPos:
        if (IsValidPassKey(value)) e.PassKeyPos = value.toLatin1();
        break;
      case kKeyEnbSaveShipArea:
        if (value == u'0' || value == u'1') e.EnbSaveShipArea = value == u'1' ? 1 : 0;
        break;
      default:
        if (key >= kKeyAccessCode0 && key < int(kKeyAccessCode0) + int(kAccessCodeCount)) {
          if (IsDigits4(value)) e.AccessCode[key - kKeyAccessCode0] = value;
        }
        break;  // PortDS_I, TypeCtl_I, PathS_I, PathD_I: skipped
    }
    // The break inside the switch left only the switch; this one ends the loop. The passwords
    // gathered so far are still applied below.
    if (bad) {
      result = kErrFileRead;
      break;
    }
  }
  // The text may name its own fallback password; one that is not four digits gives way to the
  // built-in one.
  const QString fallback = IsDigits4(e.PassDefault) ? e.PassDefault : QString::fromLatin1(kPassDefault);
  ApplyPassword(sysPass, KeyOr(e.PassKeySys, kPassKeySysDefault), 1899, &e.SysPass, fallback, notices);
  ApplyPassword(posPass, KeyOr(e.PassKeyPos, kPassKeyPosDefault), 1900, &e.PosPass, fallback, notices);
  return result;
}

// ---- Writing ----------------------------------------------------------------

namespace {

QString Hex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QChar(u'0')).toUpper(); }
// Four is the least width, not the most: an entry above 0xFFFF would take five digits and shift
// the groups ReadErrInfo cuts out after it.
QString Hex4(uint32_t v) { return QStringLiteral("%1").arg(v, 4, 16, QChar(u'0')).toUpper(); }

}  // namespace

// The display point comes in as a parameter because the record does not hold it. Cipher failures
// are added to notices and the text is still completed.
QString FormatSettingsText(const SEnvSetting& e, uint8_t dispCur, EnvNotices* notices) {
  QString out;
  auto line = [&out](const char* key, const QString& value) {
    out += QLatin1String(key);
    out += value;
    out += QStringLiteral("\r\n");
  };
  // An index outside the table (never set by the program) is written as the
  // default rate rather than as a line no reader accepts.
  const int baud = BaudRateTbl[(e.Baud >= 0 && e.Baud < 7) ? e.Baud : 5];
  line("Port:", QStringLiteral("COM%1").arg(e.Port));
  line("Baud:", QString::number(baud));
  line("Axis:", QString::number(int32_t(e.Axis)));
  line("Disp:", QString::number(dispCur));
  line("Font:", QString::number(e.Font));
  line("Flg0:", Hex8(e.Flg0));
  line("Prt :", Hex8(uint32_t(int32_t(e.Prt))));
  line("FrmtPos:", Hex8(e.FrmtPos));
  // The default of -1 is written as FFFFFFFF.
  line("MntAxis:", Hex8(uint32_t(e.MntAxis)));
  // Print[0] is the lowest byte, as the parser expects: the defaults 5, 5, 2, 0 are written as
  // 00020505.
  line("Print:", Hex8(uint32_t(e.Print[0]) | uint32_t(e.Print[1]) << 8 | uint32_t(e.Print[2]) << 16 |
                      uint32_t(e.Print[3]) << 24));
  int msg = 0;
  line("SysPass:", EncodeStoredPassword(e.SysPass, KeyOr(e.PassKeySys, kPassKeySysDefault), &msg));
  if (msg && notices) notices->push_back(msg);
  // The call sets msg afresh, to 0 on success, so a failure of the first password is not reported
  // twice.
  line("PosPass:", EncodeStoredPassword(e.PosPass, KeyOr(e.PassKeyPos, kPassKeyPosDefault), &msg));
  if (msg && notices) notices->push_back(msg);
  line("SetFileSav1:", Hex8(e.SetFileSav1));
  line("ClrLogComm:", QString::number(e.ClrLogComm));
  // Without this flag the entries are not written at all, so they do not survive a restart.
  if (e.Flg0 & kFlg0ErrInfoFilter) {
    static const char* const kErrKeys[3] = {"ErrInfo1:", "ErrInfo2:", "ErrInfo3:"};
    for (int k = 0; k < 3; ++k) {
      const uint32_t* g = e.ErrInfo + 4 * k;
      line(kErrKeys[k], Hex4(g[0]) + Hex4(g[1]) + Hex4(g[2]) + Hex4(g[3]));
    }
  }
  line("IndexTimeExtendJdgRcvCmplt:", QString::number(e.IndexTimeExtendJdgRcvCmplt));
  line("IndexMthodAcqDatMonit:", QString::number(e.IndexMthodAcqDatMonit));

  // Lines of this system, only where they differ from the defaults. A line
  // other installations cannot hold (longer than their line buffer) is left
  // out, so the file stays readable everywhere.
  auto own = [&](int key, const QString& value) {
    const QString text = QLatin1String(kKeys[key]) + value;
    // The two characters taken off make room for the CR LF.
    if (text.size() <= kEnvLineMax - 2) out += text + QStringLiteral("\r\n");
  };
  if (!e.PortDev.isEmpty()) own(kKeyPortDev, e.PortDev);
  if (!e.CodePage.isEmpty() && e.CodePage != kCodePageDefault)
    own(kKeyCodePage, QString::fromLatin1(e.CodePage));
  if (!e.PassDefault.isEmpty() && e.PassDefault != QLatin1String(kPassDefault)) own(kKeyPassDefault, e.PassDefault);
  if (!e.PassKeySys.isEmpty() && e.PassKeySys != kPassKeySysDefault) own(kKeyPassKeySys, QString::fromLatin1(e.PassKeySys));
  if (!e.PassKeyPos.isEmpty() && e.PassKeyPos != kPassKeyPosDefault) own(kKeyPassKeyPos, QString::fromLatin1(e.PassKeyPos));
  if (e.EnbSaveShipArea) own(kKeyEnbSaveShipArea, QStringLiteral("1"));
  // A code equal to its default gets no line, so reading it back relies on DefaultSettings having
  // run before the load.
  for (int i = 0; i < kAccessCodeCount; ++i)
    if (!e.AccessCode[i].isEmpty() && e.AccessCode[i] != AccessCodeDefault(i)) own(kKeyAccessCode0 + i, e.AccessCode[i]);
  return out;
}

// When the file cannot be read, its error is returned and the record is left untouched; a parse
// error can leave it partly filled.
int LoadSettingsFile(const QString& path, SEnvSetting* env, EnvNotices* notices) {
  QString text;
  int32_t count = 0;
  const int r = ReadFileTextAll(path, &text, &count, nullptr, kEnvFileMax);
  if (r != 0) return r;
  return ParseSettingsText(text, env, notices);
}

// Writes the live display point, not one from env. Owner-only access is asked for because the
// stored passwords can be read back by anyone who has the file.
int SaveSettingsFile(const QString& path, const SEnvSetting& env, EnvNotices* notices) {
  return WriteFileTextAll(path, FormatSettingsText(env, EnvDispPntCur(), notices), nullptr,
                          NewFileMode::kOwnerOnly);
}

// ---- Location ---------------------------------------------------------------

namespace {

std::mutex g_locMutex;
bool g_locSet = false;
SEnvLocation g_location;

// An empty folder stays empty; adding a slash would turn an unset folder into the root directory.
QString WithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace

void SetEnvLocation(const SEnvLocation& location) {
  std::lock_guard<std::mutex> g(g_locMutex);
  g_location = {WithSlash(location.folderSetting), WithSlash(location.folderProgram),
                location.useExeFolder};
  g_locSet = true;
}

SEnvLocation EnvLocation() {
  {
    // The inner block releases the lock before SetEnvLocation below takes the same mutex; holding
    // it across that call would block forever.
    std::lock_guard<std::mutex> g(g_locMutex);
    if (g_locSet) return g_location;
  }
  SetEnvLocation({GetFolderSetting(), ProgramFolder(), false});
  std::lock_guard<std::mutex> g(g_locMutex);
  return g_location;
}

QString EnvFolder(const SEnvLocation& loc) {
  if (loc.useExeFolder || loc.folderSetting.isEmpty()) return WithSlash(loc.folderProgram);
  return WithSlash(loc.folderSetting);
}

// Falls back to the program folder while the setting folder has no settings file.
// SettingsWritePath has no such fallback, so the first save creates the file in the setting folder
// and later reads find it there.
QString SettingsReadPath(const SEnvLocation& loc) {
  const QString inProgram = WithSlash(loc.folderProgram) + QLatin1String(kEnvFileName);
  if (loc.useExeFolder || loc.folderSetting.isEmpty()) return inProgram;
  const QString inSetting = WithSlash(loc.folderSetting) + QLatin1String(kEnvFileName);
  const QFileInfo fi(inSetting);
  if (!fi.exists() || fi.isDir()) return inProgram;
  return inSetting;
}

QString SettingsWritePath(const SEnvLocation& loc) {
  return EnvFolder(loc) + QLatin1String(kEnvFileName);
}

int LoadSettings(EnvNotices* notices) {
  const int r = LoadSettingsFile(SettingsReadPath(EnvLocation()), &EnvSetting, notices);
  // Also runs after a failed read, so the page put in force below is a usable one even if the
  // record came in with an empty or unknown name.
  if (!IsUsableCodePage(EnvSetting.CodePage)) EnvSetting.CodePage = kCodePageDefault;
  SetFileCodePage(EnvSetting.CodePage);
  return r;
}

int SaveSettings(EnvNotices* notices) {
  return SaveSettingsFile(SettingsWritePath(EnvLocation()), EnvSetting, notices);
}

// ---- Start and exit ---------------------------------------------------------

namespace {
std::atomic<bool> g_readFailed{false};
}

// The defaults have to come first, since the parser changes only the fields the file names.
int StartUpSettings(EnvNotices* notices) {
  DefaultSettings();
  const int r = LoadSettings(notices);
  g_readFailed = r != 0;
  // The read may have stopped halfway, so the defaults are set again over what it stored; this
  // also puts the default code page back in force.
  if (r != 0) DefaultSettings();
  return r;
}

bool SettingsReadFailed() { return g_readFailed; }

// Lifts the block on saving at exit, so the settings in memory may replace the file that could not
// be read.
void ConfirmSettings() { g_readFailed = false; }

// After a failed start-up read it reports success without writing, so the file on disk is not
// overwritten with defaults nobody confirmed.
int SaveSettingsAtExit(EnvNotices* notices) {
  if (g_readFailed) return 0;
  return SaveSettings(notices);
}

}  // namespace tavi
