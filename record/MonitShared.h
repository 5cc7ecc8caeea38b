#pragma once
// What the two recording engines (the servo waveform engine and the press
// monitor engine) share beyond the file header: the one sampling mark of
// the program, the count of live online engines, the monitor command
// exchange of a wait state, and the hand-over of block-read replies the
// moment the link keeps them.
#include <QObject>

#include <cstdint>
#include <functional>

namespace tavi {

// The sampling mark (EnvSetting.SmplActive / SmplAxis): one recording at a
// time over all axes and both engines. SmplAxis counts only while
// SmplActive is set.
void TakeSamplingMark(int axis);
void ReleaseSamplingMark();
bool SamplingMarkHeldBy(int axis);
bool SamplingMarkTaken();

// Adds delta to EnvSetting.QntMonitTimer under the engines' lock.
void CountMonitTimer(int delta);

// Sends a maker monitor command on the bulk queue after clearing the axis's
// done and refused flags, so that a late answer to an earlier command does
// not pass for this one's: 0, or -1 when it could not be queued.
int SendMonitCmd(int axis, int cmd, int p1, int p2);
// A wait state's look at those flags: 1 done, -1 refused (either flag is
// cleared when seen), 0 neither yet.
int WaitMonitCmd(int axis);

// Block-read replies of axis, whose buffer has `channels` channels, are
// handed to f on ctx's thread as soon as the link keeps them; until
// StopBlockReplies. One listener at a time (there is one sampling).
void ListenBlockReplies(QObject* ctx, int axis, int channels, std::function<void()> f);
void StopBlockReplies();

// The PIO function code of each input and output port of an axis, 0 for
// none: MXIO gives the ports (at most 16 each), STAT bit 18 whether a
// code stands in the high byte of its register; codes above the table
// (105 inputs, 112 outputs) count as none.
void ReadPioPortFunctions(int axis, int16_t in[16], int16_t out[16]);

}  // namespace tavi
