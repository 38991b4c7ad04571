#pragma once
// The beats of a recording's last seconds, which the on-line detector has not emitted
// when the recording ends: it reports a beat only once the next one is found and runs a
// second behind the signal. A fresh detector runs over the last seconds, with the end
// mirrored beyond the last sample so that the last beats find a next one; only beats
// after `after` and more than 0.1 s before the last sample (nearer, a detection and its
// mirror image are one QRS) are returned.
#include <vector>

#include "TBeat.h"

class TSignal;

// Beats whose fiducial point lies after `after` (s, beyond the detector's 0.2 s of the
// same QRS) and 0.1 s or more before sample `end` of `signal`, timed in `signal`'s seconds
// and bound to it, in order; their ids are the detector's own.
std::vector<TBeat> detectLastBeats(TSignal& signal, double after, int end);
