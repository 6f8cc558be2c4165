/*
 * Decides which connections get an RCON slot, which lose theirs and which addresses are turned
 * away, and logs it at a bounded rate. Admit checks the ban, asks the slots for room, closes
 * whichever connection has to give way and only then starts a session. What becomes of a session
 * comes back through PasswordChecked, Ran and Forget, which update the bans, marks, trusted
 * addresses and slots that the next Admit consults. The session map holds weak pointers, so it
 * keeps no session alive and each use has to lock them first.
 */
#include "devserver/rcon/guard.h"

#include "devserver/text/local_time_text.h"
#include "devserver/text/log_text.h"
#include "platform/wall_clock.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <random>
#include <vector>

namespace devserver::rcon {
namespace {

// Rounds to the nearest second, as the cast alone would cut off the fraction: 59.6 s gives 60 and
// 59.4 s gives 59.
long long WholeSeconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration_cast<std::chrono::seconds>(duration + std::chrono::milliseconds(500))
      .count();
}

// The local time of an instant of the steady clock, on the clock that stamps the log, which may
// be a simulated one.
std::string WallTime(std::chrono::steady_clock::time_point when,
                     std::chrono::steady_clock::time_point now) {
  // The two clocks share no origin, so only the distance from `now` is carried over to the wall
  // clock's reading.
  const std::int64_t ticks =
      platform::WallClockTicks() + std::chrono::duration_cast<platform::Ticks>(when - now).count();
  const auto local = text::LocalFields(ticks);
  return local ? fmt::format("{:%H:%M:%S}", *local) : "(not a representable time)";
}

// "5 wrong passwords", "2 wrong passwords and 3 connections that gave way before authenticating".
std::string WhatCounted(const BanTable::Ban& ban) {
  const auto wrong =
      fmt::format("{} wrong password{}", ban.wrong_passwords, ban.wrong_passwords == 1 ? "" : "s");
  const auto gave_way = fmt::format("{} connection{} that gave way before authenticating",
                                    ban.gave_way, ban.gave_way == 1 ? "" : "s");
  if (ban.gave_way == 0) return wrong;
  if (ban.wrong_passwords == 0) return gave_way;
  return wrong + " and " + gave_way;
}

std::optional<Slots::Id> SessionId(const std::string& text) {
  // Eighteen digits stay below 2^63, so a 64-bit id cannot overflow in the loop. Text with
  // anything but digits gives none, which lets Kick try it as a peer or an address.
  if (text.empty() || text.size() > 18) return std::nullopt;
  Slots::Id id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<Slots::Id>(c - '0');
  }
  return id;
}

// An IPv4 client on an IPv6 socket shows up as a mapped address. Left so, it would have a second
// key beside its plain one, and AddressKey would put all such clients in a single /64, where one
// ban would hit them all.
asio::ip::address Unmapped(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

std::optional<std::string> ParsedAddress(const std::string& text) {
  std::error_code error;
  const asio::ip::address address = asio::ip::make_address(text, error);
  if (error) return std::nullopt;
  return AddressKey(address);
}

// "ADDRESS:PORT" or "[ADDRESS]:PORT", in the form PeerText gives.
std::optional<std::string> ParsedPeer(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  // At most five characters may follow the colon, which keeps the port's sum small; values from
  // 65536 to 99999 get through here and are refused after the loop.
  if (colon == std::string::npos || colon + 1 == text.size() || text.size() - colon > 6) {
    return std::nullopt;
  }
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // a bare IPv6 address, whose last group is no port
  }
  unsigned port = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  std::error_code error;
  const asio::ip::address address = asio::ip::make_address(host, error);
  if (error || port > 65535) return std::nullopt;
  // Writing the parsed endpoint out again gives it the one spelling that sessions carry, so that
  // Kick can compare plain strings.
  return PeerText({address, static_cast<unsigned short>(port)});
}

