#include "devserver/rcon/session.h"

#include "devserver/rcon/packet.h"
#include "devserver/text/log_text.h"

#include <asio/post.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace devserver::rcon {
namespace {

// Replies waiting for a client that does not read; past this many, nothing more is taken.
constexpr std::size_t kMaxQueuedReplies = 64;

}  // namespace

Session::Session(asio::ip::tcp::socket socket, Context& context, Sessions& sessions,
                 std::uint64_t id, std::string address, std::string peer)
    : socket_(std::move(socket)),
      context_(context),
      sessions_(sessions),
      id_(id),
      address_(std::move(address)),
      peer_(std::move(peer)),
      deadline_(socket_.get_executor()) {}

void Session::Start() {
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

void Session::Close(const std::string& reason) {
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
void Session::StartDeadline() {
  deadline_.expires_after(context_.auth_timeout);
  deadline_.async_wait([self = shared_from_this()](std::error_code error) {
    if (error || self->authenticated_) return;
    self->Close(fmt::format("not authenticated within {:g} s",
                            std::chrono::duration<double>(self->context_.auth_timeout).count()));
  });
}

void Session::PasswordChecked() {
  sessions_.PasswordChecked(*this, authenticated_);
  if (authenticated_) deadline_.cancel();
}

void Session::Note(spdlog::level::level_enum level, const std::string& what) {
  const std::string line = "rcon " + peer_ + " " + what;
  if (authenticated_) return context_.log.log(level, "{}", line);
  sessions_.NoteAtBoundedRate(address_, what, level, line);
}

bool Session::Processing() const {
  return !closed_ && !command_running_ && close_after_writing_.empty() &&
         queued_replies_ < kMaxQueuedReplies;
}

// The commands among the whole packets at hand, and the empty packets between them, go to the
// game thread as one batch; anything else waits until the batch before it is answered.
void Session::Process() {
  // A batch out on the game thread is that thread's until its answers are back: a write that
  // ends meanwhile takes nothing more.
  if (command_running_) return;
  batch_.clear();
  bool commands = false;
  while (Processing() && queued_replies_ + batch_.size() < kMaxQueuedReplies) {
    rcon::Decoded decoded = rcon::Decode(inbound_);
    if (decoded.status == rcon::Decoded::Status::kPacket && Batchable(decoded.packet)) {
      inbound_.erase(0, decoded.consumed);
      commands = commands || decoded.packet.type == rcon::kExecCommand;
      Take(decoded.packet);
      continue;
    }
    if (!batch_.empty()) break;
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
  if (batch_.empty()) return;
  if (commands) sessions_.Ran(*this);
  RunBatch();
}

// Clients send an empty response packet after a command and read up to its mirror: the end of
// a response that may span several packets.
bool Session::Batchable(const rcon::Packet& packet) const {
  return authenticated_ &&
         (packet.type == rcon::kExecCommand || packet.type == rcon::kResponseValue);
}

void Session::Take(rcon::Packet& packet) {
  if (packet.type == rcon::kExecCommand) {
    // Some clients send an empty command after each one, to find where its answer ends.
    const bool run = !packet.body.empty();
    if (run) ++commands_;
    batch_.push_back({packet.id, run, std::move(packet.body)});
    return;
  }
  batch_.push_back({packet.id, false, ""});
}

void Session::Handle(const rcon::Packet& packet) {
  if (packet.type == rcon::kAuth) return Authenticate(packet);
  if (!authenticated_) return Close("a command before authentication");
  Close("unknown packet type " + std::to_string(packet.type));
}

void Session::Authenticate(const rcon::Packet& packet) {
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

void Session::RunBatch() {
  const bool runs =
      std::any_of(batch_.begin(), batch_.end(), [](const Request& r) { return r.run; });
  // Written before the batch leaves, so ahead of the lines of what it does.
  for (const Request& request : batch_) {
    if (request.run) sessions_.NoteCommand(*this, request.body);
  }
  if (!runs) {
    for (const Request& request : batch_) Queue({request.id, rcon::kResponseValue, ""});
    if (!writing_) Write();
    return Process();
  }
  command_running_ = true;
  // The answers are handed back to this connection's executor, where its last reference then
  // goes: the socket is never touched on the game thread.
  asio::post(context_.game, [self = shared_from_this(), io = socket_.get_executor()] {
    self->RunOnGameThread();
    asio::post(io, [self] { self->AnsweredOnIoThread(); });
  });
}

// Only the batch and its answers are touched here.
void Session::RunOnGameThread() {
  answers_.clear();
  answers_.reserve(batch_.size());
  for (const Request& request : batch_) {
    if (!request.run) {
      answers_.push_back({request.id, ""});
      continue;
    }
    answers_.push_back({request.id, context_.run(request.body)});
  }
}

// The answers of a batch leave together, in one write.
void Session::AnsweredOnIoThread() {
  command_running_ = false;
  if (closed_) return;
  for (Answer& answer : answers_) {
    if (answer.body.size() > rcon::kMaxBody) answer.body.resize(rcon::kMaxBody);
    Queue({answer.id, rcon::kResponseValue, std::move(answer.body)});
  }
  answers_.clear();
  if (!writing_) Write();
  Process();
}

void Session::Read() {
  if (closed_) return;
  wants_data_ = true;
  if (readable_) return ReadNow();
  WaitReadable();
}

void Session::Readable(bool ended) {
  if (closed_) return;
  readable_ = true;
  if (ended) peer_ended_ = true;
  if (wants_data_) ReadNow();
}

void Session::WaitReadable() {
  if (!closed_) context_.readiness.Expect(id_);
}

void Session::ReadNow() {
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

void Session::Reply(const rcon::Packet& packet) {
  Queue(packet);
  if (!writing_) Write();
}

void Session::Queue(const rcon::Packet& packet) {
  if (closed_) return;
  outbound_ += rcon::Encode(packet);
  ++queued_replies_;
}

// Everything answered so far, at once: the socket nearly always has room for it, and a send
// made here needs no handler. What it has no room for waits for the socket.
void Session::Write() {
  if (closed_ || outbound_.empty()) return;
  std::error_code error;
  const std::size_t sent = socket_.write_some(asio::buffer(outbound_), error);
  if (error && error != asio::error::would_block && error != asio::error::try_again) {
    return Close(error.message());
  }
  if (sent == outbound_.size()) {
    outbound_.clear();
    queued_replies_ = 0;
    return;
  }
  outbound_.erase(0, sent);
  WriteLater();
}

void Session::WriteLater() {
  writing_ = true;
  sending_.clear();
  std::swap(sending_, outbound_);
  const std::size_t replies = queued_replies_;
  asio::async_write(socket_, asio::buffer(sending_),
                    [self = shared_from_this(), replies](std::error_code error, std::size_t) {
                      self->writing_ = false;
                      if (error) return self->Close(error.message());
                      self->queued_replies_ -= replies;
                      self->Write();
                      if (self->writing_ || self->closed_) return;
                      if (!self->close_after_writing_.empty()) {
                        return self->Close(self->close_after_writing_);
                      }
                      self->Process();
                    });
}

void Session::CloseAfterWriting(std::string reason) {
  close_after_writing_ = std::move(reason);
  if (!writing_) Close(close_after_writing_);
}

}  // namespace devserver::rcon
