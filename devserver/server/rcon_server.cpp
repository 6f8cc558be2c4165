/*
 * Accepts connections on an io_context that one thread runs, and keeps a map of the sessions whose
 * size is held to the client limit. Listen comes first, on the caller's thread, then Start; Stop
 * posts its work to the I/O thread, so that the acceptor, the timer and the map need no lock. The
 * map's pointers are weak and keep no session alive.
 */
#include "devserver/server/rcon_server.h"

#include <asio/post.hpp>

#include <fmt/format.h>

#include <chrono>
#include <vector>

namespace devserver {
namespace {

std::string PeerOf(const asio::ip::tcp::socket& socket) {
  std::error_code error;
  // The client may be gone already; the throwing overload would let an exception out of the I/O
  // thread.
  const asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return "(unknown peer)";
  return fmt::format("{}:{}", peer.address().to_string(), peer.port());
}

}  // namespace

RconServer::RconServer(asio::io_context& game, std::function<std::string(const std::string&)> run,
                       RconPassword password, int max_clients, spdlog::logger& log)
    : acceptor_(io_),
      retry_(io_),
      context_{game, std::move(run), std::move(password), log, this},
      max_clients_(static_cast<std::size_t>(max_clients)) {}

RconServer::~RconServer() { Stop(); }

asio::ip::tcp::endpoint RconServer::Listen(const std::string& address, unsigned short port) {
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  return acceptor_.local_endpoint();
}

void RconServer::Start() {
  // Before the thread starts, because run() returns at once when it has no work.
  Accept();
  thread_ = std::thread([this] { io_.run(); });
}

void RconServer::Stop() {
  // Never started, or stopped before: the destructor's call after an explicit Stop ends here.
  if (!thread_.joinable()) return;
  asio::post(io_, [this] {
    std::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
    // Forget erases from sessions_, so closing from within the loop over the map could invalidate
    // its iterator; the strong pointers also keep each session alive through its Close.
    std::vector<std::shared_ptr<RconSession>> alive;
    for (auto& [raw, session] : sessions_) {
      if (auto held = session.lock()) alive.push_back(std::move(held));
    }
    for (auto& session : alive) session->Close("the server is stopping");
  });
  thread_.join();
}

void RconServer::Accept() {
  acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
    // Stop has closed the acceptor; accepting again would give run() more work and hold up the
    // join.
    if (error == asio::error::operation_aborted) return;
    if (error) {
      context_.log.error("rcon accept failed: {}", error.message());
      return AcceptLater();
    }
    Admit(std::move(socket));
    Accept();
  });
}

void RconServer::Admit(asio::ip::tcp::socket socket) {
  const std::string peer = PeerOf(socket);
  // Sessions count whether or not they have authenticated: with a limit of 2, a third connection
  // is accepted and closed at once.
  if (sessions_.size() >= max_clients_) {
    context_.log.warn("rcon {} refused: {} clients connected already", peer, sessions_.size());
    std::error_code ignored;
    socket.close(ignored);
    return;
  }
  auto session = std::make_shared<RconSession>(std::move(socket), context_, peer);
  // Entered before Start, so that a Forget coming out of Start finds the entry to erase.
  sessions_.emplace(session.get(), session);
  session->Start();
}

// Out of file descriptors, say: try again a little later rather than spin.
void RconServer::AcceptLater() {
  retry_.expires_after(std::chrono::milliseconds(100));
  retry_.async_wait([this](std::error_code error) {
    if (!error) Accept();
  });
}

void RconServer::Forget(RconSession* session) { sessions_.erase(session); }

}  // namespace devserver
