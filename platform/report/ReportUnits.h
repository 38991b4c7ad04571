#pragma once
// Units of report geometry. Positions and sizes are report units, 3.6 per millimetre;
// paper sizes are tenths of a millimetre; font sizes are points; device pixels depend on
// the resolution in dots per inch.
namespace report_units {

inline constexpr double unitsPerMm = 3.6;
inline constexpr double mmPerUnit = 1.0 / unitsPerMm;
inline constexpr double mmPerInch = 25.4;
// One point is 1/72 inch: 1.27 report units.
inline constexpr double unitsPerPoint = mmPerInch / 72.0 * unitsPerMm;
// One report unit in PDF points: 0.7874015748031497.
inline constexpr double pointsPerUnit = 1.0 / unitsPerPoint;

inline constexpr double tenthsMmToUnits(double tenthsMm) {
  return tenthsMm * 0.1 * unitsPerMm;
}
inline constexpr double unitsToMm(double units) {
  return units * mmPerUnit;
}
// Device pixels per report unit at a resolution in dots per inch.
inline constexpr double pixelsPerUnit(double dpi) {
  return dpi / mmPerInch * mmPerUnit;
}

}  // namespace report_units
