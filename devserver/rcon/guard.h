#pragma once

#include "devserver/rcon/ban_table.h"
#include "devserver/rcon/give_way_filter.h"
#include "devserver/rcon/guess_budget.h"
#include "devserver/rcon/limits.h"
#include "devserver/rcon/log_limiter.h"
#include "devserver/rcon/session.h"
#include "devserver/rcon/slots.h"
#include "devserver/rcon/trusted_addresses.h"
#include "devserver/rcon/trusted_file.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace devserver::rcon {

// Who may hold an RCON connection, on the I/O thread: the slots, the addresses turned away
// for guessing, and the log lines that any peer can cause, at a bounded rate.
class Guard final : public Sessions {
 public:
  Guard(asio::io_context& io, Context& context, const Limits& limits);

  // A new connection: served, or closed at once.
  void Admit(asio::ip::tcp::socket socket);
  void CloseAll(const std::string& reason);

  void Report();
  // `target`: a session id, ADDRESS:PORT as the report shows it, or an address.
  void Kick(const std::string& target);
  void Unban(const std::string& address);

  void NoteAtBoundedRate(const std::string& address, const std::string& kind,
                         spdlog::level::level_enum level, const std::string& line) override;
  void NoteCommand(const Session& session, const std::string& command) override;

 private:
  using Clock = std::chrono::steady_clock;

  void Forget(Session* session) override;
  std::string TurnedAway(const std::string& address) override;
  void PasswordChecked(const Session& session, bool right) override;
  void Ran(const Session& session) override;

  void Refuse(asio::ip::tcp::socket& socket, const std::string& address, const std::string& peer,
              const std::string& reason);
  void MakeRoom(const Slots::Admission& admission, Clock::time_point now);
  void GiveWay(Slots::Id id, Clock::time_point now);
  void TurnAway(const BanTable::Ban& ban, Slots::Id last, Clock::time_point now);
  void CloseWhere(const std::function<bool(const Session&)>& which, const std::string& reason,
                  int* closed = nullptr);
  // A limiter and the timer that writes its counts when they are due.
  struct Limited {
    LogLimiter limiter;
    asio::steady_timer counts;
    std::optional<Clock::time_point> counts_at;
  };
  void ScheduleCounts(Limited& limited);
  void Flush(Limited& limited);
  void CountGiveWay();
  void WriteGiveWays();

  Context& context_;
  Slots slots_;
  BanTable bans_;
  TrustedAddresses trusted_;
  TrustedFile trusted_file_;
  GiveWayFilter give_ways_;
  GuessBudget guesses_;
  Limited unauthenticated_;
  Limited commands_;
  // Give-ways of connections not yet authenticated within the current interval: one line for
  // all of them, whatever the per-address lines that the limiter had no room for.
  Clock::duration interval_;
  asio::steady_timer give_way_count_;
  long long gave_way_ = 0;
  std::map<Slots::Id, std::weak_ptr<Session>> sessions_;
};

// The address as the guard keys it: IPv4 mapped into IPv6 as IPv4, and IPv6 by its /64, the
// least that one host is given ("2001:db8:1:2::/64").
std::string AddressKey(const asio::ip::address& address);
// A peer as the log and the console show it: "127.0.0.1:52000", "[::1]:52000".
std::string PeerText(const asio::ip::tcp::endpoint& endpoint);

}  // namespace devserver::rcon
