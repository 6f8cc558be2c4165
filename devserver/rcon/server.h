#pragma once

#include "devserver/rcon/control.h"
#include "devserver/rcon/guard.h"
#include "devserver/rcon/session.h"
#include "standin/host.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace devserver::rcon {

// The RCON listener and its connections, on an I/O thread of their own. Commands go to the
// game thread through the context's runner; nothing here calls into the plugin.
class Server final : public Control {
 public:
  Server(asio::io_context& game, std::function<std::string(const std::string&)> run,
         Password password, const Limits& limits, spdlog::logger& log);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();

  // Binds and listens; the endpoint bound (with the port chosen when 0 was asked for).
  // Throws std::system_error.
  asio::ip::tcp::endpoint Listen(const std::string& address, unsigned short port);
  void Start();
  // Closes the listener and every connection, and waits for the I/O thread.
  void Stop();

  void Report() override;
  void Kick(std::string target) override;
  void Unban(std::string address) override;

 private:
  void Accept();
  void AcceptLater();

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  ReadinessWatch readiness_;
  Context context_;
  Guard guard_;
  std::thread thread_;
};

// An authenticated RCON body, on the game thread, through the host's RCON dispatch: what the
// server's runner does. The answer is the response packet's body: empty when a command took
// it (the plugin answers nothing), a short text otherwise.
std::string RunRconBody(standin::Host& host, std::string_view body);

}  // namespace devserver::rcon
