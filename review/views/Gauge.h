#pragma once
// A horizontal progress gauge: a navy bar for progress out of a maximum, optionally with
// the percentage written over it. Only the maximum and the progress are ever set.
#include <QWidget>

class Gauge : public QWidget {
 public:
  explicit Gauge(QWidget* parent = nullptr, bool showText = true);

  // A maximum of 0 or below shows an empty bar.
  void setMaxValue(int value);
  int getMaxValue() const { return maxValue; }
  void setProgress(int value);
  int getProgress() const { return progress; }
  // The percentage of progress over the maximum, rounded as the report rounds, held within 0..100.
  int percent() const;
  // Whether the percentage is written over the bar.
  void setShowText(bool show);

  QSize sizeHint() const override { return {120, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int maxValue = 100;
  int progress = 0;
  bool showText;
};
