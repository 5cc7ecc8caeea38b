#pragma once
// The network monitor of a servo-press axis: its field-bus type, address,
// rate, operation mode and MAC address as read when the window opens,
// shown white while the controller reports its field-bus link and greyed
// while it does not. One window in all.
#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QTimer;

namespace tavi {

class TMonitNetworkForm final : public QWidget {
  Q_OBJECT
 public:
  TMonitNetworkForm(QWidget* owner, int axis);

  int Axis() const { return axis_; }
  QLabel* Value(int row) const { return pnl_[size_t(row)]; }
  QLabel* Label(int row) const { return lbl_[size_t(row)]; }
  QPushButton* MonitFbButton() const { return btnMonitFb; }
  void Timer1Timer();

 private:
  int axis_;
  bool macAvailable_ = false;
  bool lastLink_ = false;
  bool firstTick_ = true;
  std::array<QLabel*, 5> lbl_{};
  std::array<QLabel*, 5> pnl_{};
  QPushButton* btnClose = nullptr;
  QPushButton* btnMonitFb = nullptr;
  QTimer* Timer1 = nullptr;
};

// The one network monitor, or null.
extern QPointer<TMonitNetworkForm> MonitNetworkForm;

// Opens the network monitor of the axis with the owner, or brings the open
// one to the front.
TMonitNetworkForm* ShowMonitNetwork(QWidget* owner, int axis);

}  // namespace tavi
