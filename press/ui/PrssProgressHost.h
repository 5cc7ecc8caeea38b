#pragma once
// The progress gauge a press program window shows over itself while its
// transfer runs. The box is made on demand and shown modal from a 20 ms
// timer, so the step that started it returns first; when tests drive the
// window's timers it is shown without a modal loop. The host deletes a box
// still owned by its window when the window goes.
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace tavi {

class CPrssProgressHost {
 public:
  enum class Place { Centred, BottomAtMiddle };
  CPrssProgressHost(QWidget* owner, Place place);
  ~CPrssProgressHost();
  CPrssProgressHost(const CPrssProgressHost&) = delete;
  CPrssProgressHost& operator=(const CPrssProgressHost&) = delete;

  void SetDriven(bool driven) { driven_ = driven; }
  // Called once the modal box has closed.
  void SetOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }

  void Start(const QString& caption, int max);
  void Set(int pos);
  void End();

 private:
  void ShowModal();

  QWidget* owner_;
  Place place_;
  bool driven_ = false;
  std::unique_ptr<QTimer> timer_;
  std::function<void()> onClosed_;
};

}  // namespace tavi
