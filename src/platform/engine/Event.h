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
// - The event may be destroyed while subscriptions still exist; they then do nothing.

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
    // Walk a snapshot so handlers can change the list; skip those removed meanwhile.
    std::shared_ptr<State> state = m_State;
    auto snapshot = state->entries;
    for (const auto& entry : snapshot) {
      if (!state->Contains(entry.id)) continue;
      std::shared_ptr<Handler> keep = entry.handler;  // survives its own unsubscription
      (*keep)(args...);
    }
  }

  std::size_t SubscriberCount() const { return m_State->entries.size(); }
  bool HasSubscribers() const { return !m_State->entries.empty(); }
  void Clear() { m_State->entries.clear(); }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Handler> handler;
  };
  struct State {
    std::vector<Entry> entries;
    std::uint64_t nextId = 0;
    void Remove(std::uint64_t id) {
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id == id) {
          entries.erase(it);
          return;
        }
      }
    }
    bool Contains(std::uint64_t id) const {
      for (const auto& e : entries)
        if (e.id == id) return true;
      return false;
    }
  };
  std::shared_ptr<State> m_State;
};

}  // namespace engine
