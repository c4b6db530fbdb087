#pragma once
// engine::World: the objects, clocks, input and scenes of one running game. There is one World
// per GameContext (World::Current() is the current context's); worlds share nothing.
//
// The frame (World::Step(deltaSeconds), the caller gives the real time since the last frame;
// nothing inside reads the wall clock; the World's own context is made current for the frame,
// so several games in one process can be stepped one after the other):
//   1. the clocks advance (Time.h) and input takes this frame's state (Input.h);
//   2. objects whose delayed Destroy is due are marked for destruction;
//   3. Start of every component that became live since the last Start point;
//   4. fixed steps, 0..n of them so that fixed time catches up with game time (none while the
//      time scale is 0; at most maximumDeltaTime of game time per frame, so one slow frame
//      cannot spiral). Each fixed step: FixedUpdate of every live behaviour, then the physics
//      step (PhysicsHooks.h) with its collision and trigger hooks, then routines waiting for
//      the fixed step;
//   5. Start of components that became live during the fixed steps;
//   6. Update of every live, started behaviour;
//   7. routines waiting for the next frame, for game or real seconds, or for a condition;
//   8. LateUpdate of every live, started behaviour;
//   9. destruction of everything destroyed during the frame, one destroyed tree at a time:
//      the routines of its components stop, then OnDisable of every live component, then
//      OnDestroy of every component that woke (objects in creation order, each hook at most
//      once). Then Refs to them read empty and the memory is freed;
//  10. scene loads requested during the frame (SceneManager.h), in the order asked.
// Behaviours run in the order their components were created. Components created during a
// phase first run in the next phase of their kind.
//
// Destroy:
// - During a frame (and inside any hook) it is deferred: the object is marked (IsDestroying,
//   lookups such as GetComponent and FindObjectsOfType no longer find it, it gets no further
//   per-frame hooks) but stays usable and its Refs read present until step 9.
// - Outside a frame, from plain code such as a test or a set-up, it happens at once; when
//   called from a hook that the engine runs outside a frame (Awake during set-up, say), it
//   happens as soon as that outermost engine call returns.
// - Destroying an object destroys its children. Destroy(x, delay) destroys after `delay`
//   seconds of game time.
// - Scene loads follow the same rule: at the frame's end, or at once outside a frame.
//
// Hooks that throw are logged as errors; the frame goes on.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/PhysicsHooks.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/RoutineScheduler.h"

namespace engine {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current context's World (created on first use).
  static World& Current();

  // Runs one frame; see the contract above. Negative or non-finite deltas count as 0.
  void Step(float deltaSeconds);
  // Runs frames of `frameSeconds` until `seconds` of real time have passed (the last frame is
  // shorter when needed). For tests and headless runs.
  void StepFor(double seconds, float frameSeconds = 0.02f);
  bool InFrame() const { return m_InFrame; }

  GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);

  // Deep-copies `original` with its children and components; Refs into the copied tree point
  // into the copy. The copy keeps the original's local pose and active flags, under `parent`
  // (or at the root). An inactive template gives an inactive copy.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const glm::vec3& position,
                          const glm::quat& rotation, Transform* parent = nullptr);
  // Copies the component's object tree and returns the copy of the component (nullptr when
  // that component could not be copied; the error is in the log).
  template <class T>
  T* Instantiate(const T& component, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Component, T>);
    return dynamic_cast<T*>(InstantiateComponent(component, parent));
  }

  void Destroy(GameObject& object, float delaySeconds = 0.0f);
  void Destroy(Component& component, float delaySeconds = 0.0f);

  // Components of type T (or derived from it) on active objects (all objects with
  // includeInactive), not being destroyed, in creation order. Served by the per-type index:
  // the cost follows the number of such components, not the number of all components.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitType<T>([&](Component& c, T& t) {
      if (includeInactive || c.gameObject().activeInHierarchy()) out.push_back(&t);
      return true;
    });
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    VisitType<T>([&](Component& c, T& t) {
      if (!includeInactive && !c.gameObject().activeInHierarchy()) return true;
      found = &t;
      return false;
    });
    return found;
  }
  // The per-type index of live components, for a front end that draws every renderer or text
  // of a frame: every component of type T (or derived from it) that is enabled, on an active
  // object and not being destroyed, in creation order.
  template <class T>
  std::vector<T*> Each() const {
    std::vector<T*> out;
    ForEach<T>([&](T& t) { out.push_back(&t); });
    return out;
  }
  // Calls fn(T&) for each of Each<T>() without building the list. Components that fn creates
  // are not visited in this walk; fn must not destroy components (use Each<T>() for that).
  template <class T, class Fn>
  void ForEach(Fn&& fn) const {
    VisitType<T>([&](Component& c, T& t) {
      if (c.isActiveAndEnabled()) fn(t);
      return true;
    });
  }
  // Every object not being destroyed, in creation order.
  std::vector<GameObject*> Objects() const;
  std::vector<GameObject*> RootObjects() const;
  std::size_t ObjectCount() const;

  TimeState& time() { return m_Time; }
  const TimeState& time() const { return m_Time; }
  InputState& input() { return m_Input; }
  const InputState& input() const { return m_Input; }
  SceneState& scenes() { return m_Scenes; }
  LayerNames& layers() { return m_Layers; }
  const LayerNames& layers() const { return m_Layers; }
  ApplicationState& application() { return m_Application; }

  void SetPhysicsStep(IPhysicsStep* physics) { m_Physics = physics; }
  IPhysicsStep* physicsStep() const { return m_Physics; }

  detail::RoutineScheduler& routines() { return m_Routines; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneState;
  friend class detail::ContactHooks;

  // Held while the engine calls hooks; destroys and scene loads requested meanwhile wait for
  // the outermost scope to close (or for the frame's end).
  class HookScope {
   public:
    explicit HookScope(World& world) : m_World(world) { ++m_World.m_Depth; }
    ~HookScope();
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

   private:
    World& m_World;
  };

  GameObject& NewObject(std::string name);
  void Register(Component& component);
  // The index buckets (components of exactly one type, creation order) whose type is T or
  // derives from it. `isA` tells whether a component is a T.
  using IsA = bool (*)(const Component&);
  const std::vector<std::uint32_t>& BucketsOf(std::uint32_t queryType, IsA isA) const;
  // Calls visit(Component&, T&) for every component that is a T (T may also be an interface
  // that components implement) and is not being destroyed, in creation order, until visit
  // returns false.
  template <class T>
  static T& As(Component& c) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T&>(c);
    else return dynamic_cast<T&>(c);
  }
  template <class T, class Visit>
  void VisitType(Visit&& visit) const {
    const auto& buckets = BucketsOf(detail::ComponentTypeId<T>(), [](const Component& c) {
      return dynamic_cast<const T*>(&c) != nullptr;
    });
    if (buckets.size() == 1) {
      // By index, through m_ByType each time: visit may add components, even of new types.
      const std::uint32_t b = buckets.front();
      const std::size_t count = m_ByType[b].size();
      for (std::size_t i = 0; i < count; ++i) {
        Component* c = m_ByType[b][i];
        if (!c->IsDestroying() && !visit(*c, As<T>(*c))) return;
      }
      return;
    }
    if (buckets.empty()) return;
    // Several types: merge them into creation order.
    std::vector<Component*> merged;
    for (const std::uint32_t b : buckets) merged.insert(merged.end(), m_ByType[b].begin(), m_ByType[b].end());
    std::sort(merged.begin(), merged.end(), [](const Component* a, const Component* b) {
      return a->m_Serial < b->m_Serial;
    });
    for (Component* c : merged)
      if (!c->IsDestroying() && !visit(*c, As<T>(*c))) return;
  }
  void EnqueueStart(Component& component);
  Component* InstantiateComponent(const Component& component, Transform* parent);
  // The copy behind every Instantiate: copies the tree, remaps Refs, places it, wakes it.
  // Returns the copy of `original` and, through `copyOfComponent`, that of one of its components.
  GameObject& CopyTree(const GameObject& original, Transform* parent, const glm::vec3* position,
                       const glm::quat* rotation, const Component* component, Component** copyOfComponent);
  void MarkForDestroy(Object& object);
  void FlushDeferred();
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void Sweep();  // drops destroyed entries from the lists and frees them
  void RunDueDelayedDestroys();
  void RunStarts();
  // FixedUpdate, Update or LateUpdate of every live, started component of one list.
  void RunBehaviours(const std::vector<Component*>& list, const char* hook, void (Component::*run)());

  GameContext* m_Context;  // the context this World was made in, checked before use
  TimeState m_Time;
  InputState m_Input;
  SceneState m_Scenes;
  LayerNames m_Layers;
  ApplicationState m_Application;
  detail::RoutineScheduler m_Routines;
  IPhysicsStep* m_Physics = nullptr;

  std::vector<std::unique_ptr<GameObject>> m_Objects;  // creation order
  // The per-type index: by component type id, the components of exactly that type, in
  // creation order.
  std::vector<std::vector<Component*>> m_ByType;
  // By query type id, then by index bucket: 0 not known yet (the bucket was empty whenever it
  // was asked), 1 its type is a kind of the query type, 2 it is not. With the buckets found.
  struct TypeQuery {
    std::vector<std::int8_t> match;
    std::vector<std::uint32_t> buckets;
  };
  mutable std::vector<TypeQuery> m_Queries;
  std::vector<Component*> m_FixedUpdaters;
  std::vector<Component*> m_Updaters;
  std::vector<Component*> m_LateUpdaters;
  std::vector<Component*> m_StartQueue;
  std::vector<Ref<Object>> m_PendingDestroy;
  struct DelayedDestroy {
    Ref<Object> target;
    double at;
  };
  std::vector<DelayedDestroy> m_DelayedDestroy;
  std::uint64_t m_NextSerial = 1;
  int m_Depth = 0;
  bool m_InFrame = false;
  bool m_Flushing = false;
  bool m_NeedsSweep = false;
  bool m_ShuttingDown = false;
};

// Destroy on the object's own World; see the contract above.
void Destroy(GameObject& object, float delaySeconds = 0.0f);
void Destroy(Component& component, float delaySeconds = 0.0f);
void Destroy(GameObject* object, float delaySeconds = 0.0f);  // nullptr: nothing
void Destroy(Component* component, float delaySeconds = 0.0f);

// Instantiate into the original's World.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
  return component.world().Instantiate(component, parent);
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
