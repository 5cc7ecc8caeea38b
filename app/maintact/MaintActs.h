#pragma once
// The main window's controller maintenance actions: the actuator change
// (its first half asks and reads region 17; the main timer calls ChgActSend
// once the region has arrived), the fan replacement and the clearing of the
// paired encoder ID. Each sends its maker commands one after the other,
// waits for each answer (with a deadline, ending when the axis drops) and
// says when the controller refused one or did not answer.
#include <QPointer>

#include <cstdint>
#include <functional>

class QWidget;

namespace tavi {

// What the actions need of the main window.
struct SMaintActHost {
  QPointer<QWidget> owner;
  // The axis selection dialog of a selection type (null: SelectAxes).
  std::function<int32_t(QWidget* owner, int type)> selectAxes;
  // Marks an axis whose actuator change waits for region 17.
  std::function<void(int axis)> chgActPending;
  // Longest wait for one command's answer.
  uint32_t replyLimitMs = 10000;
};
void SetMaintActHost(SMaintActHost host);
const SMaintActHost& MaintActHost();

// Actuator change, first half: the access code of the change, the axis,
// the teach mode and the question; then region 17 is read and the axis
// marked for ChgActSend.
void ChangeActExecute();
// Actuator change, completing half (the main timer, once region 17 of the
// axis has arrived): writes the five items, then offers the product
// information editor and, where the controller keeps one, the clearing of
// the paired encoder ID.
void ChgActSend(int axis);
// Fan replacement: the service access code, the axis, the teach mode, the
// question, TFAN to 0.
void ReplaceFANExecute();
// Clearing the paired encoder ID: the service access code, the axis, the
// teach mode, then ClrPairingIdAsk.
void ClrPairingIDExecute();
// The question and the command; message 2010 once the controller accepted
// it, 2011 when it refused it or did not answer. False unless accepted.
bool ClrPairingIdAsk(int axis);

}  // namespace tavi
