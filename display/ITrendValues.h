#pragma once
// The points a trend chart shows, implemented by its host over one trend: times are day
// values ascending with the index. The chart borrows it and calls it on every drawing.
class ITrendValues {
 public:
  virtual int getCount() = 0;
  virtual double getTime(int i) = 0;
  virtual double getValue(int i) = 0;

 protected:
  ~ITrendValues() = default;
};
