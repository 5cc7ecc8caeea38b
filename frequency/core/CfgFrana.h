#pragma once
// The frequency tool's settings ("FRANA.cfg": analysis settings and the
// last kind of data source) and its history ("FRANA.his": the five most
// recent paths of each kind of data file). Both live in the settings
// folder; they are read from the program folder when the settings folder
// cannot be had or holds no such file, and written to the settings folder
// (the program folder when it cannot be had).
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tavi {

inline constexpr char kCfgFranaName[] = "FRANA.cfg";
inline constexpr char kHisFranaName[] = "FRANA.his";
inline constexpr int kQntHisFrana = 5;
// The largest files read: far beyond what the five settings, or the ten
// paths of the history, can take; a larger file is not read.
inline constexpr qint64 kCfgFranaFileMax = 64ll << 10;
inline constexpr qint64 kHisFranaFileMax = 256ll << 10;

struct SCfgFrana {
  int32_t QntDatUse = 4096;  // N
  int32_t QntDatCut = 0;     // thinning count 0..31
  int32_t TypeWinFnc = 1;    // 0 rectangular, 1 Hanning, 2 Hamming, 3 Blackman
  int32_t TypeDat = 0;       // last source: 0 controller axis, 1 external file, 2 analysis file
  uint8_t ApplyWinFnc = 0;   // the target chart shows the windowed data
};

// The settings in force; only the UI thread touches them.
extern SCfgFrana CfgFrana;

struct SFranaFolders {
  QString setting;  // the settings folder; empty when it cannot be had
  QString program;  // the program's folder
};
// The folders of the program's own settings in force.
SFranaFolders FranaFoldersInForce();
QString FranaReadPath(const SFranaFolders& f, const char* name);
QString FranaWritePath(const SFranaFolders& f, const char* name);

// Merges the settings text into *cfg and repairs out-of-range values.
// -1 (and *cfg unchanged) when a value is not a number.
int ParseCfgFrana(const QString& text, SCfgFrana* cfg);
// The five lines the writer produces (CR LF).
QString FormatCfgFrana(const SCfgFrana& cfg);

// FRANA.cfg at the folders given (default: in force) into/from CfgFrana:
// 0, or -1 with CfgFrana unchanged (reading) or the file left as it was
// (writing).
int ReadFileCfg_Frana(const SFranaFolders& f);
int WrtFileCfg_Frana(const SFranaFolders& f);
inline int ReadFileCfg_Frana() { return ReadFileCfg_Frana(FranaFoldersInForce()); }
inline int WrtFileCfg_Frana() { return WrtFileCfg_Frana(FranaFoldersInForce()); }

// The history lists, most recent first (external files, analysis files).
struct SHisFrana {
  QStringList ext;
  QStringList anly;
};
// Lines 1-5 fill the external list, 6-10 the analysis list; empty lines
// are skipped (a short file fills the external list first).
SHisFrana ParseHisFrana(const QString& text);
// Ten lines: each list cut or padded with empty lines to five.
QString FormatHisFrana(const SHisFrana& his);
// A missing or unreadable file gives empty lists.
SHisFrana ReadFileHis_Frana(const SFranaFolders& f);
int WrtFileHis_Frana(const SFranaFolders& f, const SHisFrana& his);
// An accepted path moves to the top of its list (exact comparison); the
// list keeps at most five entries.
void AddHisFrana(QStringList* list, const QString& path);

}  // namespace tavi
