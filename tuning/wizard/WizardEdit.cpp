/*
 * Answers, from fixed tables, how an edit field is to be treated: the format entry for its tag,
 * and by object name whether a click selects its text, its keys are filtered or its text is
 * formatted again on exit. The three name questions build on two shared name lists, and the first
 * two also on a common base set, each with its own exceptions. Nothing here changes at run time,
 * so calls may come in any order.
 */
#include "tuning/wizard/WizardEdit.h"

#include <algorithm>
#include <array>

namespace tavi::wiz {

namespace {

constexpr uint8_t D = kFrmtDec, T = kFrmtText;

// Index = tag. Entries 27 to 35 serve widths and lead texts only.
constexpr std::array<SFrmtVal, 36> kFrmtEdit{{
    {0, 32767, 5, 0, D, 0},       {0, 32767, 5, 0, D, 0},       {1, 32767, 5, 0, D, 0},
    {0, 0, 32, 0, T, 0},          {0, 99999, 4, 1, D, 0},       {0, 99999999, 5, 2, D, 0},
    {0, 99999999, 5, 2, D, 0},    {0, 999999, 3, 3, D, 0},      {1, 999, 1, 2, D, 0},
    {1, 999, 1, 2, D, 0},         {1, 999999, 4, 2, D, 0},      {0, 99999999, 5, 2, D, 0},
    {0, 99999999, 5, 2, D, 0},    {1, 999, 1, 2, D, 0},         {1, 999, 1, 2, D, 0},
    {1, 999999, 4, 2, D, 0},      {0, 9999999, 1, 6, D, 0},     {0, 999999, 6, 0, D, 1},
    {0, 999999, 6, 0, D, 1},      {0, 999999, 6, 0, D, 1},      {0, 999999, 6, 0, D, 1},
    {0, 999999, 6, 0, D, 1},      {0, 999999, 6, 0, D, 1},      {0, 9999999, 4, 3, D, 0},
    {0, 9999999, 4, 3, D, 0},     {0, 9999999, 4, 3, D, 0},     {0, 9999999, 4, 3, D, 0},
    {0, 0, 8, 0, T, 1},           {0, 0, 20, 0, T, 0},          {1, 9999999, 4, 3, D, 1},
    {0, 0, 6, 0, T, 1},           {0, 0, 20, 0, T, 0},          {1, 9999999, 4, 3, D, 1},
    {0, 0, 6, 0, T, 1},           {0, 0, 34, 0, T, 1},          {0, 0, 28, 0, T, 1},
}};

// The identification settings of page 1 and the test-run settings of page 4.
constexpr const char16_t* kIdentEdits[] = {u"edtMassTransportStartPosition", u"edtMassTransportEndPosition",
                                           u"edtMassTransport_MassTransport", u"edtMassTransportAcceleration",
                                           u"edtMassTransportDeceleration", u"edtMassTransportVelocity"};
// edtTestRunMassTransport is left out on purpose of the rules below: only KeyFiltered names it, so
// it is neither selected on click nor formatted again on exit.
constexpr const char16_t* kTestRunEdits[] = {u"edtTestRunStartPosition", u"edtTestRunEndPosition",
                                             u"edtTestRunVelocity", u"edtTestRunAcceleration",
                                             u"edtTestRunDeceleration"};

// The array length is deduced, so a list can grow without a count to update. The match is exact
// and case-sensitive; an unknown or empty name gives false.
template <size_t N>
bool In(const char16_t* const (&set)[N], QStringView name) {
  return std::any_of(std::begin(set), std::end(set), [&](const char16_t* n) { return name == QStringView(n); });
}

// A name added here, or to either list, gains both click selection and key filtering unless
// excluded below.
bool Entered(QStringView name) {
  return name == u"edtSelectModelNewKindModelStroke" || name == u"edtSelectModelLogKindModelStroke" ||
         name == u"edtSelectModelNumerator" || name == u"edtMassTransportAssignment" || In(kIdentEdits, name) ||
         name == u"edtBandFilterState" || In(kTestRunEdits, name);
}

}  // namespace

// Tags 0 to 35 give a pointer into the static table, which the caller must not free; -1 or 36
// gives null.
const SFrmtVal* FrmtEdit(int tag) {
  return tag >= 0 && tag < int(kFrmtEdit.size()) ? &kFrmtEdit[size_t(tag)] : nullptr;
}

bool SelAllOnClick(QStringView name) { return Entered(name) && name != u"edtSelectModelNumerator"; }

// edtBandFilterState is thus selected on click but takes its keys unfiltered.
bool KeyFiltered(QStringView name) {
  return (Entered(name) && name != u"edtBandFilterState") || name == u"edtSelectModelComment" ||
         name == u"edtTestRunMassTransport";
}

// Does not use Entered, so a new field outside the two lists must be named here as well.
bool ReFrmtOnExit(QStringView name) {
  // The velocities have a handler of their own; the record stroke filters
  // when left.
  return name == u"edtSelectModelNewKindModelStroke" || name == u"edtMassTransportAssignment" ||
         (In(kIdentEdits, name) && name != u"edtMassTransportVelocity") ||
         (In(kTestRunEdits, name) && name != u"edtTestRunVelocity");
}

}  // namespace tavi::wiz
