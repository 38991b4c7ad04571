#pragma once
// Heights are taken in metres: a height outside this range was typed in another unit.
namespace patientheight {

inline constexpr double minimum = 0.3;
inline constexpr double maximum = 2.5;

constexpr bool inMetres(double height) {
  return height >= minimum && height <= maximum;
}

}  // namespace patientheight