// The line is passed as an argument and not as the format, so braces in a peer's command are
// printed as they are. The logger is held by reference and must outlive the limiters.
LogLimiter::Write Writer(spdlog::logger& log) {
  return [&log](spdlog::level::level_enum level, const std::string& line) {
    log.log(level, "{}", line);
  };
}

}  // namespace

std::string AddressKey(const asio::ip::address& address) {
  const asio::ip::address plain = Unmapped(address);
  if (plain.is_v4()) return plain.to_string();
  // An IPv6 host can usually pick any address within its /64, so the lower eight bytes are cleared
  // and the whole network shares one count, one ban and one place among the trusted.
  asio::ip::address_v6::bytes_type bytes = plain.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), static_cast<unsigned char>(0));
  return asio::ip::make_address_v6(bytes).to_string() + "/64";
}

std::string PeerText(const asio::ip::tcp::endpoint& endpoint) {
  const asio::ip::address plain = Unmapped(endpoint.address());
  if (plain.is_v4()) return fmt::format("{}:{}", plain.to_string(), endpoint.port());
  return fmt::format("[{}]:{}", plain.to_string(), endpoint.port());
}

// The context and its log are kept by reference and must outlive the guard. The filter's key is
// drawn anew at each start, so the same address sets different bits from one run to the next.
Guard::Guard(asio::io_context& io, Context& context, const Limits& limits)
    : context_(context),
      slots_({static_cast<std::size_t>(limits.max_clients),
              static_cast<std::size_t>(limits.max_per_address), limits.idle_give_way}),
      bans_(limits.bans),
      trusted_(limits.trusted_addresses),
      trusted_file_(limits.state_dir, limits.trusted_addresses, context.log),
      give_ways_(limits.give_way_bits, limits.bans.window, std::random_device{}()),
      guesses_(limits.guesses),
      unauthenticated_{LogLimiter(limits.log, Writer(context.log)), asio::steady_timer(io),
                       std::nullopt},
      commands_{LogLimiter(limits.commands_log, Writer(context.log)), asio::steady_timer(io),
                std::nullopt},
      interval_(limits.log.interval),
      give_way_count_(io) {
  // An address that logged in before the restart is no newcomer.
  for (const std::string& address : trusted_file_.Load()) trusted_.Add(address);
  if (trusted_file_.Enabled()) {
    context_.log.info("RCON: addresses that have logged in are kept in {} ({} now)",
                      trusted_file_.Path().string(), trusted_.Size());
  }
}

void Guard::Admit(asio::ip::tcp::socket socket) {
  std::error_code error;
  const asio::ip::tcp::endpoint endpoint = socket.remote_endpoint(error);
  if (error) return;  // gone already; the socket closes with it
  // The key is what bans, slots and trust go by; the peer text, with its port, names this one
  // connection in the log and for Kick.
  const std::string address = AddressKey(endpoint.address());
  const std::string peer = PeerText(endpoint);
  const auto now = Clock::now();
  // Before any slot is taken and before anything is read: no password is compared.
  if (bans_.BannedUntil(address, now)) {
    return Refuse(socket, address, peer, "the address is turned away");
  }
  // The slots ask for the standing of an address through this callback. The filter is asked as
  // well as the ban table because it still knows addresses that the table had to forget. One `now`
  // serves the whole admission, so that no ban or mark runs out halfway through it.
  const Slots::Admission admission =
      slots_.Admit(address, now, [this, now](const std::string& held) {
        // A right password outweighs the record: the administrator who mistyped once, or whose
        // slow login was pushed out, is not ranked with the sprayers.
        const bool trusted = trusted_.Contains(held);
        return Slots::Standing{
            !trusted && (bans_.OnRecord(held, now) || give_ways_.Contains(held, now)), trusted};
      });
  if (admission.verdict == Slots::Verdict::kAllAuthenticated) {
    return Refuse(socket, address, peer,
                  fmt::format("{} clients connected already, all authenticated", slots_.Size()));
  }
  if (admission.evicted) MakeRoom(admission, now);
  // Giving way may have turned the newcomer's own address away.
  if (bans_.BannedUntil(address, now)) {
    // The slot was already taken by Admit, and there is no session yet whose Forget would give it
    // back; without this it would stay occupied.
    slots_.Leave(admission.id);
    return Refuse(socket, address, peer, "the address is turned away");
  }
  auto session =
      std::make_shared<Session>(std::move(socket), context_, *this, admission.id, address, peer);
  // The entry is made before Start, so that it is there for Forget whatever Start sets off. The
  // map's pointer is weak: once this function returns, the session lives only as long as something
  // else holds it.
  sessions_.emplace(admission.id, session);
  session->Start();
}

