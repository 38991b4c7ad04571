#pragma once
// Internal to review/reports: the title of a strip as the report prints it. The live test
// stores a stage's end in the workstation's language ("Fin de etapa 1º Reposo", or the bare
// phase word in a protocol by time); such a title in the default catalogue of any installed
// report language prints in the current one. Any other title prints as stored.
#include <string>

std::string stripTitle(const std::string& stored);
