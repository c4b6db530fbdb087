#pragma once
// engine::Component: the base of every component attached to a GameObject.
//
// Hooks (override the ones you need; the engine calls only those a type overrides among the
// per-frame and physics hooks, so an unused hook costs nothing):
//   Awake        once, when the component first sits on an active object (at once if the object
//                is active when the component is added, else when the object first activates).
//   OnEnable     each time it becomes enabled on an active object (right after Awake the first
//                time).
//   Start        once, before its first Update (or FixedUpdate), only while enabled; a
//                component added during a frame starts at the next Start point of the frame.
//   FixedUpdate  each fixed step, before the physics step.
//   Update       each frame.
//   LateUpdate   each frame, after Update and the routines.
//   OnDisable    each time it stops being enabled on an active object, and before OnDestroy.
//   OnDestroy    once, when destroyed, if Awake ran.
//   OnCollisionEnter / OnTriggerEnter / OnTriggerExit: from the physics step (PhysicsHooks.h).
//                Physics hooks reach every component of an active object, enabled or not, so a
//                component may enable itself in answer to a collision.
// The full frame order is written in World.h.
//
// The enabled flag: SetEnabled(false) calls OnDisable (when the component was live),
// SetEnabled(true) calls OnEnable. Disabling a component does not stop its routines;
// deactivating its object or destroying it does.
//
// Copying for Instantiate: a component is copied with its copy constructor, so a plain
// component needs no code for it; its Refs into the copied tree are remapped by themselves.
// Members that must not be copied (events, subscriptions, handles) can be wrapped in
// engine::Fresh<T> (Fresh.h), which copies as a new default value. A component that cannot be
// copy-constructed may override Clone(); if it does neither, Instantiate logs an error and the
// copy goes without it. The base copies only the enabled flag; lifecycle state starts anew.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Collision.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

namespace detail {
class ContactHooks;  // PhysicsHooks.cpp: hands contacts to the components of an object

// Which of the per-frame and physics hooks a component type overrides.
enum HookBits : std::uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookCollisionEnter = 1u << 3,
  kHookTriggerEnter = 1u << 4,
  kHookTriggerExit = 1u << 5,
};

// A small number per component type, the same in every World, for the per-type index.
std::uint32_t NextComponentTypeId();
template <class T>
std::uint32_t ComponentTypeId() {
  static const std::uint32_t id = NextComponentTypeId();
  return id;
}
}  // namespace detail

class Component : public Object {
 public:
  ~Component() override;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *m_GameObject; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  bool enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  // Enabled, on an active object, and not destroyed.
  bool isActiveAndEnabled() const { return m_Live; }

  // Forwarders to the owning object.
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // Routines run on this component (Routine.h). Starting runs the first step at once. A routine
  // cannot start on an inactive object (an error is logged and an empty handle returned).
  RoutineHandle StartRoutine(Routine routine);
  // Starts it under a name, so StopRoutine(name) can stop it later.
  RoutineHandle StartRoutine(std::string name, Routine routine);
  void StopRoutine(RoutineHandle& handle);  // clears the handle
  void StopRoutine(const std::string& name);  // every routine of this component by that name
  void StopAllRoutines();
  bool IsRunning(const RoutineHandle& handle) const;
  // Calls fn after `delaySeconds` of game time (scaled); a routine, so it stops like one.
  RoutineHandle Invoke(std::function<void()> fn, float delaySeconds);
  // Calls fn after `delaySeconds`, then every `repeatSeconds` of game time.
  RoutineHandle InvokeRepeating(std::function<void()> fn, float delaySeconds, float repeatSeconds);
  // Stops every pending Invoke and InvokeRepeating of this component; IsInvoking tells if any.
  void CancelInvoke();
  bool IsInvoking() const;

  // Makes the copy Instantiate uses when the type has no copy constructor: an object of the
  // same type as this one. Default: none.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on each copy after Instantiate remapped its Refs, for references of other kinds.
  virtual void RemapRefs(const RefRemap&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(GameObject&) {}
  virtual void OnTriggerExit(GameObject&) {}

 protected:
  Component() = default;
  Component(const Component& other) : Object(other), m_Enabled(other.m_Enabled) {}

 private:
  friend class GameObject;
  friend class World;
  friend class detail::ContactHooks;

  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  GameObject* m_GameObject = nullptr;
  Cloner m_Cloner = nullptr;
  std::uint64_t m_Serial = 0;  // creation order in the World
  std::uint32_t m_Hooks = 0;
  std::uint32_t m_TypeId = 0;  // detail::ComponentTypeId of its own type
  bool m_Enabled = true;
  bool m_Awoken = false;
  bool m_Started = false;
  bool m_Live = false;        // OnEnable ran and OnDisable has not since
  bool m_Destroyed = false;   // OnDestroy ran
  bool m_StartQueued = false;
};

namespace detail {

// Finds the hooks a type overrides by their member pointers, at compile time. Overrides must
// therefore be public, like the hooks they override.
template <class T>
constexpr std::uint32_t HookMaskOf() {
  std::uint32_t mask = 0;
  if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kHookFixedUpdate;
  if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
  if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
    mask |= kHookCollisionEnter;
  if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(GameObject&)>)
    mask |= kHookTriggerEnter;
  if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(GameObject&)>)
    mask |= kHookTriggerExit;
  return mask;
}

}  // namespace detail

}  // namespace engine

// The template forwarders above need GameObject; it is defined there.
#include "platform/engine/GameObject.h"
