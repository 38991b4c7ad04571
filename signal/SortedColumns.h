#pragma once
// The values of a set of beats at a fixed number of points (columns), each column kept in
// order as beats join and leave, so that its median and its trimmed mean cost no sorting.
// A beat leaves with the very values it joined with.
#include <vector>

class SortedColumns {
 public:
  explicit SortedColumns(int columns = 0) : columns(columns) {}

  void clear();
  // Each value of a beat, one per column.
  void insert(const std::vector<double>& values);
  void erase(const std::vector<double>& values);
  int size() const { return count; }
  int columnCount() const { return columns; }

  // Of an even count the mean of the middle two.
  double median(int column) const;
  // The mean of the values left when `trim` are taken from each end.
  double trimmedMean(int column, int trim) const;

 private:
  const double* column(int c) const { return values.data() + static_cast<std::size_t>(c) * capacity; }
  double* column(int c) { return values.data() + static_cast<std::size_t>(c) * capacity; }

  int columns;
  int count = 0;
  int capacity = 0;
  std::vector<double> values;  // column after column, `capacity` places each, the first `count` in order
};
