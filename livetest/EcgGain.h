#pragma once
// The gain of a recording, one rule for the source, the study record and the test engine:
// the stored "adquisition/ECGGain" when it reads as a number above 0, else its built-in
// default.
class ConfigReader;

double effectiveEcgGain(ConfigReader& settings);
