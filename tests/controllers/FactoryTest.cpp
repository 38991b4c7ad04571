// The factory, its lists and the library's language.
#include <cstring>
#include <memory>
#include <typeinfo>

#include "ControllerTest.h"
#include "MachineProtocols.h"
#include "TChallengerStressTrakController.h"
#include "TInbraSportController.h"
#include "TKipMachinesController.h"
#include "TParkerTreadmillController.h"
#include "TTrackmasterTreadmillController.h"

namespace {

using FactoryTest = ControllerTest;

// Deleter that gives the controller back through freeController() instead of a plain delete.
struct Freed {
  void operator()(TErgoController* controller) const { TErgoController::freeController(controller); }
};
using Controller = std::unique_ptr<TErgoController, Freed>;

Controller create(const std::string& id, const std::string& port) {
  return Controller(TErgoController::createController(id.c_str(), port.c_str()));
}

// Returns the message of the runtime_error that creation throws, or a fixed text when nothing is
// thrown. A controller that does get built is freed at once, because the returned temporary is not
// kept.
std::string failure(const std::string& id, const std::string& port) {
  try {
    create(id, port);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no failure";
}

// Opens each id against a simulated machine that speaks its protocol and compares the class, kind
// and variant of the result. Ids match regardless of case, as the mixed-case rows show. Kind is 1
// for the two cycle ergometers and 0 for the rest; variant is 1 for the InbraSport Classic and ATL
// and 2 for the Super ATL.
TEST_F(FactoryTest, BuildsTheControllerEachIdNames) {
  struct Case {
    const char* id;
    MachineProtocol protocol;
    const std::type_info& type;
    int kind, variant;
  };
  const Case cases[] = {
      {"trackmasterTreadmill", trackmasterProtocol('2'), typeid(TTrackmasterTreadmillController), 0, 0},
      {"TRACKMASTERtreadmill", trackmasterProtocol('3'), typeid(TTrackmasterTreadmillController), 0, 0},
      {"challengerStressTrak", trackmasterProtocol('1'), typeid(TChallengerStressTrakController), 0, 0},
      {"parkerTreadmill", parkerProtocol(), typeid(TParkerTreadmillController), 0, 0},
      {"kipMachines", kipProtocol(), typeid(TKipMachinesController), 0, 0},
      {"kipCicloErgometer", kipProtocol(), typeid(TKipMachinesController), 1, 0},
      {"inbraSportTreadmillClassic", inbraSportProtocol(), typeid(TInbraSportController), 0, 1},
      {"inbraSportTreadmillATL", inbraSportProtocol(), typeid(TInbraSportController), 0, 1},
      {"inbrasporttreadmillsuperatl", inbraSportProtocol(), typeid(TInbraSportController), 0, 2},
      {"inbraSportCicloErgometer", inbraSportProtocol(), typeid(TInbraSportController), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Declared before the controller and so destroyed after it: the port is still there while the
    // controller closes.
    SimulatedMachine machine(c.protocol);
    const Controller controller = create(c.id, machine.slavePath());
    ASSERT_NE(controller, nullptr);
    // typeid of the object gives its dynamic class, so the base pointer does not hide which
    // controller the factory built.
    EXPECT_EQ(typeid(*controller), c.type);
    EXPECT_EQ(controller->kind, c.kind);
    EXPECT_EQ(controller->variant, c.variant);
  }
}

// An id has to match whole: the empty text, a bare word, a full list entry with its display text
// and an id with a trailing space all fail with the same message.
TEST_F(FactoryTest, UnknownIdsAreRefused) {
  for (const char* id : {"", "treadmill", "trackmasterTreadmill/Cinta TrackMaster Treadmill", "kipMachines "})
    EXPECT_EQ(failure(id, "COM1"),
              "TErgoController::createController : El controlador especificado es inválido")
        << id;
  TErgoController::freeController(nullptr);
}

// Fixes both the contents and the order of the two lists. Each name entry is an id, a slash and a
// display text.
TEST_F(FactoryTest, ListsNineNamesAndSixPorts) {
  const std::vector<std::string> names = {
      "trackmasterTreadmill/Cinta TrackMaster Treadmill",
      "inbraSportTreadmillClassic/Cinta InbraSport Classic",
      "inbraSportTreadmillATL/Cinta InbraSport ATL",
      "inbraSportTreadmillSuperATL/Cinta InbraSport Super ATL",
      "parkerTreadmill/Cinta Parker Treadmill",
      "kipMachines/Cinta KIP Machines",
      "kipCicloErgometer/Ciclo Ergómetro KIP Machines",
      "challengerStressTrak/Cinta Challenger StressTrak",
      "testController/Controlador de prueba",
  };
  const std::vector<std::string> ports = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"};
  // The lists are arrays of C strings closed by a null pointer, which is what ends the loop.
  const auto list = [](const char* const* entries) {
    std::vector<std::string> texts;
    while (*entries) texts.emplace_back(*entries++);
    return texts;
  };
  EXPECT_EQ(list(TErgoController::controllerNames), names);
  EXPECT_EQ(list(TErgoController::controllerPorts), ports);
}

// Provokes two failures, a port that cannot be opened and a machine that fails the link check, and
// compares the language of their messages. No setting at all and pt give Spanish; en_GB, an empty
// value and ../en give English.
TEST_F(FactoryTest, MessagesFollowTheLibrarysLanguage) {
  libraryCatalogue().setLocaleFolder(TEST_LOCALE_DIR);
  SimulatedMachine otherModel(trackmasterProtocol('1'));  // a reply the Parker link check refuses
  // Nothing exists at this path, so the open fails and the system's own reason, which stays in
  // English, ends the port message in both languages.
  const std::string absent = "/dev/ondrelix-absent";
  struct Case {
    const char* settings;
    std::string portMessage, linkMessage;
  };
  const Case cases[] = {
      {"", "Error del puerto " + absent + " : No such file or directory",
       "No se pudo establecer comunicación con el equipo de ergometría (puerto " + otherModel.slavePath() +
           ")"},
      {"language/application=en_GB\n", "Port error " + absent + " : No such file or directory",
       "No link with the exercise machine (port " + otherModel.slavePath() + ")"},
      {"language/application=\n", "Port error " + absent + " : No such file or directory",
       "No link with the exercise machine (port " + otherModel.slavePath() + ")"},
      {"language/application=../en\n", "Port error " + absent + " : No such file or directory",
       "No link with the exercise machine (port " + otherModel.slavePath() + ")"},
      {"language/application=pt\n", "Error del puerto " + absent + " : No such file or directory",
       "No se pudo establecer comunicación con el equipo de ergometría (puerto " + otherModel.slavePath() +
           ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // The settings change while the test runs, so the language has to be looked up again for later
    // failures and not kept from the first one.
    writeSettings(c.settings);
    EXPECT_EQ(failure("kipMachines", absent), c.portMessage);
    EXPECT_EQ(failure("parkerTreadmill", otherModel.slavePath()), c.linkMessage);
  }
}

}  // namespace
