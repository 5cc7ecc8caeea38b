#pragma once
// The status monitor of one axis: position, speed, alarm, overload and
// cycle time; the internal lamps; current and force; the field-bus network
// settings; the PIO input, PIO output and special-input grids. It sends
// nothing: the main window's polls keep the axis's register image current
// and the window redraws what changed every 80 ms. It closes itself one
// tick after its axis goes off line (first closing an open output test or
// ending its pending confirmation box).
#include <QWidget>

#include <array>
#include <memory>

#include "common/MsgBox.h"
#include "monitor/MonitAxisModel.h"

class QGroupBox;
class QLabel;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace tavi {

class CMonitGridDelegate;

// The tool-bar buttons in panel-mask bit order.
enum MonitPanel : int { kPnlStat1, kPnlStat2, kPnlStat3, kPnlPin, kPnlPout, kPnlSipm, kPnlNetwork, kQntMonitPanel };

class TMonitAxisForm final : public QWidget {
  Q_OBJECT
 public:
  TMonitAxisForm(QWidget* owner, int axis);
  ~TMonitAxisForm() override;

  int Axis() const { return axis_; }
  const CMonitAxisModel& Model() const { return *model_; }
  // One refresh cycle (the 80 ms timer calls it).
  void Timer1Timer();
  // A click on a panel button (tests and the buttons).
  void BtnClick();
  // The output test: the warning box, then the dialog.
  void TestDOClick();
  QToolButton* PanelButton(int panel) const { return tb_[size_t(panel)]; }
  QWidget* Panel(int panel) const { return panel_[size_t(panel)]; }
  QLabel* Cell(StCell c) const { return cell_[size_t(c)]; }
  QTableWidget* Grid(int g) const { return grid_[size_t(g)]; }
  bool ConfirmOpen() const { return confirmOpen_; }

 protected:
  // The window keeps the size its layout rules gave it.
  QSize sizeHint() const override { return size(); }
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildToolBar();
  void BuildStat1();
  void BuildStat2();
  void BuildStat3();
  void BuildNetwork();
  void BuildGrid(int g);
  void AlignPanelSizes();
  void ArrangePanels();
  void ApplyModel();
  bool PanelExists(int panel) const;

  int axis_;
  std::unique_ptr<CMonitAxisModel> model_;
  QTimer* Timer1 = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::array<QToolButton*, kQntMonitPanel> tb_{};
  std::array<QAction*, kQntMonitPanel> tbAct_{};
  QToolButton* TestDO = nullptr;
  QToolButton* btnMonitFb = nullptr;
  QAction* testDoAct_ = nullptr;
  QAction* monitFbAct_ = nullptr;
  QAction* sepAct_ = nullptr;
  std::array<QWidget*, kQntMonitPanel> panel_{};
  std::array<QLabel*, kQntStCell> cell_{};
  std::array<QLabel*, 5> netLabel_{};
  std::array<QTableWidget*, kQntStGrid> grid_{};
  CMonitGridDelegate* gridDelegate_ = nullptr;
  QGroupBox* gbForceCtrl = nullptr;
  bool confirmOpen_ = false;
  CMsgBoxHandle confirm_;
  bool closing_ = false;
};

}  // namespace tavi
