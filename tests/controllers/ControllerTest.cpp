/*
 * Writes the settings file the fixture has pointed the library at, and checks a port's line
 * settings through termios.
 */
#include "ControllerTest.h"

#include <fstream>

void ControllerTest::writeSettings(const std::string& lines) {
  // Opening truncates the file, so each call replaces the earlier settings; the temporary stream
  // is closed when the statement ends.
  std::ofstream(folder / "DB.ini") << "[Config]\n" << lines;
}

void expectLineSettings(int portHandle, speed_t baud) {
  termios settings{};
  ASSERT_EQ(tcgetattr(portHandle, &settings), 0);
  EXPECT_EQ(cfgetispeed(&settings), baud);
  EXPECT_EQ(cfgetospeed(&settings), baud);
  EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON), 0u);
}
