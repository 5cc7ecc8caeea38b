#pragma once
// The rules of the press monitor settings dialog, without widgets: what the
// channel, data type and trigger type lists offer, the sampling cycle
// limit, the records kept before the trigger, the date trigger's preset,
// and the whole check of the dialog's values before any of them is stored
// in the engine. The entry checks of the data and mask fields, the radix
// switch and the cycle and pre-trigger entry are the servo monitor's
// (record/SrvBufTrgRules.h); a press shares them.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

#include "data/RtcCalendar.h"
#include "record/SrvBufCatalog.h"
#include "record/SrvBufTrgRules.h"

namespace tavi {

class CPrssMonitCore;

// Items of a channel list: every item of the model's list, the maker-only
// ones only in maker mode.
std::vector<SMonitChItem> PrssChannelChoices(const std::vector<SMonitChItem>& items, bool maker);
// List position of an item code in such a list, or -1 (nothing selected).
int PrssChannelPos(const std::vector<SMonitChItem>& choices, int code);

// The data type list: input and output PIO functions and the time, with
// word and double-word data between them in maker mode.
std::vector<STrgChoice> PrssDataTypeList(bool maker);
int PrssDataTypePos(bool maker, uint16_t code);
// The trigger type list of a data type (the mask conditions for words and
// double words), empty for the time.
std::vector<STrgChoice> PrssTrgTypeList(uint16_t datType);

// Largest sampling cycle of the axis's controller (definition 112 of its
// parameter set; 1,000 ms for a press).
uint16_t PrssCycleMax(uint16_t modelCode);
// The cycle the dialog opens with: the engine's, else the controller's
// default, else 1; at most cycleMax.
uint16_t PrssOpenCycle(uint16_t engineCycle, uint16_t controllerCycle, uint16_t cycleMax);

// The date and time the time trigger starts from: the controller clock when
// it was read and has a date, else the PC's local time (years 2000..2099).
SRtcDateTime PrssTrgDatePreset(bool clockRead, uint32_t timn, const QDateTime& pcNow);

// What the dialog holds when Set is pressed.
struct SPrssMonitForm {
  int Ch3Item = 0, Ch4Item = 0;  // item codes (0: nothing chosen)
  QString Cycle;
  uint16_t DatType = 1;
  uint16_t TrgType = 1;
  uint16_t DatId = 0;            // PIO function code or register id
  QString Data, Mask;
  bool DataHex = false, MaskHex = false;
  SRtcDateTime Date;             // the time trigger
  QString PreTrg;                // seconds
};

// What Set stores in the engine, all at once.
struct SPrssMonitSet {
  int Ch3Item = 0, Ch4Item = 0;
  uint16_t Cycle = 0;
  uint16_t DatType = 0, TrgType = 0, DatId = 0;
  uint32_t TrgDat = 0, Mask = 0;
  uint16_t SetBTrg = 0;
  uint8_t RdxMask = 0, RdxData = 0;
};

// The field a failed check names.
enum class PrssSetField { None, Cycle, Data, Mask, Date, PreTrg };

// Checks every value of the dialog and fills *out: None when all are good,
// else the first field that is not (nothing is to be stored then; the
// dialog shows alarm 0x122, or the date message for the date). The records
// before the trigger are capped at maxRecords.
PrssSetField CheckPrssMonitSet(const SPrssMonitForm& f, uint16_t cycleMax, uint32_t maxRecords,
                               SPrssMonitSet* out);
// Stores checked values in the engine.
void ApplyPrssMonitSet(CPrssMonitCore& core, const SPrssMonitSet& s);

}  // namespace tavi
