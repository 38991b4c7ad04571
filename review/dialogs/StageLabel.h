#pragma once
// The label of a stage counted within its phase: the number and the phase's name, already
// translated, through the catalogue's pattern ("2º Esfuerzo", "Exercise 2").
#include <string>
#include <string_view>

std::string stageLabel(int number, std::string_view phaseName);

// A stage's comment as shown: the comments of the built-in protocols ("ECG - paciente en
// reposo", "Dosis 1") in the current language, any other as stored.
std::string stageComment(const std::string& comment);