// Sessions are closed first, so that what their closing adds to the limiters and counts is still
// written by the flushes below.
void Guard::CloseAll(const std::string& reason) {
  CloseWhere([](const Session&) { return true; }, reason);
  Flush(unauthenticated_);
  Flush(commands_);
  // The cancelled wait ends with an error and writes nothing. If it had already expired and its
  // handler is still to run, that finds the count at zero, so the line is not written twice.
  give_way_count_.cancel();
  WriteGiveWays();
}

void Guard::Report() {
  const auto now = Clock::now();
  const std::vector<BanTable::Ban> bans = bans_.Bans(now);
  context_.log.info("rcon: sessions: {} of {}; addresses turned away: {}", sessions_.size(),
                    slots_.MaxClients(), bans.size());
  for (const auto& [id, weak] : sessions_) {
    const auto session = weak.lock();
    // The entry can outlast the session until Forget erases it.
    if (!session) continue;
    context_.log.info("rcon session {}: {}, {}, {} s, {} commands", id, session->Peer(),
                      session->Authenticated() ? "authenticated" : "not authenticated",
                      WholeSeconds(now - session->Since()), session->Commands());
  }
  for (const BanTable::Ban& ban : bans) {
    context_.log.info("rcon {} turned away until {} ({} s more)", ban.address,
                      WallTime(ban.until, now), WholeSeconds(ban.until - now));
  }
}

void Guard::Kick(const std::string& target) {
  int closed = 0;
  // The forms are tried from the narrowest to the widest. Digits alone are an id; a bare IPv6
  // address is refused by ParsedPeer because of its colons and so reaches ParsedAddress, which
  // widens it to its /64. A target that is well formed but matches nothing is reported as 0
  // closed.
  if (const auto id = SessionId(target)) {
    CloseWhere([id](const Session& s) { return s.Id() == *id; }, "kicked from the console",
               &closed);
  } else if (const auto peer = ParsedPeer(target)) {
    CloseWhere([&peer](const Session& s) { return s.Peer() == *peer; }, "kicked from the console",
               &closed);
  } else if (const auto address = ParsedAddress(target)) {
    CloseWhere([&address](const Session& s) { return s.Address() == *address; },
               "kicked from the console", &closed);
  } else {
    context_.log.warn("rcon kick {}: not a session id, ADDRESS:PORT or an address",
                      text::Printable(target, 64));
    return;
  }
  context_.log.info("rcon kick {}: sessions closed: {}", text::Printable(target, 64), closed);
}

void Guard::Unban(const std::string& text) {
  const auto address = ParsedAddress(text);
  if (!address) {
    context_.log.warn("rcon unban {}: not an address", text::Printable(text, 64));
  } else if (bans_.Unban(*address, Clock::now())) {
    // Only the ban is lifted. The last strike and the filter's marks stay until they age, so an
    // address that is not trusted still ranks among the first to make room.
    context_.log.info("rcon {} is no longer turned away", *address);
  } else {
    context_.log.info("rcon {} was not turned away", *address);
  }
}

void Guard::NoteAtBoundedRate(const std::string& address, const std::string& kind,
                              spdlog::level::level_enum level, const std::string& line) {
  unauthenticated_.limiter.Note(address, kind, level, line, Clock::now());
  // The note may have brought the next count forward, so the timer is looked at after each one.
  ScheduleCounts(unauthenticated_);
}

