#pragma once
// The live window's trend page (its tab is hidden): heart rate, ST level, pressures, ST
// slope, METS and double product of the study's results, the ST charts of a chosen lead.
// A double click on a chart reports the chart's selected time.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class TErgoStudy;
class TMinMaxTrendGraphic;
class TTrend;
class TTrendGraphic;
class TrendPanel;

class SessionTrendPage : public QWidget {
 public:
  explicit SessionTrendPage(QWidget* parent = nullptr);
  ~SessionTrendPage() override;

  void retranslateUi();
  // Charts over the study's trends, the ST charts of lead I.
  void setStudy(TErgoStudy* study);
  // The lead list of the ST charts: the first `count` names.
  void setLeadNames(const char* const* names, int count);
  // New ST adapters for the chosen lead.
  void comboSTChannelChange();
  // Time limits to the recording and a redraw of each chart.
  void refresh();
  void updateMets();

  // The selected time of a double-clicked chart, in days.
  std::function<void(double selectedTime)> OnMark;

 private:
  class TrendValues;
  class PressureValues;

  const TTrend* trend(const std::string& name) const;
  std::vector<TrendPanel*> charts() const;

  TErgoStudy* study = nullptr;  // borrowed
  TTrendGraphic* trendGraphicBPM;
  TTrendGraphic* trendGraphicSTLevel;
  TMinMaxTrendGraphic* trendGraphicBP;
  TTrendGraphic* trendGraphicSTSlope;
  TTrendGraphic* trendGraphicMETS;
  TTrendGraphic* trendGraphicDP;
  QComboBox* comboSTChannel;
  std::vector<std::unique_ptr<TrendValues>> trendValues;  // BPM, ST level, ST slope, METS, DP
  std::unique_ptr<PressureValues> pressureValues;
};
