#pragma once

#include "devserver/server/rcon_packet.h"
#include "devserver/server/rcon_password.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <spdlog/logger.h>

namespace devserver {

class RconSession;

// Keeps track of the RCON connections alive, on the I/O thread.
class RconSessions {
 public:
  virtual void Forget(RconSession* session) = 0;

 protected:
  ~RconSessions() = default;
};

// What every RCON connection shares; it outlives them all.
struct RconContext {
  asio::io_context& game;
  // Runs an authenticated command body on the game thread and gives the response body.
  std::function<std::string(const std::string& body)> run;
  RconPassword password;
  spdlog::logger& log;
  RconSessions* sessions = nullptr;
};

// One RCON connection, on the I/O thread. Packets are taken in order; while a command runs
// on the game thread nothing more is read, so a client cannot queue up work without bound.
class RconSession : public std::enable_shared_from_this<RconSession> {
 public:
  RconSession(asio::ip::tcp::socket socket, RconContext& context, std::string peer);

  void Start();
  // Closes the connection at once; the reason goes to the log.
  void Close(const std::string& reason);

 private:
  void Process();
  void Handle(const rcon::Packet& packet);
  void Authenticate(const rcon::Packet& packet);
  void RunCommand(const rcon::Packet& packet);
  void CommandDone(std::int32_t id, std::string response);
  void Read();
  void Reply(rcon::Packet packet);
  void Write();
  void CloseAfterWriting(std::string reason);
  bool Processing() const;

  asio::ip::tcp::socket socket_;
  RconContext& context_;
  std::string peer_;
  std::string inbound_;
  std::array<char, 4096> chunk_{};
  std::deque<std::string> outbound_;
  bool reading_ = false;
  bool writing_ = false;
  bool authenticated_ = false;
  bool command_running_ = false;
  bool closed_ = false;
  std::string close_after_writing_;  // the reason, once the connection is to end
};

}  // namespace devserver
