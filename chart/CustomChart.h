#pragma once
// CCustomChart: the one chart view of the program. The model (ChartModel.h)
// does the work; this class adds the widgets around it: a base panel that
// the caller puts into a window with SetParentCtrl, the chart canvas, a
// vertical scroll bar at its right, and at the bottom a panel with the
// horizontal scroll bar and a corner under the vertical one. Nothing is
// shown until SetParentCtrl; every widget is freed with the view.
//
//   CCustomChart chart(window, 1);
//   chart.SetParentCtrl(window);
//   chart.SetSeriesActive(0, true);
//   chart.AddPoint(0, 0.0, 1.5);        // only marks the view for drawing
//
// The waveform engines derive from it and replace ScrollPosToValueY,
// ValueToScrollPosY and UpdateScrollRangeY.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "chart/ChartModel.h"

class QPainter;
class QPrinter;
class QScrollBar;

namespace tavi {

class CCustomChart;

// The drawing surface: the cached series layer with the overlay on top;
// mouse events go to the chart's mouse tools.
class CChartCanvas : public QWidget {
  Q_OBJECT

 public:
  CChartCanvas(CCustomChart* chart, QWidget* parent);
  // The series layer as last drawn (drawn now when out of date).
  const QImage& SeriesLayer();
  // The chart it draws, whose layout tells where its parts stand.
  const CCustomChart& Chart() const { return *chart_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend class CCustomChart;
  CCustomChart* chart_;
  bool updatePending_ = false;  // a repaint is asked for already
  QImage layer_;
  uint64_t layerRev_ = ~uint64_t(0);
};

class CCustomChart : public CChartModel {
 public:
  // owner: the window or engine the view serves (the view frees its widgets
  // itself); count: number of series (0 allowed).
  CCustomChart(QObject* owner, int count);
  ~CCustomChart() override;

  // Puts the base panel into parent, filling it, and shows it.
  void SetParentCtrl(QWidget* parent);
  // Shows or hides the vertical bar and the bottom panel together.
  void ShowScrollBars(bool on);
  bool IsScrollBarYVisible() const;
  // A double-click on the chart calls f (the owner's double-click).
  void SetDblClickHandler(std::function<void()> f) { dblClick_ = std::move(f); }

  // Prints the chart alone on one landscape page of the program's one
  // printer (or its numbered PDF file, common/SharedPrinter.h) with 15 mm
  // margins and a solid grey grid; the screen grid is restored afterwards.
  // A print that fails or has nowhere to go is reported in an error box;
  // 0 or -1.
  int PrintChart();
  // Draws the chart into rect of a print job the caller runs; 0.
  // resolution (-100..0): how much finer than on a screen the chart is laid
  // out (-100: twice, the labels half their size; kPrintResolutionPage for
  // a chart that takes a page).
  static constexpr int kPrintResolutionCanvas = -100;
  static constexpr int kPrintResolutionPage = -50;
  int PrintChartToCanvas(QPainter* canvas, const QRect& rect, int resolution = kPrintResolutionCanvas);
  // The chart as a picture to the clipboard.
  void CopyToClipboard();
  // The chart as on screen, without the two label boxes.
  QImage ChartImage();

  // The printer the chart's prints go to: the program's one printer (a
  // caller shows the print settings dialog with its layout disabled first).
  static QPrinter& Printer();
  // What the error box says when a print of charts failed.
  static QString PrintFailedText();

  QWidget* BasePanel() const { return base_; }
  CChartCanvas* Canvas() const { return canvas_; }
  QScrollBar* ScrollBarXWidget() const { return barX_; }
  QScrollBar* ScrollBarYWidget() const { return barY_; }

 private:
  friend class CChartCanvas;
  void SyncBars();
  void OnModelChanged(unsigned what);
  // Solid grey grid for paper, or the remembered screen pens back.
  struct GridPens {
    ChartColor grid, minor;
    bool gridDots, minorDots;
  };
  GridPens PaperGrid();

  QPointer<QWidget> base_;
  QWidget* bottom_ = nullptr;
  QWidget* corner_ = nullptr;
  CChartCanvas* canvas_ = nullptr;
  QScrollBar* barX_ = nullptr;
  QScrollBar* barY_ = nullptr;
  bool syncing_ = false;
  std::function<void()> dblClick_;
};

}  // namespace tavi
