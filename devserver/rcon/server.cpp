/*
 * Runs the RCON listener on a thread of its own: each accepted socket goes to the guard, and the
 * accept loop then arms itself again. Report, Kick, Unban and Stop only post work to io_, so what
 * they ask of the guard happens on the I/O thread. Listen comes before Start, and Stop must be
 * called from another thread because it joins this one.
 */
#include "devserver/rcon/server.h"
#include "devserver/thread/thread_start.h"

#include "devserver/text/log_text.h"
#include "standin/text.h"

#include <asio/post.hpp>

#include <chrono>
#include <exception>

namespace devserver::rcon {

Server::Server(asio::io_context& game, std::function<std::string(const std::string&)> run,
               Password password, const Limits& limits, spdlog::logger& log)
    : acceptor_(io_),
      retry_(io_),
      readiness_(io_),
      context_{game, std::move(run), std::move(password), log, limits.auth_timeout, readiness_},
      guard_(io_, context_, limits) {}

Server::~Server() { Stop(); }

asio::ip::tcp::endpoint Server::Listen(const std::string& address, unsigned short port) {
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  return acceptor_.local_endpoint();
}

// The first accept is queued before the thread starts, since io_.run() returns as soon as it has
// no work.
void Server::Start() {
  Accept();
  thread_ = thread::StartThread("the RCON thread", [this] { io_.run(); });
}

void Server::Stop() {
  // Not started or already joined: the destructor's call after an explicit Stop ends here.
  if (!thread_.joinable()) return;
  asio::post(io_, [this] {
    std::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
    guard_.CloseAll("the server is stopping");
    readiness_.Stop();
  });
  // The join returns once io_.run() has run out of work, so the handler above has to end the
  // accept, the retry timer, the connections and the watch.
  thread_.join();
}

void Server::Report() {
  asio::post(io_, [this] { guard_.Report(); });
}

void Server::Kick(std::string target) {
  asio::post(io_, [this, target = std::move(target)] { guard_.Kick(target); });
}

void Server::Unban(std::string address) {
  asio::post(io_, [this, address = std::move(address)] { guard_.Unban(address); });
}

void Server::Accept() {
  acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
    // A connection accepted just before the stop goes with the listener: nothing may start
    // after the sessions have been closed.
    if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (error) {
      const std::string what = "accept failed: " + error.message();
      guard_.NoteAtBoundedRate("", what, spdlog::level::err, "rcon " + what);
      return AcceptLater();
    }
    guard_.Admit(std::move(socket));
    Accept();
  });
}

// Out of file descriptors, say: try again a little later rather than spin.
void Server::AcceptLater() {
  retry_.expires_after(std::chrono::milliseconds(100));
  retry_.async_wait([this](std::error_code error) {
    // The timer may have expired just before Stop cancelled it; its handler then sees no error,
    // and only the closed acceptor tells.
    if (!error && acceptor_.is_open()) Accept();
  });
}

std::string RunRconBody(standin::Host& host, std::string_view body) {
  const std::u16string text = standin::FromUtf8(body);
  try {
    if (host.RunRcon(text)) return "";
  } catch (const std::exception& error) {
    // The exception ends here: its text goes to the log, and the client gets a fixed answer.
    host.Log().error("rcon command \"{}\" raised: {}", text::Printable(body), error.what());
    return "command failed";
  }
  return "unknown command: " + text::Printable(standin::ToUtf8(standin::FirstWord(text)), 64);
}

}  // namespace devserver::rcon
