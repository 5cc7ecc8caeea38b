// The position editor's simple program read from a position file's text,
// and what the editor and a run do with it: the entries shown in the cells
// (and taken back), the stop times and the run count taken into the axis
// record, and the steps of a run over the entries.
//
// Input: byte 0 gives the editor's position count (0..255 x 3); the rest is
// the file.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "fuzz/datafiles/FuzzText.h"
#include "position/PntProgram.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  if (size < 1) return 0;
  const int qntPnt = data[0] * 3;
  const QString text = fuzz::TextOf(data + 1, size - 1);
  if (text.isEmpty()) return 0;
  SPntPrgBlk prg;
  if (ParsePrgText(text, &prg) != 0) return 0;

  // The cells: each entry shows as a text that reads back as the value
  // (or as empty when it does not fit the table).
  CPntPrgEdit edit(qntPnt);
  edit.Fill(prg.PrgStep);
  int32_t back[kQntPrgStep];
  edit.ToSteps(back);
  for (int i = 0; i < kQntPrgStep; ++i) {
    const QString cell = PrgCellText(prg.PrgStep[i], qntPnt);
    Check(cell.size() <= kPrgCellChars);
    Check(cell.isEmpty() || PrgCellValue(cell) == prg.PrgStep[i]);
    Check(back[i] == kPrgEnd || back[i] == kPrgRepeat || (back[i] <= kPrgStop1 && back[i] >= kPrgStop5) ||
          (back[i] >= 0 && back[i] < qntPnt));
  }

  // A run over the entries, for a bounded number of steps.
  SAxisMotion m{};
  TakePrg(m, prg);
  Check(m.QntRptPrg >= 0 && m.QntRptPrg <= kQntRptPrgMax && m.QntRemPrg == m.QntRptPrg);
  m.IdxPrg = 0;
  m.PntTarget = m.PrgStep[0];
  PrgStartCount(m);
  for (int step = 0; step < 200; ++step) {
    Check(m.IdxPrg >= 0 && m.IdxPrg <= kQntPrgStep);
    Check(m.PntTarget == (m.IdxPrg < kQntPrgStep ? m.PrgStep[m.IdxPrg] : kPrgEnd));
    if (m.PntTarget >= 0) {
      PrgNextEntry(m);
      continue;
    }
    uint32_t waitMs = 0;
    const PrgAct act = PrgAdvanceEntry(m, &waitMs);
    if (act == PrgAct::Wait) {
      PrgNextEntry(m);
    } else if (act != PrgAct::Continue) {
      break;
    }
  }
  return 0;
}
