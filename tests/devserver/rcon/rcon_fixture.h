#pragma once

#include "testing/rcon_client.h"
#include "tests/devserver/devserver_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace devserver_test {

// Asks the console for the RCON listing until it shows `pattern`: what the listing counts is
// the server's own view, which the log may fold or still be catching up on.
inline bool ListingShows(ServerProcess& server, const std::string& pattern) {
  using namespace std::chrono_literals;
  for (int tries = 0; tries < 50; ++tries) {
    server.Send("rcon\n");
    if (server.WaitForLine(pattern, 200ms)) return true;
  }
  return false;
}

// The real program with RCON on, and what every RCON test asks of it: an administrator's
// login, and a command that is still run and answered.
class RconServerTest : public DevServerTest {
 protected:
  void Serve(const std::vector<std::string>& extra = {}) { server_ = StartWithRcon(port_, extra); }

  std::unique_ptr<RconClient> Authenticated(std::int32_t id = 1) {
    auto client = std::make_unique<RconClient>(port_);
    EXPECT_TRUE(client->Authenticate(kPassword, id));
    return client;
  }

  void ExpectServing(RconClient& client, int day) {
    client.Send(day, RconClient::kExecCommand, "day.set " + std::to_string(day));
    EXPECT_EQ(client.Receive(), (RconReply{day, RconClient::kResponseValue, ""}));
    EXPECT_TRUE(server_->WaitForLine("\\] day " + std::to_string(day) + " by "))
        << server_->Output();
  }

  int port_ = 0;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace devserver_test
