// The addresses that have given the right RCON password.
#include "devserver/rcon/trusted_addresses.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(TrustedAddresses, TheLeastRecentGoesPastTheCapacityAndARepeatIsRecentAgain) {
  rcon::TrustedAddresses trusted(2);
  trusted.Add("127.0.0.1");
  trusted.Add("127.0.0.2");
  trusted.Add("127.0.0.1");
  trusted.Add("127.0.0.3");
  EXPECT_TRUE(trusted.Contains("127.0.0.1"));
  EXPECT_FALSE(trusted.Contains("127.0.0.2"));
  EXPECT_TRUE(trusted.Contains("127.0.0.3"));
  EXPECT_EQ(trusted.Size(), 2u);
}

}  // namespace
}  // namespace devserver
