#include "platform/device_hash.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(DeviceHash, ComputeHashIsLowercaseMd5Hex) {
  EXPECT_EQ(ComputeHash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ComputeHash("123456"), "e10adc3949ba59abbe56e057f20f883e");
}

TEST(DeviceHash, WindowTakesThirtyTwoCharactersOfBothDigestsAtTheOffset) {
  const std::string both = ComputeHash("17_123456") + ComputeHash("654321_71");
  EXPECT_EQ(identityHash("17_123456", 0), both.substr(0, 32));
  EXPECT_EQ(identityHash("17_123456", kDefaultHashOffset), both.substr(kDefaultHashOffset, 32));
  EXPECT_EQ(identityHash("17_123456", 32), both.substr(32, 32));
  // A setting out of range reads the nearest window, never past the end.
  EXPECT_EQ(identityHash("17_123456", 99), both.substr(32, 32));
  EXPECT_EQ(identityHash("17_123456", -4), both.substr(0, 32));
}

}  // namespace
}  // namespace tv
