#pragma once
// A multicast action: handlers subscribe, Raise calls each of them in subscription order.
//
// Contract:
// - Subscribe returns a Subscription; destroying or resetting it unsubscribes. Keep it in the
//   subscriber, so a destroyed subscriber can never be called.
// - Raising with no subscribers does nothing.
// - A handler may unsubscribe itself or others, subscribe new handlers, or destroy the event's
//   owner's other state during Raise: handlers removed during a raise are not called after their
//   removal, handlers added during a raise are first called on the next raise.
// - The event may be destroyed while subscriptions still exist; they then do nothing. A
//   handler may even destroy the event it is called from; the raise finishes its walk.
// - A raise may nest (a handler raising the same event); a nested raise is a next raise.
// - Raising allocates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : m_Unsubscribe(std::move(unsubscribe)) {}
  Subscription(Subscription&& other) noexcept : m_Unsubscribe(std::exchange(other.m_Unsubscribe, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Unsubscribe = std::exchange(other.m_Unsubscribe, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (auto f = std::exchange(m_Unsubscribe, nullptr)) f();
  }
  bool Active() const { return static_cast<bool>(m_Unsubscribe); }

 private:
  std::function<void()> m_Unsubscribe;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : m_State(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const std::uint64_t id = ++m_State->nextId;
    m_State->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
    std::weak_ptr<State> weak = m_State;
    return Subscription([weak, id] {
      if (auto state = weak.lock()) state->Remove(id);
    });
  }

  void Raise(Args... args) const {
    if (m_State->entries.empty()) return;
    // Walk by index up to the count at the start, so handlers added meanwhile wait for the
    // next raise; removals meanwhile only blank their entry until the outermost raise ends,
    // so nothing moves under the walk and a running handler is never freed. The shared state
    // keeps all this alive even if a handler destroys the event itself. No allocation.
    std::shared_ptr<State> state = m_State;
    ++state->raising;
    const std::size_t count = state->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (state->entries[i].id == 0) continue;
      Handler& handler = *state->entries[i].handler;
      try {
        handler(args...);
      } catch (...) {
        state->EndRaise();
        throw;
      }
    }
    state->EndRaise();
  }

  std::size_t SubscriberCount() const { return m_State->Live(); }
  bool HasSubscribers() const { return m_State->Live() != 0; }
  void Clear() { m_State->RemoveAll(); }

 private:
  struct Entry {
    std::uint64_t id;  // 0: removed during a raise, dropped when it ends
    std::shared_ptr<Handler> handler;
  };
  struct State {
    std::vector<Entry> entries;
    std::uint64_t nextId = 0;
    int raising = 0;
    bool blanks = false;
    void Remove(std::uint64_t id) {
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id == id) {
          if (raising > 0) {
            it->id = 0;
            blanks = true;
          } else {
            entries.erase(it);
          }
          return;
        }
      }
    }
    void RemoveAll() {
      if (raising == 0) {
        entries.clear();
        return;
      }
      for (Entry& e : entries) e.id = 0;
      blanks = true;
    }
    void EndRaise() {
      if (--raising == 0 && blanks) {
        blanks = false;
        std::erase_if(entries, [](const Entry& e) { return e.id == 0; });
      }
    }
    std::size_t Live() const {
      std::size_t n = 0;
      for (const Entry& e : entries)
        if (e.id != 0) ++n;
      return n;
    }
  };
  std::shared_ptr<State> m_State;
};

}  // namespace engine
