/*
 * Passes batches from a reading thread to a handler and holds the reader back until the batch is
 * taken or the hand-off closed. Handlers run with the state's mutex held, so neither may call
 * Close.
 */
#include "devserver/console/line_hand_off.h"

namespace devserver::console {

LineHandOff::LineHandOff(LinesHandler on_lines, std::function<void()> on_end)
    : state_(std::make_shared<State>()) {
  state_->on_lines = std::move(on_lines);
  state_->on_end = std::move(on_end);
}

bool LineHandOff::Hand(std::vector<Line> lines) const {
  std::unique_lock lock(state_->mutex);
  if (state_->closed) return false;
  if (lines.empty()) return true;
  state_->taken = false;
  // Under the lock, so that Close cannot return while a handler still runs.
  state_->on_lines(std::move(lines), [state = state_] {
    {
      const std::lock_guard taken_lock(state->mutex);
      state->taken = true;
    }
    state->changed.notify_all();
  });
  // The wait releases the mutex, which lets the taken callback in; one called early from another
  // thread blocks until then, so its signal is not lost.
  state_->changed.wait(lock, [this] { return state_->taken || state_->closed; });
  return !state_->closed;
}

void LineHandOff::End() const {
  const std::lock_guard lock(state_->mutex);
  if (!state_->closed) state_->on_end();
}

void LineHandOff::Close() const {
  {
    const std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->changed.notify_all();
}

}  // namespace devserver::console
