#pragma once
// The live window's heart-rate bar chart: the rates of the last 30 beats, newest first,
// as touching bars over a fixed scale of 40 to 200 beats per minute, with the
// submaximal and maximum marks as lines labelled at the left.
#include <QWidget>

#include <array>

class QLabel;

class HeartRateBars : public QWidget {
 public:
  static constexpr int barCount = 30;
  static constexpr int axisMin = 40;
  static constexpr int axisMax = 200;

  explicit HeartRateBars(QWidget* parent = nullptr);

  void setMarks(int maximum, int submaximal);
  // The newest rate becomes bar 0; the others move one place towards the end.
  void addRate(int rate);
  const std::array<int, barCount>& values() const { return bars; }
  // Top of a mark's label in a chart `height` pixels high.
  static int markTop(int height, int mark);

  QLabel* lbMx;
  QLabel* lbSmx;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double valueY(double value) const;
  void placeLabels();

  std::array<int, barCount> bars{};
  int maximum = 120;
  int submaximal = 60;
};
