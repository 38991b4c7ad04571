#pragma once
// Clock texts and the stage-progress value of the live test window.
#include <string>

// "mm:ss" of whole seconds: the minutes and the remaining seconds, two digits at least.
std::string formatMinutes(int seconds);
// Percent of a stage of `duration` seconds after `elapsed` whole seconds (duration taken in
// whole seconds); 0 for a stage shorter than one second.
int stageProgress(int elapsed, double duration);
