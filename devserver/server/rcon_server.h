#pragma once

#include "devserver/server/rcon_session.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

namespace devserver {

// The RCON listener and its connections, on an I/O thread of their own. Commands go to the
// game thread through the context's runner; nothing here calls into the plugin.
class RconServer final : private RconSessions {
 public:
  RconServer(asio::io_context& game, std::function<std::string(const std::string&)> run,
             RconPassword password, int max_clients, spdlog::logger& log);
  RconServer(const RconServer&) = delete;
  RconServer& operator=(const RconServer&) = delete;
  ~RconServer();

  // Binds and listens; the endpoint bound (with the port chosen when 0 was asked for).
  // Throws std::system_error.
  asio::ip::tcp::endpoint Listen(const std::string& address, unsigned short port);
  void Start();
  // Closes the listener and every connection, and waits for the I/O thread.
  void Stop();

 private:
  void Accept();
  void Admit(asio::ip::tcp::socket socket);
  void AcceptLater();
  void Forget(RconSession* session) override;

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  RconContext context_;
  std::size_t max_clients_;
  std::unordered_map<RconSession*, std::weak_ptr<RconSession>> sessions_;
  std::thread thread_;
};

}  // namespace devserver
