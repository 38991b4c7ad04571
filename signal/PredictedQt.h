#pragma once
// The QT a rhythm predicts: Bazett's formula at a QTc of 400 ms. Before its end the ventricles
// seldom beat again.
#include <cmath>

// Of a beat after an RR of `rr` s, in s.
inline double predictedQt(double rr) {
  constexpr double qtAtOneSecond = 0.4;  // s
  return qtAtOneSecond * std::sqrt(rr);
}
