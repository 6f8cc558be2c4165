#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <utility>

namespace standin {

// A listener's hold on what it listens to: the listener is called until its Subscription is
// reset or goes, and never after. Either side may go first: a Subscription that outlives what
// it listened to ends as nothing. Move-only; an empty one holds nothing.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      end_ = std::exchange(other.end_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Withdraws the listener now.
  void Reset() {
    if (std::function<void()> end = std::exchange(end_, {})) end();
  }

 private:
  std::function<void()> end_;
};

// The listeners of one kind of event, called in the order they came. A listener may subscribe
// or withdraw listeners, itself included, while it is called: one withdrawn then is not called
// again, one added is called from the next event on. Not safe from several threads: the
// host's events all come on the game thread.
template <typename... Args>
class Listeners {
 public:
  using Listener = std::function<void(Args...)>;

  Subscription Add(Listener listener) {
    const std::uint64_t id = state_->next_id++;
    state_->entries.push_back({id, std::move(listener)});
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      if (const std::shared_ptr<State> state = weak.lock()) state->Remove(id);
    });
  }

  void Notify(Args... args) const {
    State& state = *state_;
    const Notifying during(state);
    // A list's entries stay where they are while others are added behind them.
    auto entry = state.entries.begin();
    for (std::size_t n = state.entries.size(); n > 0; --n, ++entry) {
      if (!entry->withdrawn) entry->listener(args...);
    }
  }

  bool Empty() const {
    for (const Entry& entry : state_->entries) {
      if (!entry.withdrawn) return false;
    }
    return true;
  }

 private:
  struct Entry {
    std::uint64_t id;
    Listener listener;
    bool withdrawn = false;  // during a notification, which may be inside this very listener
  };
  struct State {
    std::list<Entry> entries;
    std::uint64_t next_id = 0;
    int notifying = 0;

    void Remove(std::uint64_t id) {
      for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->id != id) continue;
        // The listener being called must stay whole until its call returns.
        if (notifying > 0) {
          entry->withdrawn = true;
        } else {
          entries.erase(entry);
        }
        return;
      }
    }
  };

  // Withdrawn entries go once the outermost notification is over, however it ends.
  class Notifying {
   public:
    explicit Notifying(State& state) : state_(state) { ++state_.notifying; }
    ~Notifying() {
      if (--state_.notifying == 0) {
        state_.entries.remove_if([](const Entry& entry) { return entry.withdrawn; });
      }
    }
    Notifying(const Notifying&) = delete;
    Notifying& operator=(const Notifying&) = delete;

   private:
    State& state_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace standin
