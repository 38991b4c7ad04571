#include "LibFtdiDevice.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// No converter is attached on a test machine: every call reports it.
TEST(LibFtdiDevice, WithoutAConverterAttachedEveryCallFails) {
  LibFtdiDevice converter;
  EXPECT_NE(converter.open(0), 0);
  int count = 0;
  std::uint8_t byte = 0;
  EXPECT_NE(converter.read(&byte, 1, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_NE(converter.setBaudRate(300000), 0);
}

}  // namespace
