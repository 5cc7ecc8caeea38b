/*
 * Compares the gains and ratio after a test run with those before it, and lists the writes that
 * restore them.
 */
#include "tuning/wizard/WizardSMotion.h"

namespace tavi::wiz {

int FirstChangedSMotion(const SValSMotion& now, const SValSMotion& init, int qntSets) {
  // A changed ratio alone reports set 0, because the first pass already tests entry 4.
  for (int s = 0; s < qntSets && s < 4; ++s)
    if (now[size_t(s)] != init[size_t(s)] || now[4] != init[4]) return s;
  return -1;
}

SParaList ListValSMotion(const SValSMotion& init, int qntSets, const uint16_t* addrParaInit, uint16_t addrRatio) {
  SParaList l;
  for (int s = 0; s < (qntSets == 4 ? 4 : 1); ++s) {
    l.Addr.push_back(addrParaInit[1 + 6 * s]);
    l.Val.push_back(init[size_t(s)]);
  }
  l.Addr.push_back(addrRatio);
  l.Val.push_back(init[4]);
  return l;
}

}  // namespace tavi::wiz