void Guard::NoteCommand(const Session& session, const std::string& command) {
  const std::string printable = text::Printable(command);
  // The peer, port included, and the command's text make up the limiter's key, so two sessions
  // from one address are counted apart.
  commands_.limiter.Note(session.Peer(), printable, spdlog::level::info,
                         fmt::format("rcon {}: {}", session.Peer(), printable), Clock::now());
  ScheduleCounts(commands_);
}

void Guard::Forget(Session* session) {
  sessions_.erase(session->Id());
  slots_.Leave(session->Id());
}

// An empty answer lets the attempt go on; any other text is the reason against it.
std::string Guard::TurnedAway(const std::string& address) {
  const auto now = Clock::now();
  if (bans_.BannedUntil(address, now)) return "the address is turned away";
  // An administrator's address that has logged in before never waits on others' guessing.
  const std::string network = NetworkOf(address);
  if (trusted_.Contains(address) || guesses_.Allows(network, now)) return "";
  // The wait is rounded up: 0.2 ms left reads as 1 ms, never as 0 while there is still time to
  // wait.
  return fmt::format(
      "too many wrong passwords server-wide: addresses of {} that have not logged in wait {} ms",
      network, std::chrono::ceil<std::chrono::milliseconds>(guesses_.Wait(network, now)).count());
}

void Guard::PasswordChecked(const Session& session, bool right) {
  const auto now = Clock::now();
  if (right) {
    bans_.Success(session.Address());
    // The file is saved only when Add says so, which spares a write at the other logins. The
    // filter keeps its marks, since its bits are shared with other addresses and cannot be cleared
    // for one; Admit lets trust outweigh them instead.
    if (trusted_.Add(session.Address())) trusted_file_.Save(trusted_.Addresses());
    slots_.Authenticated(session.Id(), now);
    return;
  }
  give_ways_.Mark(session.Address(), now);
  // A trusted address does not use up the allowance its network shares, but its wrong passwords
  // still count as strikes below and can get it turned away.
  if (!trusted_.Contains(session.Address())) guesses_.Wrong(NetworkOf(session.Address()), now);
  if (const auto ban = bans_.Strike(session.Address(), now)) {
    // This session's id is passed on so that TurnAway leaves it open.
    TurnAway(*ban, session.Id(), now);
  }
}

void Guard::Ran(const Session& session) { slots_.Active(session.Id(), Clock::now()); }

void Guard::Refuse(asio::ip::tcp::socket& socket, const std::string& address,
                   const std::string& peer, const std::string& reason) {
  // The reason is part of the kind, so refusals of one address for different reasons are counted
  // apart.
  NoteAtBoundedRate(address, "refused: " + reason, spdlog::level::warn,
                    fmt::format("rcon {} refused: {}", peer, reason));
  std::error_code ignored;
  socket.close(ignored);
}

void Guard::MakeRoom(const Slots::Admission& admission, Clock::time_point now) {
  // Admit calls this only when a connection was evicted, so the id is there to read.
  const Slots::Id id = *admission.evicted;
  switch (admission.cause) {
    case Slots::Cause::kOwnAddress:
      // The address's own business: nothing counts against it, or a local user who fills the
      // administrator's own address would have it turned away.
      CountGiveWay();
      return CloseWhere([id](const Session& s) { return s.Id() == id; },
                        "its slot went to a newer connection of its own address");
    // This session had logged in, so it is neither counted among the connections that gave way nor
    // held against its address.
    case Slots::Cause::kIdleSession:
      return CloseWhere(
          [id](const Session& s) { return s.Id() == id; },
          fmt::format("idle for {} s with every slot authenticated; its slot went to a newcomer",
                      WholeSeconds(now - admission.idle_since)));
    case Slots::Cause::kNewcomer:
      CountGiveWay();
      return GiveWay(id, now);
  }
}

