/*
 * Turns a controller id into a driver object: createController applies the stored language, walks
 * the factory table and runs the maker of the matching entry. The serial drivers open their port
 * in the constructor, so a failure there leaves createController as an exception and no object is
 * returned. The names and ports offered to users are separate lists, each ended by a null pointer.
 */
#include "TErgoController.h"

#include <stdexcept>
#include <string>

#include "DriverHelpers.h"
#include "LibraryCatalogue.h"
#include "LibrarySettings.h"
#include "SerialPort.h"
#include "TChallengerStressTrakController.h"
#include "TInbraSportController.h"
#include "TKipMachinesController.h"
#include "TParkerTreadmillController.h"
#include "TTestController.h"
#include "TTrackmasterTreadmillController.h"

namespace {

// Both fields are set after the constructor has opened the port. That is early enough, because no
// worker runs before Start and the variant is passed along with each SetParam.
TErgoController* inbraSport(const char* port, int kind, int variant) {
  auto* controller = new TInbraSportController(port);
  controller->kind = kind;
  controller->variant = variant;
  return controller;
}

// The makers capture nothing, which lets the lambdas convert to this plain function pointer.
struct FactoryEntry {
  const char* id;
  TErgoController* (*make)(const char* port);
};

// Matched in this order.
const FactoryEntry factory[] = {
    {"trackmasterTreadmill",
     [](const char* port) -> TErgoController* { return new TTrackmasterTreadmillController(port); }},
    {"parkerTreadmill",
     [](const char* port) -> TErgoController* { return new TParkerTreadmillController(port); }},
    {"kipMachines", [](const char* port) -> TErgoController* { return new TKipMachinesController(port); }},
    // Its own id, which no other begins, so that a stored choice selects it again.
    {"kipCicloErgometer",
     [](const char* port) -> TErgoController* {
       // Both KIP ids use the same driver; only the kind tells the caller that this one is a cycle
       // ergometer.
       auto* controller = new TKipMachinesController(port);
       controller->kind = 1;
       return controller;
     }},
    {"inbraSportTreadmillClassic", [](const char* port) { return inbraSport(port, 0, 1); }},
    {"inbraSportTreadmillATL", [](const char* port) { return inbraSport(port, 0, 1); }},
    {"inbraSportTreadmillSuperATL", [](const char* port) { return inbraSport(port, 0, 2); }},
    // The cycle ergometer's variant stays 0; it only matters for a speed, which it is never sent.
    {"inbraSportCicloErgometer", [](const char* port) { return inbraSport(port, 1, 0); }},
    {"challengerStressTrak",
     [](const char* port) -> TErgoController* { return new TChallengerStressTrakController(port); }},
    {"testController", [](const char*) -> TErgoController* { return new TTestController(); }},
};

}  // namespace

// The part before the slash must equal an id of the factory table, or the choice offered here
// cannot be created.
const char* const TErgoController::controllerNames[] = {
    "trackmasterTreadmill/Cinta TrackMaster Treadmill",
    "inbraSportTreadmillClassic/Cinta InbraSport Classic",
    "inbraSportTreadmillATL/Cinta InbraSport ATL",
    "inbraSportTreadmillSuperATL/Cinta InbraSport Super ATL",
    "parkerTreadmill/Cinta Parker Treadmill",
    "kipMachines/Cinta KIP Machines",
    "kipCicloErgometer/Ciclo Ergómetro KIP Machines",
    "challengerStressTrak/Cinta Challenger StressTrak",
    "testController/Controlador de prueba",
    nullptr,
};

const char* const TErgoController::controllerPorts[] = {"COM1", "COM2", "COM3", "COM4",
                                                        "COM5", "COM6", nullptr};

std::string TErgoController::portDevice(const char* port) {
  return SerialPort::devicePath(port ? port : "");
}

TErgoController::~TErgoController() = default;

TErgoController* TErgoController::createController(const char* id, const char* port) {
  // The language is applied before a driver is made, so that port and link errors thrown by its
  // constructor are already translated.
  const std::string language = librarySettings::read("language/application", "");
  if (!language.empty()) libraryCatalogue().useLanguage(language);
  for (const FactoryEntry& entry : factory)
    if (sameText(id, entry.id)) return entry.make(port);
  throw std::runtime_error("TErgoController::createController : El controlador especificado es inválido");
}

void TErgoController::freeController(TErgoController* controller) {
  delete controller;
}
