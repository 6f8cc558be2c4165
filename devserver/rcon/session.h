#pragma once

#include "devserver/rcon/packet.h"
#include "devserver/rcon/password.h"
#include "devserver/rcon/readiness_watch.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace devserver::rcon {

class Session;

// Keeps track of the RCON connections alive, on the I/O thread.
class Sessions {
 public:
  virtual void Forget(Session* session) = 0;
  // Why a password from `address` is not compared now, not even the right one; empty when it
  // is.
  virtual std::string TurnedAway(const std::string& address) = 0;
  virtual void PasswordChecked(const Session& session, bool right) = 0;
  // An authenticated session ran a command: it is not idle.
  virtual void Ran(const Session& session) = 0;
  // A line about a connection that has not authenticated: anyone who reaches the port can
  // cause it, so it goes to the log at a bounded rate. `kind` is the line less the peer.
  virtual void NoteAtBoundedRate(const std::string& address, const std::string& kind,
                                 spdlog::level::level_enum level, const std::string& line) = 0;
  // The line of a command an authenticated session runs, at a bounded rate of its own: a
  // client that floods commands must not flood the log, nor push the lines of others out.
  virtual void NoteCommand(const Session& session, const std::string& command) = 0;

 protected:
  ~Sessions() = default;
};

// What every RCON connection shares; it outlives them all.
struct Context {
  asio::io_context& game;
  // Runs an authenticated command body on the game thread and gives the response body.
  std::function<std::string(const std::string& body)> run;
  Password password;
  spdlog::logger& log;
  // A connection that has not authenticated by then is closed.
  std::chrono::steady_clock::duration auth_timeout;
  ReadinessWatch& readiness;
};

// One RCON connection, on the I/O thread. Packets are taken in order; the commands among the
// whole packets of a read go to the game thread together and their answers come back in one
// write. While commands run on the game thread nothing more is read, so a client cannot queue
// up work without bound.
// After a wrong password the connection stays open for another try, with the time to
// authenticate started afresh, until its address is turned away: a person's shell that asks
// again for the password sends it on the same connection.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // `address` is the peer's address alone, `peer` with its port. `sessions` is told of the
  // connection's verdicts and of its end; it outlives the session.
  Session(asio::ip::tcp::socket socket, Context& context, Sessions& sessions, std::uint64_t id,
          std::string address, std::string peer);

  void Start();
  // Closes the connection at once; the reason goes to the log.
  void Close(const std::string& reason);

  std::uint64_t Id() const { return id_; }
  const std::string& Address() const { return address_; }
  const std::string& Peer() const { return peer_; }
  bool Authenticated() const { return authenticated_; }
  std::chrono::steady_clock::time_point Since() const { return since_; }
  long long Commands() const { return commands_; }

 private:
  void Process();
  void Handle(const rcon::Packet& packet);
  void Authenticate(const rcon::Packet& packet);
  // A command, or the empty packet that asks for the end of the answers before it.
  struct Request {
    std::int32_t id;
    bool run;  // on the game thread; else answered empty
    std::string body;
  };
  struct Answer {
    std::int32_t id;
    std::string body;
  };
  bool Batchable(const rcon::Packet& packet) const;
  void Take(rcon::Packet& packet);
  void RunBatch();
  // While the batch is out, the I/O thread leaves it and its answers alone.
  void RunOnGameThread();
  void AnsweredOnIoThread();
  void Read();
  void Readable(bool ended);
  void WaitReadable();
  void ReadNow();
  void Reply(const rcon::Packet& packet);
  void Queue(const rcon::Packet& packet);
  void Write();
  void WriteLater();
  void CloseAfterWriting(std::string reason);
  bool Processing() const;
  void StartDeadline();
  void PasswordChecked();
  void Note(spdlog::level::level_enum level, const std::string& what);

  asio::ip::tcp::socket socket_;
  Context& context_;
  Sessions& sessions_;
  std::uint64_t id_;
  std::string address_;
  std::string peer_;
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
  asio::steady_timer deadline_;
  long long commands_ = 0;
  std::string inbound_;
  std::array<char, 4096> chunk_{};
  // The batch being taken, then out on the game thread with its answers; kept for the next.
  std::vector<Request> batch_;
  std::vector<Answer> answers_;
  std::string outbound_;            // answers not yet handed to the socket
  std::string sending_;             // answers being written
  std::size_t queued_replies_ = 0;  // in both
  // The socket is read when the watch has told of data since the read that emptied it, so
  // that a read finds data rather than failing with EAGAIN.
  bool readable_ = true;
  bool wants_data_ = false;
  // The peer has ended its stream, or the socket failed: reads go on until they show it.
  bool peer_ended_ = false;
  bool writing_ = false;
  bool authenticated_ = false;
  bool command_running_ = false;
  bool closed_ = false;
  std::string close_after_writing_;  // the reason, once the connection is to end
};

}  // namespace devserver::rcon