// A connection that gives its slot away before authenticating counts against its address as a
// wrong password does. Otherwise peers that reconnect as soon as they are closed, from a few
// addresses, push each newcomer out in turn, and a login whose password is a few milliseconds
// on its way never gets in.
void Guard::GiveWay(Slots::Id id, Clock::time_point now) {
  // The address is copied before the close, after which the session may have left the map and been
  // destroyed.
  std::string address;
  if (const auto found = sessions_.find(id); found != sessions_.end()) {
    if (const auto session = found->second.lock()) address = session->Address();
  }
  CloseWhere([id](const Session& s) { return s.Id() == id; },
             "its slot went to a newer connection");
  // The session was gone already, so there is no address to hold the strike against.
  if (address.empty()) return;
  give_ways_.Mark(address, now);
  if (const auto ban = bans_.Strike(address, now, BanTable::StrikeKind::kGaveWay)) {
    TurnAway(*ban, id, now);
  }
}

// The connection that gave the last wrong password ends after its answer; the others from the
// address that have not authenticated end now.
void Guard::TurnAway(const BanTable::Ban& ban, Slots::Id last, Clock::time_point now) {
  // A repeat, twice as long, is news: the length is part of the kind of line.
  const std::string kind = fmt::format("turned away for {} s", WholeSeconds(ban.until - now));
  NoteAtBoundedRate(ban.address, kind, spdlog::level::warn,
                    fmt::format("rcon {} {}, until {}, after {}", ban.address, kind,
                                WallTime(ban.until, now), WhatCounted(ban)));
  // Sessions that have authenticated stay open: the ban keeps out new connections and further
  // guesses, not a client already logged in.
  CloseWhere(
      [&ban, last](const Session& s) {
        return s.Address() == ban.address && !s.Authenticated() && s.Id() != last;
      },
      "the address is turned away");
}

void Guard::CloseWhere(const std::function<bool(const Session&)>& which, const std::string& reason,
                       int* closed) {
  // Chosen first and closed afterwards, because a close may lead to Forget, which erases from the
  // map and would break a loop over it. The shared pointers also keep each session alive until its
  // Close returns.
  std::vector<std::shared_ptr<Session>> chosen;
  for (const auto& [id, weak] : sessions_) {
    auto session = weak.lock();
    if (session && which(*session)) chosen.push_back(std::move(session));
  }
  for (const auto& session : chosen) session->Close(reason);
  if (closed != nullptr) *closed = static_cast<int>(chosen.size());
}

void Guard::CountGiveWay() {
  // Only the first of a series starts the timer and the rest just add to the count, so three
  // within one interval make a single line, an interval after the first.
  if (gave_way_++ > 0) return;
  give_way_count_.expires_after(interval_);
  give_way_count_.async_wait([this](std::error_code error) {
    if (!error) WriteGiveWays();
  });
}

void Guard::WriteGiveWays() {
  if (gave_way_ == 0) return;
  context_.log.warn("rcon: {} connections not yet authenticated gave way to newcomers within {} s",
                    gave_way_, WholeSeconds(interval_));
  // Back to zero, so that the next connection to give way starts a new interval.
  gave_way_ = 0;
}

void Guard::ScheduleCounts(Limited& limited) {
  const auto next = limited.limiter.NextCount();
  // Nothing to do when no count is due, or when the timer already set goes off no later than the
  // next one.
  if (!next || (limited.counts_at && *limited.counts_at <= *next)) return;
  limited.counts_at = next;
  // Moving the expiry cancels the earlier wait. Its handler gets an error and returns before it
  // touches `counts_at`, which by then belongs to the new wait.
  limited.counts.expires_at(*next);
  limited.counts.async_wait([this, &limited](std::error_code error) {
    if (error) return;
    // Cleared before the timer is set again: the time just reached would otherwise pass for an
    // earlier wait still pending, and ScheduleCounts would set none.
    limited.counts_at.reset();
    limited.limiter.Expire(Clock::now());
    ScheduleCounts(limited);
  });
}

void Guard::Flush(Limited& limited) {
  // The cancelled wait sets no new one, so the limiter's remaining counts have to be written here.
  limited.counts.cancel();
  limited.limiter.Flush(Clock::now());
}

}  // namespace devserver::rcon
