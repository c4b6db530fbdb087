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
#include <cstddef>
#include <memory>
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
    const std::size_t id = TypeId<T>();
    return id < m_ByType.size() ? static_cast<T*>(m_ByType[id]) : nullptr;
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
    const std::size_t id = TypeId<T>();
    if (id >= m_ByType.size()) {
      m_ByType.resize(id + 1, nullptr);
      m_SlotOf.resize(id + 1, 0);
    }
    m_ByType[id] = raw;
    m_SlotOf[id] = m_Services.size();
    m_Services.push_back(Slot{std::move(holder), id});
    return *raw;
  }

  template <class T>
  void Remove() {
    const std::size_t id = TypeId<T>();
    if (id >= m_ByType.size() || !m_ByType[id]) return;
    m_ByType[id] = nullptr;
    m_Services[m_SlotOf[id]].holder.reset();  // the slot stays, so the others keep their order
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  struct Slot {
    std::unique_ptr<HolderBase> holder;
    std::size_t typeId;
  };

  // A small number per service type, the same in every context, so a lookup is an index.
  static std::size_t NextTypeId();
  template <class T>
  static std::size_t TypeId() {
    static const std::size_t id = NextTypeId();
    return id;
  }

  std::vector<Slot> m_Services;  // creation order
  // The service objects by type id. While the context shuts down, a service that is being
  // destroyed is still found (its members live until its destructor ends); one already
  // destroyed is not.
  std::vector<void*> m_ByType;
  std::vector<std::size_t> m_SlotOf;  // by type id: the service's place in m_Services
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
