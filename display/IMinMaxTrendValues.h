#pragma once
// The value pairs a minimum/maximum chart shows (systolic and diastolic pressure, for
// instance): times are day values ascending with the index. Borrowed by the chart.
class IMinMaxTrendValues {
 public:
  virtual int getCount() = 0;
  virtual double getTime(int i) = 0;
  virtual double getLowValue(int i) = 0;
  virtual double getHighValue(int i) = 0;

 protected:
  ~IMinMaxTrendValues() = default;
};
