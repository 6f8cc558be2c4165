#include "devserver/rcon/packet.h"

#include "testing/rcon_client.h"
#include "testing/rcon_frames.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace devserver::rcon {
namespace {

using Status = rcon::Decoded::Status;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// The test client and the fuzz target's frames are written from the wire format, apart from
// the server; the limits they hold must still be the server's.
TEST(RconLimits, TheTestClientAndTheFuzzFramesHoldTheServersSizeLimits) {
  static_assert(devserver_test::RconClient::kMinSize == rcon::kMinSize);
  static_assert(devserver_test::RconClient::kMaxSize == rcon::kMaxSize);
  static_assert(fuzz::kMinSize == rcon::kMinSize);
  static_assert(fuzz::kMaxSize == rcon::kMaxSize);
  EXPECT_EQ(
      rcon::Encode({1, rcon::kExecCommand, std::string(rcon::kMaxBody, 'x')}),
      devserver_test::RconClient::Packet(1, rcon::kExecCommand, std::string(rcon::kMaxBody, 'x')));
  EXPECT_EQ(rcon::Encode({1, rcon::kExecCommand, "day.set 2"}),
            fuzz::Encode({1, rcon::kExecCommand, "day.set 2"}));
}

TEST(RconEncode, WritesTheSizeIdTypeBodyAndTwoNulsLittleEndian) {
  EXPECT_EQ(rcon::Encode({0x01020304, rcon::kAuth, "pw"}),
            Bytes({12, 0, 0, 0, 4, 3, 2, 1, 3, 0, 0, 0, 'p', 'w', 0, 0}));
  EXPECT_EQ(rcon::Encode({-1, rcon::kAuthResponse, ""}),
            Bytes({10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0}));
}

TEST(RconEncode, RefusesWhatNoPacketCanCarry) {
  EXPECT_THROW(rcon::Encode({1, rcon::kResponseValue, std::string(rcon::kMaxBody + 1, 'a')}),
               std::invalid_argument);
  EXPECT_THROW(rcon::Encode({1, rcon::kResponseValue, std::string("a\0b", 3)}),
               std::invalid_argument);
  EXPECT_NO_THROW(rcon::Encode({1, rcon::kResponseValue, std::string(rcon::kMaxBody, 'a')}));
}

TEST(RconDecode, ReadsBackWhatWasEncodedAndOnlyThatPacket) {
  const rcon::Packet first{7, rcon::kExecCommand, "day.set 42"};
  const rcon::Packet second{8, rcon::kResponseValue, ""};
  const std::string bytes = rcon::Encode(first) + rcon::Encode(second);
  const rcon::Decoded one = rcon::Decode(bytes);
  ASSERT_EQ(one.status, Status::kPacket);
  EXPECT_EQ(one.packet, first);
  EXPECT_EQ(one.consumed, rcon::Encode(first).size());
  const rcon::Decoded two = rcon::Decode(std::string_view(bytes).substr(one.consumed));
  ASSERT_EQ(two.status, Status::kPacket);
  EXPECT_EQ(two.packet, second);
}

TEST(RconDecode, EveryProperPrefixNeedsMore) {
  const std::string bytes = rcon::Encode({3, rcon::kAuth, "secret"});
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_EQ(rcon::Decode(std::string_view(bytes).substr(0, length)).status, Status::kNeedMore)
        << length;
  }
}

TEST(RconDecode, TakesTheLargestPacket) {
  const rcon::Packet largest{1, rcon::kExecCommand, std::string(rcon::kMaxBody, 'x')};
  const rcon::Decoded decoded = rcon::Decode(rcon::Encode(largest));
  ASSERT_EQ(decoded.status, Status::kPacket);
  EXPECT_EQ(decoded.packet, largest);
}

struct MalformedCase {
  const char* name;
  std::string bytes;
  const char* reason;
};

class RconDecodeMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Decided from the size alone where it can be, before the rest arrives.
TEST_P(RconDecodeMalformed, IsRefusedWithItsReason) {
  const rcon::Decoded decoded = rcon::Decode(GetParam().bytes);
  EXPECT_EQ(decoded.status, Status::kMalformed);
  EXPECT_EQ(decoded.reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RconDecodeMalformed,
    ::testing::Values(
        MalformedCase{"OverTheMaximum", Bytes({0x01, 0x10, 0, 0}),
                      "packet size 4097 outside 10..4096"},
        MalformedCase{"Negative", Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
                      "packet size -1 outside 10..4096"},
        MalformedCase{"BelowTheMinimum", Bytes({9, 0, 0, 0}), "packet size 9 outside 10..4096"},
        MalformedCase{"Zero", Bytes({0, 0, 0, 0}), "packet size 0 outside 10..4096"},
        MalformedCase{"LastByteNotNul", Bytes({10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 'x'}),
                      "packet not ended by two NULs"},
        MalformedCase{"BodyNotTerminated", Bytes({10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'x', 0}),
                      "packet not ended by two NULs"},
        MalformedCase{"NulInTheBody",
                      Bytes({13, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b', 0, 0}),
                      "NUL inside the packet body"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace devserver::rcon
