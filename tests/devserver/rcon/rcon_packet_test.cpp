#include "devserver/rcon/packet.h"

#if !defined(_WIN32)
#include "testing/rcon_client.h"
#endif
#include "testing/rcon_frames.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace devserver::rcon {
namespace {

using Status = Decoded::Status;

// Takes ints so that values such as 0xFF need no cast, and appends one by one so that NULs stay in
// the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// The test client and the fuzz target's frames are written from the wire format, apart from
// the server; the limits they hold must still be the server's.
// The test client is a Linux program (POSIX sockets): on Windows the fuzz frames alone.
TEST(Limits, TheTestClientAndTheFuzzFramesHoldTheServersSizeLimits) {
#if !defined(_WIN32)
  static_assert(devserver_test::RconClient::kMinSize == kMinSize);
  static_assert(devserver_test::RconClient::kMaxSize == kMaxSize);
  EXPECT_EQ(Encode({1, kExecCommand, std::string(kMaxBody, 'x')}),
            devserver_test::RconClient::Packet(1, kExecCommand, std::string(kMaxBody, 'x')));
#endif
  static_assert(fuzz::kMinSize == kMinSize);
  static_assert(fuzz::kMaxSize == kMaxSize);
  EXPECT_EQ(Encode({1, kExecCommand, "day.set 2"}), fuzz::Encode({1, kExecCommand, "day.set 2"}));
}

TEST(RconEncode, WritesTheSizeIdTypeBodyAndTwoNulsLittleEndian) {
  // The size leaves out its own four bytes: 4 for the id, 4 for the type, 2 for "pw" and 2 NULs
  // make 12.
  EXPECT_EQ(Encode({0x01020304, kAuth, "pw"}),
            Bytes({12, 0, 0, 0, 4, 3, 2, 1, 3, 0, 0, 0, 'p', 'w', 0, 0}));
  EXPECT_EQ(Encode({-1, kAuthResponse, ""}),
            Bytes({10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0}));
}

TEST(RconEncode, RefusesWhatNoPacketCanCarry) {
  EXPECT_THROW(Encode({1, kResponseValue, std::string(kMaxBody + 1, 'a')}), std::invalid_argument);
  // The explicit length keeps the NUL in the string; without it the body would be just "a".
  EXPECT_THROW(Encode({1, kResponseValue, std::string("a\0b", 3)}), std::invalid_argument);
  EXPECT_NO_THROW(Encode({1, kResponseValue, std::string(kMaxBody, 'a')}));
}

TEST(RconDecode, ReadsBackWhatWasEncodedAndOnlyThatPacket) {
  const Packet first{7, kExecCommand, "day.set 42"};
  const Packet second{8, kResponseValue, ""};
  const std::string bytes = Encode(first) + Encode(second);
  const Decoded one = Decode(bytes);
  ASSERT_EQ(one.status, Status::kPacket);
  EXPECT_EQ(one.packet, first);
  // 24 bytes here: 4 of size, 8 of id and type, 10 of body and 2 NULs. The second packet is found
  // only if this is exact.
  EXPECT_EQ(one.consumed, Encode(first).size());
  const Decoded two = Decode(std::string_view(bytes).substr(one.consumed));
  ASSERT_EQ(two.status, Status::kPacket);
  EXPECT_EQ(two.packet, second);
}

TEST(RconDecode, EveryProperPrefixNeedsMore) {
  const std::string bytes = Encode({3, kAuth, "secret"});
  // Starts at the empty buffer and ends one byte short, where only the last NUL is missing.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_EQ(Decode(std::string_view(bytes).substr(0, length)).status, Status::kNeedMore)
        << length;
  }
}

TEST(RconDecode, TakesTheLargestPacket) {
  const Packet largest{1, kExecCommand, std::string(kMaxBody, 'x')};
  const Decoded decoded = Decode(Encode(largest));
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
  const Decoded decoded = Decode(GetParam().bytes);
  EXPECT_EQ(decoded.status, Status::kMalformed);
  EXPECT_EQ(decoded.reason, GetParam().reason);
}

// The first four inputs stop after the size field, so a decoder that waited for more would not
// refuse them; 0x01, 0x10 is 0x1001, or 4097, one over the maximum. The last three have a valid
// size and all the bytes it announces, so it is the content that is refused.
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
