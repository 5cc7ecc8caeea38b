#pragma once
// Adjustment records on the model page's record side, without widgets: the
// emptiness tests, the comment as it is stored, the filters and the
// candidate list, browsing it, the lead texts of the lists and where a save
// writes the record file.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/FrmtVal.h"
#include "tunelib/RavRecords.h"

namespace tavi::wiz {

// Field formats of the model page and the carrier load.
inline constexpr SFrmtVal kFrmtStroke{0, 32767, 5, 0, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtLead{1, 9999999, 4, 3, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtNoRcrd{1, 32767, 5, 0, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtLoadLinear{0, 999999, 3, 3, kFrmtDec, 0};     // kg
inline constexpr SFrmtVal kFrmtLoadRotary{0, 9999999, 1, 6, kFrmtDec, 0};    // kgm²
inline constexpr SFrmtVal kFrmtIdent9{0, 2147483647, 1, 9, kFrmtDec, 0};     // Jt, Bm
inline constexpr SFrmtVal kFrmtIdent6{0, 9999999, 1, 6, kFrmtDec, 0};        // Dm

// The gains before tuning are empty: no gain set and all seven values 0.
bool IsEmptyGainBefore(const SDatRcrdAdjsted& r);
// The four identification values are 0.
bool IsEmptyIdent(const SDatRcrdAdjsted& r);

// The comment stored: Comment cleared, then as many whole characters of the
// text in the file code page as fit into 32 bytes (no terminating zero
// when all 32 are used). Returns the bytes used.
int SetCommentRcrd(const QString& text, SDatRcrdAdjsted* r);
// The comment of a record as text (to its first zero byte, at most 32).
QString CommentRcrd(const SDatRcrdAdjsted& r);

// A lead (0.001 mm) or gear ratio (0.001) as the lists show it: "10",
// "12.5". Empty for a value the lead format cannot show.
QString LeadText(int32_t lead);

// The record side's filters; an empty model text and an absent lead or
// stroke filter let every record through.
struct SRcrdFilter {
  int16_t KindDat = 0;
  QString Model;
  std::optional<int32_t> Lead;    // 0.001 mm
  std::optional<int32_t> Stroke;
};
// Parses the lead and stroke filter texts (empty: any); false for a text
// that does not parse or a negative value.
bool ParseRcrdFilter(const QString& leadText, const QString& strokeText, SRcrdFilter* f);

// What the attribute data say of a record's model and lead (nullopt when
// they cannot name it).
struct SRcrdNames {
  std::function<std::optional<QString>(int noModel)> nameOf;
  std::function<std::optional<int32_t>(int noLead)> leadOf;  // 0.001 mm
};

// Record Nos. of the stored records that pass the filters, in stored order.
// Model names and leads are asked once per model and lead No.
std::vector<int> FilterRcrds(const std::vector<SDatRcrdAdjsted>& recs, const SRcrdFilter& f, const SRcrdNames& names);

// The record side's model list: an empty first entry (any model), then the
// distinct names of the models the records of the kind use. *leftOut is set
// when a record's model cannot be named (it is left out).
QStringList RcrdModelNames(const std::vector<SDatRcrdAdjsted>& recs, int16_t kindDat, const SRcrdNames& names,
                           bool* leftOut);

// Browsing the candidates by the number field n (1-based; already parsed):
// the 0-based candidate to show, or -1 when there are none.
enum class EBrowse { Select, Prev, Next, First, Last };
int BrowseIndex(EBrowse op, int32_t n, int count);

// The record file a save writes: the one in use, unless it is empty or the
// program folder's default file, which is redirected to the data folder's
// DB_VOZAZU/ (made when missing; the program folder's when the data folder
// is not set or cannot be made). Folders may end in a separator or not.
QString RcrdSavePath(const QString& nameFile, const QString& programFolder, const QString& dataFolder,
                     const QString& dfltName, const std::function<bool(const QString& folder)>& makeFolder);

// The gains before tuning from gain set `set`: its six values as read when
// the window opened (servo gain No., feed-forward, velocity P, velocity I,
// torque filter, current band No.; the 16-bit fields take the low bits).
void SetGainBefore(int16_t set, const int32_t* six, SDatRcrdAdjsted* r);
// The choice of the gains before tuning (online): the entry `star` takes
// the loaded record's own gains from org, "0".."3" the gain set of the
// values read at opening (six per set, vals[6g..6g+5]). False, and nothing
// changed, for any other text or a set the values do not hold.
bool ChooseGainBefore(const QString& text, const QString& star, const int32_t* vals, size_t count,
                      const SDatRcrdAdjsted& org, SDatRcrdAdjsted* r);

// Where the open dialog of another record file starts: the folder of the
// file in use; without one the data folder's DB_VOZAZU when it holds a
// record file (holdsRcrd), else the program folder's (no trailing
// separator).
QString RcrdOpenFolder(const QString& nameFile, const QString& programFolder, const QString& dataFolder,
                       const std::function<bool(const QString& folder)>& holdsRcrd);

}  // namespace tavi::wiz
