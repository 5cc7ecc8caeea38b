#pragma once
// The axis tree of the main window: one node per connected axis with child
// nodes for the windows that can be opened for it. The node layout, texts
// and icons are decided by the plain functions below; TAxisTree applies
// them to the tree widget and refreshes a node only where a value changed,
// so that a tree polled every 80 ms does not repaint needlessly.
#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tavi {

// Child-node kinds, stored as the node's tag.
enum TreeTag : int {
  kTagPnt = 0,     // position data, or the press programs of a press axis
  kTagPara = 1,    // parameters
  kTagStat = 2,    // status, or run/monitor of a press axis
  kTagErr = 3,     // controller alarm list
  kTagVelCur = 4,  // velocity and current
  kTagMainte = 5,  // maintenance information
  kTagFb = 6,      // network data monitor
};

// Image numbers of the tree's image list.
enum TreeImage : int {
  kImgPnt = 19,
  kImgPara = 20,
  kImgStat = 21,
  kImgErr = 22,
  kImgVelCur = 23,
  kImgMainte = 25,
  kImgBusy = 28,
  kImgRoot = 29,
  kImgAxis = 30,
  kImgAxisOk = 31,
  kImgAxisAlarm = 32,
  kImgPrgs = 56,
  kImgPrgOn = 57,
  kImgPrgEmpty = 58,
  kImgPrssStat = 60,
  kImgPrgOff = 61,
  kImgFb = 62,
};

// What decides the children of an axis node.
struct SAxisNodeFacts {
  bool Modbus = true;
  bool PressAxis = false;     // servo-press controller (Modbus)
  int32_t PrgCount = 0;       // its press programs
  int32_t Model = 0;          // model row
  bool MainteArea = false;    // region 17 has a start and a length
  bool FbMonitCap = false;    // the network data monitor can be shown
};

struct STreeChild {
  int Tag;
  int MsgNo;
  int Image;
};

// The children of an axis node, in their order.
std::vector<STreeChild> AxisNodeChildren(const SAxisNodeFacts& facts);

// Run time of the axis node text, from a count of milliseconds.
QString RunTimeText(int32_t ms);

// Text and image of a press-program node from its mode word and comment.
QString PrssPrgNodeText(int index, int32_t modeWord, const QString& comment, int* image);

// Axis icon under Modbus without an alarm: DSSE bit 15 or 14 shows the
// alarm icon; STAT bit 17 makes the icon blink between 30 and 31, changing
// at most every 500 ms (force changes it at once).
struct SBlink {
  int Image = kImgAxis;
  uint32_t LastMs = 0;
};
int AxisNodeIcon(bool modbus, bool alarm, uint16_t dsse, uint32_t stat, int current, bool force, uint32_t nowMs,
                 SBlink* blink);

// The communication log's limit: true when a memo of `lines` lines must be
// cleared before the next line (limit clrLogComm x 1000, none when noClear).
bool LogNeedsClear(int lines, int clrLogComm, bool noClear);
// One log line: leading and trailing blanks and control characters removed.
QString CleanLogLine(const QString& text);
// Whether a log line holds a character that starts a new line of the memo
// (LF, CR, paragraph separator).
bool LogLineBreaks(QStringView line);

// The picture of an image number (a small drawn symbol).
QIcon TreeImageIcon(int image);

// What the tree asks the rest of the main window.
struct SAxisTreeEnv {
  std::function<bool()> modbus;
  std::function<int()> axisMax;
  std::function<uint32_t()> flg0;
  // Open windows of the axis that make a child node show the busy icon.
  std::function<bool(int axis)> paraEditOpen;    // parameter editor (either protocol)
  std::function<bool(int axis)> paraModbusOpen;  // register-controller parameter editor
  std::function<bool(int axis)> mainteOpen;      // maintenance window
  std::function<bool(int axis)> pntEditOpen;     // position or press-program editor
  std::function<bool(int axis)> statusOpen;      // status window (press axis: run window)
  std::function<bool()> toolWindowOpen;          // tuning window, frequency tool or servo monitor
  std::function<bool()> tuningOpen;              // tuning window
  std::function<uint32_t()> nowMs;               // clock for the blinking icon
  std::function<void(int total)> showGauge;      // program-tail reads started
};

class TAxisTree {
 public:
  TAxisTree(QTreeWidget* tree, SAxisTreeEnv env);

  // Rebuilds the whole tree from the connected axes.
  void BuildTreeAxis();
  // Refreshes one axis node; an axis that is no longer connected leaves
  // the tree (and with the last axis the root too).
  void UpdateNodeAxis(int axis, int force);
  void UpdateNodeAxisAll(int force);
  void Clear();

  // Axis of each tree position (-1 past the last axis node).
  const std::array<int32_t, 16>& AxisOfNode() const { return axisOfNode_; }
  // The caption of an axis node as built (the text before the run time).
  static int TagOf(const QTreeWidgetItem* item);
  static int ImageOf(const QTreeWidgetItem* item);
  // The child of an axis node with the tag, or null.
  QTreeWidgetItem* FindChildNodeAxis(int axis, int tag) const;
  QTreeWidgetItem* AxisNode(int axis) const;
  // Where a node sits: *axis and *tag for a child node (level 2), *axis,
  // *tag 0 and *program for a press-program node (level 3). False for the
  // root, an axis node or an item of no axis.
  bool Locate(const QTreeWidgetItem* item, int* axis, int* tag, int* program) const;

  // The node text builder of the connect action (axis number, type, ABS).
  std::function<QString(int axis)> captionOf;

 private:
  void SetImage(QTreeWidgetItem* item, int image, bool force);
  QTreeWidget* tree_;
  SAxisTreeEnv env_;
  std::array<int32_t, 16> axisOfNode_{};
  std::array<SBlink, 16> blink_{};
};

}  // namespace tavi
