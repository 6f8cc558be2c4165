#include "devserver/rcon/session.h"

#include "devserver/rcon/packet.h"
#include "devserver/text/log_text.h"

#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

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
  // Reads are made when the socket is known to be readable, and must not block when it is not.
  std::error_code ignored;
  socket_.non_blocking(true, ignored);
  Note(spdlog::level::info, "connected");
  try {
    // The watch keeps the connection alive, as a pending wait would, until Close.
    context_.readiness.Watch(id_, socket_,
                             [self = shared_from_this()](bool ended) { self->Readable(ended); });
  } catch (const std::system_error& error) {
    return Close(error.what());
  }
  StartDeadline();
  Process();
}

void RconSession::Close(const std::string& reason) {
  if (closed_) return;
  closed_ = true;
  Note(spdlog::level::info, "closed: " + reason);
  deadline_.cancel();
  context_.readiness.Forget(id_);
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
         queued_replies_ < kMaxQueuedReplies;
}

// The commands among the whole packets at hand, and the empty packets between them, go to the
// game thread as one batch; anything else waits until the batch before it is answered.
void RconSession::Process() {
  std::vector<Request> batch;
  while (Processing() && queued_replies_ + batch.size() < kMaxQueuedReplies) {
    const rcon::Decoded decoded = rcon::Decode(inbound_);
    if (decoded.status == rcon::Decoded::Status::kPacket && Batchable(decoded.packet)) {
      inbound_.erase(0, decoded.consumed);
      Take(batch, decoded.packet);
      continue;
    }
    if (!batch.empty()) break;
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
  if (!batch.empty()) RunBatch(std::move(batch));
}

// Clients send an empty response packet after a command and read up to its mirror: the end of
// a response that may span several packets.
bool RconSession::Batchable(const rcon::Packet& packet) const {
  return authenticated_ &&
         (packet.type == rcon::kExecCommand || packet.type == rcon::kResponseValue);
}

void RconSession::Take(std::vector<Request>& batch, const rcon::Packet& packet) {
  if (packet.type == rcon::kExecCommand) {
    sessions_.Ran(*this);
    // Some clients send an empty command after each one, to find where its answer ends.
    if (!packet.body.empty()) ++commands_;
    batch.push_back({packet.id, !packet.body.empty(), packet.body});
    return;
  }
  batch.push_back({packet.id, false, ""});
}

void RconSession::Handle(const rcon::Packet& packet) {
  if (packet.type == rcon::kAuth) return Authenticate(packet);
  if (!authenticated_) return Close("a command before authentication");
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

void RconSession::RunBatch(std::vector<Request> batch) {
  const bool runs = std::any_of(batch.begin(), batch.end(), [](const Request& r) { return r.run; });
  if (!runs) {
    for (const Request& request : batch) Reply({request.id, rcon::kResponseValue, ""});
    return Process();
  }
  command_running_ = true;
  // The answers are handed back to this connection's executor, where its last reference then
  // goes: the socket is never touched on the game thread. Each command's line is written there
  // too, beside the lines of what it does, and off the I/O thread, which serves every client.
  asio::post(context_.game, [self = shared_from_this(), batch = std::move(batch),
                             io = socket_.get_executor()]() mutable {
    std::vector<Answer> answers;
    answers.reserve(batch.size());
    for (Request& request : batch) {
      if (!request.run) {
        answers.push_back({request.id, ""});
        continue;
      }
      self->context_.log.info("rcon {}: {}", self->peer_, text::Printable(request.body));
      answers.push_back({request.id, self->context_.run(request.body)});
    }
    asio::post(io, [self = std::move(self), answers = std::move(answers)]() mutable {
      self->BatchDone(std::move(answers));
    });
  });
}

void RconSession::BatchDone(std::vector<Answer> answers) {
  command_running_ = false;
  if (closed_) return;
  for (Answer& answer : answers) {
    if (answer.body.size() > rcon::kMaxBody) answer.body.resize(rcon::kMaxBody);
    Reply({answer.id, rcon::kResponseValue, std::move(answer.body)});
  }
  Process();
}

void RconSession::Read() {
  if (closed_) return;
  wants_data_ = true;
  if (readable_) return ReadNow();
  WaitReadable();
}

void RconSession::Readable(bool ended) {
  if (closed_) return;
  readable_ = true;
  if (ended) peer_ended_ = true;
  if (wants_data_) ReadNow();
}

void RconSession::WaitReadable() {
  if (!closed_) context_.readiness.Expect(id_);
}

void RconSession::ReadNow() {
  wants_data_ = false;
  readable_ = false;
  std::error_code error;
  const std::size_t got = socket_.read_some(asio::buffer(chunk_), error);
  if (error == asio::error::would_block || error == asio::error::try_again) {
    wants_data_ = true;
    return WaitReadable();
  }
  if (error == asio::error::eof) {
    // What it asked for before it hung up is still answered.
    return CloseAfterWriting("the client disconnected");
  }
  if (error) return Close(error.message());
  inbound_.append(chunk_.data(), got);
  // A full chunk may have left more behind; a short one emptied the socket of data, but not of
  // an end that came with it, which only the next read returns.
  if (got == chunk_.size() || peer_ended_) {
    readable_ = true;
  } else {
    WaitReadable();
  }
  Process();
}

void RconSession::Reply(const rcon::Packet& packet) {
  if (closed_) return;
  outbound_ += rcon::Encode(packet);
  ++queued_replies_;
  if (!writing_) Write();
}

// Everything answered so far goes in one write.
void RconSession::Write() {
  writing_ = true;
  sending_.clear();
  std::swap(sending_, outbound_);
  const std::size_t replies = queued_replies_;
  asio::async_write(socket_, asio::buffer(sending_),
                    [self = shared_from_this(), replies](std::error_code error, std::size_t) {
                      self->writing_ = false;
                      if (error) return self->Close(error.message());
                      self->queued_replies_ -= replies;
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
