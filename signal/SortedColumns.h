#pragma once
// The values of a set of beats at a fixed number of points (columns), each column kept in
// order as beats join and leave, so that its median and its trimmed mean cost no sorting.
// A beat leaves with the very values it joined with. A leaving beat's values wait for the
// next joining beat, which takes their place in one pass over each column, or for settle();
// the columns are read once settled.
#include <vector>

class SortedColumns {
 public:
  explicit SortedColumns(int columns = 0) : columns(columns) {}

  void clear();
  // Each value of a beat, one per column.
  void insert(const std::vector<double>& values);
  void erase(const std::vector<double>& values);
  // Takes out the values still waiting to leave.
  void settle();
  int size() const { return count - static_cast<int>(leaving.size()); }
  int columnCount() const { return columns; }

  // Of an even count the mean of the middle two.
  double median(int column) const;
  // The mean of the values left when `trim` are taken from each end.
  double trimmedMean(int column, int trim) const;

 private:
  const double* column(int c) const { return values.data() + static_cast<std::size_t>(c) * capacity; }
  double* column(int c) { return values.data() + static_cast<std::size_t>(c) * capacity; }
  void remove(const std::vector<double>& beat);
  void replace(const std::vector<double>& outgoing, const std::vector<double>& incoming);

  int columns;
  int count = 0;
  int capacity = 0;
  std::vector<double> values;  // column after column, `capacity` places each, the first `count` in order
  std::vector<std::vector<double>> leaving;
};
