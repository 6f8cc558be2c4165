#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace devserver_test {

using namespace std::chrono_literals;

// The loopback address 127.0.0.`2 + n` (carried on into the higher octets past 253, up to
// 127.255.255.255): peers that are not the administrator, who uses 127.0.0.1.
std::string HostileAddress(int n);

// Connections that hold RCON slots without ever authenticating, as an attacker would: idle
// ones that send nothing, and slow ones that send one byte of an endless packet a second.
// Connection i comes from HostileAddress(i % addresses). One that the server closes is opened
// again at once. A thread of their own keeps them; every wait is bounded.
class SlotHolders {
 public:
  SlotHolders(int port, int idle, int slow, int addresses);
  // `idle` connections from `source` alone: a local user on the administrator's own address
  // (127.0.0.1, or ::1).
  SlotHolders(int port, int idle, const std::string& source);
  // `idle` connections, each opened again from the next of `addresses` addresses in turn: a
  // spray from more addresses than the server can remember.
  static std::unique_ptr<SlotHolders> Spray(int port, int idle, int addresses);
  SlotHolders(const SlotHolders&) = delete;
  SlotHolders& operator=(const SlotHolders&) = delete;
  ~SlotHolders();

  // How often the server has closed one of them so far.
  int Closed() const { return closed_; }

 private:
  struct Held {
    std::string source;
    bool slow = false;
    int socket = -1;
    std::size_t sent = 0;  // bytes of the endless packet, for a slow one
  };

  SlotHolders(int port, std::vector<Held> held, std::vector<std::string> rotation);

  void Run();
  void Reopen(Held& held);
  void DropClosed();

  int port_;
  std::vector<Held> held_;
  std::vector<std::string> rotation_;  // the spray's addresses, when it is one
  std::size_t next_ = 0;
  std::atomic<int> closed_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

enum class AuthOutcome { kAccepted, kWrongPassword, kClosedUnanswered };
std::ostream& operator<<(std::ostream& out, AuthOutcome outcome);

// One connection from `source` that sends an auth packet with `password` and reads up to the
// verdict (an auth response) or the end of the connection.
AuthOutcome TryPassword(int port, const std::string& source, std::string_view password,
                        std::chrono::milliseconds timeout = 3s);

// An administrator's login from `source` whose `password` leaves `delay` after the connection
// is made, as from far away, then `day.set day` on the same connection.
struct AdminLogin {
  AuthOutcome outcome = AuthOutcome::kClosedUnanswered;
  bool answered = false;  // the day.set's empty answer came
  // From sending the password to its verdict, or to the end of the wait.
  std::chrono::steady_clock::duration verdict{};
};
AdminLogin LogInAndSetDay(int port, const std::string& source, std::string_view password,
                          std::chrono::milliseconds delay, int day,
                          std::chrono::milliseconds timeout = 3s);

// Guessing from a new loopback address for each connection, `per_connection` wrong passwords
// on each, from `threads` threads for `duration`: the wrong-password verdicts received.
long long GuessFromRotatingAddresses(int port, std::chrono::milliseconds duration, int threads = 4,
                                     int per_connection = 4);

// A spray from one network: each connection from the next address of `prefix` ("127.0.1.",
// its 254 host addresses in turn) with one wrong password, from `threads` threads for
// `duration`.
struct Spray {
  long long connections = 0;
  long long wrong = 0;  // wrong-password verdicts received
};
Spray GuessFromOneNetwork(int port, const std::string& prefix, std::chrono::milliseconds duration,
                          int threads = 4);

}  // namespace devserver_test
