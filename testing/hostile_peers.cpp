#include "testing/hostile_peers.h"

#include "testing/rcon_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace devserver_test {
namespace {

// The first bytes of a packet that announces the largest size: at a byte a second it would
// take over an hour to arrive.
constexpr std::string_view kEndlessPacket("\x00\x10\x00\x00", 4);

}  // namespace

std::string HostileAddress(int n) {
  const int value = 2 + n;
  return "127." + std::to_string((value >> 16) & 0xFF) + "." + std::to_string((value >> 8) & 0xFF) +
         "." + std::to_string(value & 0xFF);
}

SlotHolders::SlotHolders(int port, int idle, int slow, int addresses)
    : SlotHolders(port, std::vector<Held>{}, std::vector<std::string>{}) {
  for (int i = 0; i < idle + slow; ++i) {
    held_.push_back({HostileAddress(i % addresses), i >= idle});
  }
  // Opened before the thread starts, so that held_ is never used by two threads at once and each
  // connection has been tried when the constructor returns.
  for (Held& held : held_) Reopen(held);
  thread_ = std::thread([this] { Run(); });
}

SlotHolders::SlotHolders(int port, int idle, const std::string& source)
    : SlotHolders(port, std::vector<Held>(static_cast<std::size_t>(idle), Held{source}), {}) {
  for (Held& held : held_) Reopen(held);
  thread_ = std::thread([this] { Run(); });
}

std::unique_ptr<SlotHolders> SlotHolders::Spray(int port, int idle, int addresses) {
  std::vector<std::string> rotation;
  for (int n = 0; n < addresses; ++n) rotation.push_back(HostileAddress(n));
  // The constructor is private, so std::make_unique could not call it. The sources stay empty
  // here, since Reopen takes them from the rotation.
  std::unique_ptr<SlotHolders> spray(new SlotHolders(
      port, std::vector<Held>(static_cast<std::size_t>(idle)), std::move(rotation)));
  for (Held& held : spray->held_) spray->Reopen(held);
  // The thread keeps the plain pointer: the object stays where it is on the heap when the
  // unique_ptr moves to the caller.
  spray->thread_ = std::thread([holders = spray.get()] { holders->Run(); });
  return spray;
}

// Opens nothing and starts no thread. Whoever builds through it must start thread_, because the
// destructor joins it unconditionally.
SlotHolders::SlotHolders(int port, std::vector<Held> held, std::vector<std::string> rotation)
    : port_(port), held_(std::move(held)), rotation_(std::move(rotation)) {}

SlotHolders::~SlotHolders() {
  stopping_ = true;
  // Joined before the sockets are closed, or Run could still send on a closed descriptor or open a
  // new one.
  thread_.join();
  for (Held& held : held_) {
    if (held.socket >= 0) close(held.socket);
  }
}

void SlotHolders::Run() {
  auto next_byte = std::chrono::steady_clock::now() + 1s;
  while (!stopping_) {
    // The poll in here also paces the loop, so it does not spin between bytes.
    DropClosed();
    for (Held& held : held_) {
      // A connection that could not be made stays at -1 and is tried again on the next pass.
      if (held.socket < 0) Reopen(held);
    }
    if (std::chrono::steady_clock::now() < next_byte) continue;
    // Stepped from the last due time, not from now, so a late pass does not lower the average
    // rate.
    next_byte += 1s;
    for (Held& held : held_) {
      if (!held.slow || held.socket < 0) continue;
      // The four bytes of the size go first, then filler for the body.
      const char byte = held.sent < kEndlessPacket.size() ? kEndlessPacket[held.sent] : 'x';
      if (send(held.socket, &byte, 1, MSG_NOSIGNAL) == 1) ++held.sent;
    }
  }
}

void SlotHolders::Reopen(Held& held) {
  // The counter is shared by all connections, so a closed one returns from the next address in
  // turn, not from its own. The old socket must already be closed, as it is overwritten below.
  if (!rotation_.empty()) held.source = rotation_[next_++ % rotation_.size()];
  held.socket = ConnectFrom(port_, held.source);
  held.sent = 0;
}

// Waits up to 50 ms for the server to close any of them.
void SlotHolders::DropClosed() {
  std::vector<pollfd> fds;
  // Entry i stands for held_[i]. poll ignores a negative descriptor and leaves its revents at 0.
  for (const Held& held : held_) fds.push_back({held.socket, POLLIN, 0});
  if (poll(fds.data(), fds.size(), 50) <= 0) return;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    char chunk[256];
    // Data means the connection is still open, and what does not fit in the chunk shows up at the
    // next poll. An end of stream or an error falls through to the close.
    if (recv(held_[i].socket, chunk, sizeof chunk, MSG_DONTWAIT) > 0) continue;
    close(held_[i].socket);
    held_[i].socket = -1;
    ++closed_;
  }
}

