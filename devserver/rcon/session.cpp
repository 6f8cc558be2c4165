#include "devserver/rcon/session.h"

#include "devserver/rcon/packet.h"
#include "devserver/text/log_text.h"

#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

namespace devserver::rcon {
namespace {

// Replies waiting for a client that does not read; past this many, nothing more is taken.
constexpr std::size_t kMaxQueuedReplies = 64;

}  // namespace

RconSession::RconSession(asio::ip::tcp::socket socket, RconContext& context, RconSessions& sessions,
                         std::uint64_t id, std::string address, std::string peer)
    : socket_(std::move(socket)),
      context_(context),
      sessions_(sessions),
      id_(id),
      address_(std::move(address)),
      peer_(std::move(peer)),
      deadline_(socket_.get_executor()) {}

void RconSession::Start() {
  Note(spdlog::level::info, "connected");
  StartDeadline();
  Process();
}

void RconSession::Close(const std::string& reason) {
  if (closed_) return;
  closed_ = true;
  Note(spdlog::level::info, "closed: " + reason);
  deadline_.cancel();
  std::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  sessions_.Forget(this);
}

// A connection that never authenticates would hold its slot for as long as it stays open.
void RconSession::StartDeadline() {
  deadline_.expires_after(context_.auth_timeout);
  deadline_.async_wait([self = shared_from_this()](std::error_code error) {
    if (error || self->authenticated_) return;
    self->Close(fmt::format("not authenticated within {:g} s",
                            std::chrono::duration<double>(self->context_.auth_timeout).count()));
  });
}

void RconSession::PasswordChecked() {
  sessions_.PasswordChecked(*this, authenticated_);
  if (authenticated_) deadline_.cancel();
}

void RconSession::Note(spdlog::level::level_enum level, const std::string& what) {
  const std::string line = "rcon " + peer_ + " " + what;
  if (authenticated_) return context_.log.log(level, "{}", line);
  sessions_.NoteAtBoundedRate(address_, what, level, line);
}

bool RconSession::Processing() const {
  return !closed_ && !command_running_ && close_after_writing_.empty() &&
         outbound_.size() < kMaxQueuedReplies;
}

void RconSession::Process() {
  while (Processing()) {
    const rcon::Decoded decoded = rcon::Decode(inbound_);
    switch (decoded.status) {
      case rcon::Decoded::Status::kNeedMore:
        Read();
        return;
      case rcon::Decoded::Status::kMalformed:
        Close(decoded.reason);
        return;
      case rcon::Decoded::Status::kPacket:
        inbound_.erase(0, decoded.consumed);
        Handle(decoded.packet);
        break;
    }
  }
}

void RconSession::Handle(const rcon::Packet& packet) {
  if (packet.type == rcon::kAuth) return Authenticate(packet);
  if (!authenticated_) return Close("a command before authentication");
  if (packet.type == rcon::kExecCommand) return RunCommand(packet);
  // Clients send an empty response packet after a command and read up to its mirror: the
  // end of a response that may span several packets.
  if (packet.type == rcon::kResponseValue) return Reply({packet.id, rcon::kResponseValue, ""});
  Close("unknown packet type " + std::to_string(packet.type));
}

void RconSession::Authenticate(const rcon::Packet& packet) {
  if (const std::string why = sessions_.TurnedAway(address_); !why.empty()) return Close(why);
  authenticated_ = context_.password.Matches(packet.body);
  PasswordChecked();
  Reply(rcon::AuthAnswer(packet.id, authenticated_));
  if (authenticated_) {
    context_.log.info("rcon {} authenticated", peer_);
    return;
  }
  Note(spdlog::level::warn, "failed to authenticate");
  if (const std::string why = sessions_.TurnedAway(address_); !why.empty()) {
    CloseAfterWriting("wrong password; " + why);
  } else {
    StartDeadline();
  }
}

void RconSession::RunCommand(const rcon::Packet& packet) {
  sessions_.Ran(*this);
  // Some clients send an empty command after each one, to find where its answer ends.
  if (packet.body.empty()) return Reply({packet.id, rcon::kResponseValue, ""});
  ++commands_;
  command_running_ = true;
  // The reply is handed back to this connection's executor, where its last reference then
  // goes: the socket is never touched on the game thread. The command's line is written there
  // too, beside the lines of what it does, and off the I/O thread, which serves every client.
  asio::post(context_.game, [self = shared_from_this(), id = packet.id, body = packet.body,
                             io = socket_.get_executor()]() mutable {
    self->context_.log.info("rcon {}: {}", self->peer_, text::Printable(body));
    std::string response = self->context_.run(body);
    asio::post(io, [self = std::move(self), id, response = std::move(response)]() mutable {
      self->CommandDone(id, std::move(response));
    });
  });
}

void RconSession::CommandDone(std::int32_t id, std::string response) {
  command_running_ = false;
  if (closed_) return;
  if (response.size() > rcon::kMaxBody) response.resize(rcon::kMaxBody);
  Reply({id, rcon::kResponseValue, std::move(response)});
  Process();
}

void RconSession::Read() {
  if (reading_ || closed_) return;
  reading_ = true;
  socket_.async_read_some(asio::buffer(chunk_),
                          [self = shared_from_this()](std::error_code error, std::size_t got) {
                            self->reading_ = false;
                            if (error == asio::error::eof) {
                              // What it asked for before it hung up is still answered.
                              return self->CloseAfterWriting("the client disconnected");
                            }
                            if (error) return self->Close(error.message());
                            self->inbound_.append(self->chunk_.data(), got);
                            self->Process();
                          });
}

void RconSession::Reply(rcon::Packet packet) {
  if (closed_) return;
  outbound_.push_back(rcon::Encode(packet));
  if (!writing_) Write();
}

void RconSession::Write() {
  writing_ = true;
  asio::async_write(socket_, asio::buffer(outbound_.front()),
                    [self = shared_from_this()](std::error_code error, std::size_t) {
                      self->writing_ = false;
                      if (error) return self->Close(error.message());
                      self->outbound_.pop_front();
                      if (!self->outbound_.empty()) return self->Write();
                      if (!self->close_after_writing_.empty()) {
                        return self->Close(self->close_after_writing_);
                      }
                      self->Process();
                    });
}

void RconSession::CloseAfterWriting(std::string reason) {
  close_after_writing_ = std::move(reason);
  if (!writing_) Close(close_after_writing_);
}

}  // namespace devserver::rcon
