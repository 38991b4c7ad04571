#pragma once
// The command sets of the simulated machines, with the replies a real machine gives. A byte
// that starts no command is taken alone and not answered.
#include "SimulatedMachine.h"

// TrackMaster and Challenger StressTrak: C0 (answered D0 and the model byte), A1, A2, AA, and
// A3 or A4 with four digits.
MachineProtocol trackmasterProtocol(char model);
// Parker: C0 (D0 "3"), A2, A8 AA, and the 11-byte set-point frame A1 A3 dddd A4 dddd.
MachineProtocol parkerProtocol();
// KIP Machines: frames from ";" to ":", answered with as many bytes.
MachineProtocol kipProtocol();
// InbraSport: the 3-byte frames A0 speed incline and the stop byte AA, never answered.
MachineProtocol inbraSportProtocol();