std::ostream& operator<<(std::ostream& out, AuthOutcome outcome) {
  switch (outcome) {
    case AuthOutcome::kAccepted:
      return out << "accepted";
    case AuthOutcome::kWrongPassword:
      return out << "wrong password";
    case AuthOutcome::kClosedUnanswered:
      return out << "closed unanswered";
  }
  return out << "?";
}

namespace {

// Relies on the auth packet having been sent with id 1: an auth response with any other id counts
// as a refusal. Running out of time gives kClosedUnanswered too, just as a closed connection does.
AuthOutcome Verdict(RconClient& client, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const std::optional<RconReply> reply = client.Receive(std::max(left, 0ms));
    if (!reply) return AuthOutcome::kClosedUnanswered;
    if (reply->type != RconClient::kAuthResponse) continue;
    return reply->id == 1 ? AuthOutcome::kAccepted : AuthOutcome::kWrongPassword;
  }
}

}  // namespace

AuthOutcome TryPassword(int port, const std::string& source, std::string_view password,
                        std::chrono::milliseconds timeout) {
  // Taken before connecting, so the time to connect counts against the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  RconClient client(port, source.c_str());
  client.Send(1, RconClient::kAuth, password);
  return Verdict(client, deadline);
}

AdminLogin LogInAndSetDay(int port, const std::string& source, std::string_view password,
                          std::chrono::milliseconds delay, int day,
                          std::chrono::milliseconds timeout) {
  RconClient client(port, source.c_str());
  std::this_thread::sleep_for(delay);
  // Taken after the delay, so that `verdict` measures the wait for the server alone.
  const auto sent = std::chrono::steady_clock::now();
  client.Send(1, RconClient::kAuth, password);
  AdminLogin login;
  login.outcome = Verdict(client, sent + timeout);
  login.verdict = std::chrono::steady_clock::now() - sent;
  if (login.outcome != AuthOutcome::kAccepted) return login;
  // The day doubles as the packet id, so day 42 must be answered by id 42 with an empty body. Only
  // the next packet is looked at.
  client.Send(day, RconClient::kExecCommand, "day.set " + std::to_string(day));
  login.answered = client.Receive(timeout) == RconReply{day, RconClient::kResponseValue, ""};
  return login;
}

long long GuessFromRotatingAddresses(int port, std::chrono::milliseconds duration, int threads,
                                     int per_connection) {
  const auto end = std::chrono::steady_clock::now() + duration;
  std::atomic<long long> wrong = 0;
  std::atomic<int> next_address = 0;
  std::vector<std::thread> guessers;
  for (int t = 0; t < threads; ++t) {
    guessers.emplace_back([&] {
      while (std::chrono::steady_clock::now() < end) {
        // The counter is shared by the threads, so no two connections use the same address until
        // 250000 have been made.
        RconClient client(port, HostileAddress(next_address++ % 250000).c_str());
        for (int guess = 0; guess < per_connection; ++guess) {
          client.Send(1, RconClient::kAuth, "guess " + std::to_string(guess));
          // Waits a second at most and not beyond `end`. Anything but a refusal abandons the
          // connection, uncounted, for one from the next address.
          if (Verdict(client, std::min(end, std::chrono::steady_clock::now() + 1s)) !=
              AuthOutcome::kWrongPassword) {
            break;
          }
          ++wrong;
        }
      }
    });
  }
  // The threads hold references to the locals above, so they must finish before this returns.
  for (std::thread& guesser : guessers) guesser.join();
  return wrong;
}

Spray GuessFromOneNetwork(int port, const std::string& prefix, std::chrono::milliseconds duration,
                          int threads) {
  const auto end = std::chrono::steady_clock::now() + duration;
  std::atomic<long long> connections = 0;
  std::atomic<long long> wrong = 0;
  std::vector<std::thread> guessers;
  for (int t = 0; t < threads; ++t) {
    guessers.emplace_back([&] {
      while (std::chrono::steady_clock::now() < end) {
        const long long n = connections++;
        RconClient client(port, (prefix + std::to_string(1 + n % 254)).c_str());
        client.Send(1, RconClient::kAuth, "guess " + std::to_string(n));
        wrong += Verdict(client, std::min(end, std::chrono::steady_clock::now() + 1s)) ==
                 AuthOutcome::kWrongPassword;
      }
    });
  }
  for (std::thread& guesser : guessers) guesser.join();
  return {connections, wrong};
}

}  // namespace devserver_test
