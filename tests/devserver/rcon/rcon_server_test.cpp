// The server's RCON listener in the process, over loopback, on either system: on Windows its
// sockets are Winsock's under asio, and these are its guards there. A client on the wire
// format alone: a login, a command run on the game thread and answered, wrong passwords and
// the lock-out that follows, the cap on connections and the login deadline.
#include "devserver/rcon/packet.h"
#include "devserver/rcon/password.h"
#include "devserver/rcon/server.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <asio/connect.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/write.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace devserver_test {
namespace {

namespace rcon = devserver::rcon;
using namespace std::chrono_literals;

constexpr const char* kPassword = "correct horse";

// A connection from `source` (another loopback address stands for another peer).
class WireClient {
 public:
  WireClient(const asio::ip::tcp::endpoint& server, const char* source = "127.0.0.1") {
    socket_.open(asio::ip::tcp::v4());
    socket_.bind({asio::ip::make_address(source), 0});
    socket_.connect(server);
  }

  void Send(const rcon::Packet& packet) {
    std::error_code ignored;  // a server that closed is seen at the next read
    asio::write(socket_, asio::buffer(rcon::Encode(packet)), ignored);
  }

  // The next packet; none when the server closed the connection, or sent nothing in `limit`.
  std::optional<rcon::Packet> Next(std::chrono::milliseconds limit = 20s) {
    for (;;) {
      const rcon::Decoded decoded = rcon::Decode(received_);
      if (decoded.status == rcon::Decoded::Status::kPacket) {
        received_.erase(0, decoded.consumed);
        return decoded.packet;
      }
      if (decoded.status == rcon::Decoded::Status::kMalformed || !ReadSome(limit)) {
        return std::nullopt;
      }
    }
  }

  // Whether the server closes the connection within `limit`, whatever it sends before.
  bool ClosedByServer(std::chrono::milliseconds limit = 20s) {
    while (ReadSome(limit)) {
    }
    return closed_;
  }

 private:
  bool ReadSome(std::chrono::milliseconds limit) {
    if (closed_) return false;
    char chunk[4096];
    std::optional<std::error_code> outcome;
    std::size_t got = 0;
    socket_.async_read_some(asio::buffer(chunk), [&](std::error_code error, std::size_t n) {
      outcome = error;
      got = n;
    });
    io_.restart();
    io_.run_for(limit);
    if (!outcome) {
      socket_.cancel();
      io_.restart();
      io_.run();
      return false;
    }
    if (*outcome) {
      closed_ = true;
      return false;
    }
    received_.append(chunk, got);
    return true;
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::string received_;
  bool closed_ = false;
};

class RconServerInProcess : public ::testing::Test {
 protected:
  void Serve(const rcon::Limits& limits = {}) {
    server_.emplace(
        game_,
        [this](const std::string& body) {
          const std::lock_guard lock(mutex_);
          ran_.push_back(body);
          return "ran " + body;
        },
        rcon::Password(kPassword), limits, log_);
    endpoint_ = server_->Listen("127.0.0.1", 0);
    server_->Start();
  }
  void TearDown() override {
    if (server_) server_->Stop();
    work_.reset();
    game_thread_.join();
  }

  std::vector<std::string> Ran() {
    const std::lock_guard lock(mutex_);
    return ran_;
  }

  // The verdict on `password` from a fresh connection from `source`.
  std::optional<rcon::Packet> Login(WireClient& client, const std::string& password, int id = 7) {
    client.Send({id, rcon::kAuth, password});
    return client.Next();
  }

  asio::io_context game_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{
      asio::make_work_guard(game_)};
  std::thread game_thread_{[this] { game_.run(); }};
  spdlog::logger log_{"rcon", std::make_shared<spdlog::sinks::null_sink_mt>()};
  std::optional<rcon::Server> server_;
  asio::ip::tcp::endpoint endpoint_;
  std::mutex mutex_;
  std::vector<std::string> ran_;
};

TEST_F(RconServerInProcess, ALoginIsAnsweredAloneAndACommandRunsOnTheGameThread) {
  Serve();
  WireClient early(endpoint_);
  early.Send({3, rcon::kExecCommand, "day.set 9"});  // before a login: closed, nothing run
  EXPECT_TRUE(early.ClosedByServer());
  WireClient client(endpoint_);
  EXPECT_EQ(Login(client, kPassword, 11), rcon::AuthAnswer(11, true));
  client.Send({12, rcon::kExecCommand, "day.set 42"});
  EXPECT_EQ(client.Next(), (rcon::Packet{12, rcon::kResponseValue, "ran day.set 42"}));
  EXPECT_EQ(Ran(), std::vector<std::string>{"day.set 42"});
}

TEST_F(RconServerInProcess, WrongPasswordsAreAnsweredThenTheAddressIsTurnedAwayAndOthersServed) {
  Serve();
  WireClient guesser(endpoint_, "127.0.0.2");
  for (int strike = 1; strike < 5; ++strike) {
    SCOPED_TRACE(strike);
    EXPECT_EQ(Login(guesser, "wrong"), rcon::AuthAnswer(7, false));
  }
  // The fifth turns the address away: the connection goes, and so does a fresh one, unanswered
  // even with the right password.
  guesser.Send({7, rcon::kAuth, "wrong"});
  EXPECT_TRUE(guesser.ClosedByServer());
  WireClient again(endpoint_, "127.0.0.2");
  again.Send({8, rcon::kAuth, kPassword});
  EXPECT_EQ(again.Next(), std::nullopt);
  EXPECT_TRUE(again.ClosedByServer());
  WireClient other(endpoint_, "127.0.0.3");
  EXPECT_EQ(Login(other, kPassword), rcon::AuthAnswer(7, true));
}

TEST_F(RconServerInProcess, AConnectionOverTheCapIsClosedAndTheOthersServed) {
  rcon::Limits limits;
  limits.max_clients = 2;
  Serve(limits);
  WireClient first(endpoint_, "127.0.0.2");
  WireClient second(endpoint_, "127.0.0.3");
  ASSERT_EQ(Login(first, kPassword), rcon::AuthAnswer(7, true));
  ASSERT_EQ(Login(second, kPassword), rcon::AuthAnswer(7, true));
  WireClient third(endpoint_, "127.0.0.4");
  EXPECT_TRUE(third.ClosedByServer());
  first.Send({1, rcon::kExecCommand, "status"});
  EXPECT_EQ(first.Next(), (rcon::Packet{1, rcon::kResponseValue, "ran status"}));
}

TEST_F(RconServerInProcess, AConnectionThatDoesNotLogInInTimeIsClosed) {
  rcon::Limits limits;
  limits.auth_timeout = 200ms;
  Serve(limits);
  WireClient silent(endpoint_);
  EXPECT_TRUE(silent.ClosedByServer());
  EXPECT_TRUE(Ran().empty());
}

}  // namespace
}  // namespace devserver_test
