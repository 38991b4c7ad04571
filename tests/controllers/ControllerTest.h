#pragma once
// Fixture of the controller tests: the library's settings in a temporary file, a fresh
// translation catalogue, and the serial time-outs and retry waits shortened.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "LibraryCatalogue.h"
#include "LibrarySettings.h"
#include "SerialTiming.h"
#include "TempDir.h"

using namespace std::chrono_literals;

inline constexpr SerialTiming fastTiming{250ms, 10ms, 20ms};

class ControllerTest : public ::testing::Test {
 protected:
  ControllerTest() {
    librarySettings::setFile(folder / "DB.ini");
    setSerialTiming(fastTiming);
  }
  ~ControllerTest() override {
    librarySettings::setFile({});
    libraryCatalogue() = LibraryCatalogue{};
    setSerialTiming(SerialTiming{});
  }

  // Writes the lines as the settings' section "Config".
  void writeSettings(const std::string& lines);

  TempDir folder;
};

// Expects the port's line settings: the baud rate, 8 data bits, no parity, one stop bit, raw.
void expectLineSettings(int portHandle, speed_t baud);
