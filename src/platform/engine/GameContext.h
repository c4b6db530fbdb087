#pragma once
// One context per running game.
//
// Everything the game treats as process-wide (the race controller's Instance, the race-loading
// parameters, the player profile, singletons, the networking client, the loaded settings) is a
// service of the current GameContext. A shipped game has one; a test can run several games side
// by side in one process and switch between them with ContextScope.
//
// Contract:
// - Services are keyed by type. Get<T>() creates a default T on first use; Find<T>() never creates.
// - Services are destroyed in the reverse order of their creation, when the context is. While
//   that happens, Find<T>() gives the service being destroyed (so its parts can still reach
//   it) and nullptr for services already destroyed.
// - Current() is the context made current on this thread (nullptr when none). A context is
//   current while a ContextScope for it lives; scopes nest and restore the previous one.

#include <cassert>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class GameContext {
 public:
  GameContext() = default;
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  static GameContext* Current();

  template <class T>
  T* Find() const {
    auto it = m_Index.find(std::type_index(typeid(T)));
    return it == m_Index.end() ? nullptr : static_cast<T*>(m_Values[it->second]);
  }

  template <class T>
  T& Get() {
    if (T* found = Find<T>()) return *found;
    return Emplace<T>();
  }

  // Replaces any existing T.
  template <class T, class... Args>
  T& Emplace(Args&&... args) {
    Remove<T>();
    auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
    T* raw = &holder->value;
    m_Index[std::type_index(typeid(T))] = m_Services.size();
    m_Services.push_back(std::move(holder));
    m_Values.push_back(raw);
    return *raw;
  }

  template <class T>
  void Remove() {
    auto it = m_Index.find(std::type_index(typeid(T)));
    if (it == m_Index.end()) return;
    std::size_t slot = it->second;
    m_Index.erase(it);
    m_Services[slot].reset();  // the slot stays, so the other indices hold
    m_Values[slot] = nullptr;
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
    virtual void* Get() = 0;
  };
  template <class T>
  struct Holder final : HolderBase {
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    void* Get() override { return &value; }
    T value;
  };

  std::vector<std::unique_ptr<HolderBase>> m_Services;
  // The service objects by slot. While the context shuts down, a service that is being
  // destroyed is still found (its members live until its destructor ends); one already
  // destroyed is not.
  std::vector<void*> m_Values;
  std::unordered_map<std::type_index, std::size_t> m_Index;
};

// Makes a context current for its lifetime.
class ContextScope {
 public:
  explicit ContextScope(GameContext& context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  GameContext* m_Previous;
};

// The current context; asserts that there is one.
GameContext& Context();

}  // namespace engine
