// How the RCON guard keys and writes its peers' addresses.
#include "devserver/rcon/guard.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

// One address as text, with the two texts expected from it: the key that AddressKey gives and the
// form that PeerText writes.
struct Keyed {
  const char* address;
  const char* key;
  const char* peer;  // with port 52000
};

class AddressKeys : public ::testing::TestWithParam<Keyed> {};

TEST_P(AddressKeys, IPv4ByItselfIPv6ByIts64AndPeersInBrackets) {
  // make_address throws on malformed text, so a typing error in the table fails its case.
  const asio::ip::address address = asio::ip::make_address(GetParam().address);
  EXPECT_EQ(rcon::AddressKey(address), GetParam().key);
  EXPECT_EQ(rcon::PeerText({address, 52000}), GetParam().peer);
}

// An IPv4-mapped address shares the key of its plain IPv4 form. The last two cases differ only in
// their lower 64 bits, so they share a key while their peer texts stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AddressKeys,
    ::testing::Values(Keyed{"127.0.0.1", "127.0.0.1", "127.0.0.1:52000"},
                      Keyed{"::ffff:127.0.0.2", "127.0.0.2", "127.0.0.2:52000"},
                      Keyed{"::1", "::/64", "[::1]:52000"},
                      Keyed{"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64",
                            "[2001:db8:1:2:aaaa:bbbb:cccc:dddd]:52000"},
                      Keyed{"2001:db8:1:2::7", "2001:db8:1:2::/64", "[2001:db8:1:2::7]:52000"}));

}  // namespace
}  // namespace devserver
