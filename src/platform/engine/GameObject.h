#pragma once
// engine::GameObject: a named object in a World with a Transform, a tag, a layer, an active
// flag, and the components it owns.
//
// Contract:
// - Objects are made by World::CreateObject (or GameObject::Create on the current world) and by
//   World::Instantiate; the World owns them. They go away through engine::Destroy (World.h).
// - activeSelf is the object's own flag; activeInHierarchy is true when it and all its parents
//   are active. Only components of objects active in the hierarchy get hooks.
// - AddComponent<T>(args...) constructs T, attaches it and, if the object is active in the
//   hierarchy, calls Awake then (if enabled) OnEnable at once.
// - GetComponent* return the first match in the order components were added (children
//   depth-first, in sibling order); inactive objects are skipped unless asked for.
// - The tag defaults to "Untagged", the layer to 0 ("Default"); layers are 0..31.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace engine {

class World;

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // A new object in the current context's World.
  static GameObject& Create(std::string name = "GameObject");
  // The first active object with this name, in creation order, in the current World.
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  World& world() const { return *m_World; }
  Transform& transform() { return m_Transform; }
  const Transform& transform() const { return m_Transform; }

  const std::string& name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::string& tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return m_Tag == tag; }
  int layer() const { return m_Layer; }
  void SetLayer(int layer);  // 0..31; other values are refused with an error

  bool activeSelf() const { return m_ActiveSelf; }
  bool activeInHierarchy() const { return m_ActiveInHierarchy; }
  void SetActive(bool active);

  // The scene the object belongs to (that of its root object); see SceneManager.h.
  int sceneHandle() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Component& base = ref;
    base.m_Hooks = detail::HookMaskOf<T>();
    base.m_TypeId = detail::ComponentTypeId<T>();
    if constexpr (std::is_copy_constructible_v<T>) {
      base.m_Cloner = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    }
    Attach(std::move(owned), true);
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
      return const_cast<Transform*>(&m_Transform);  // every object has one, outside the list
    }
    for (const auto& c : m_Components)
      if (!c->IsDestroying())
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendComponents(out);
    return out;
  }

  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : m_Transform.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }

  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &m_Transform; t; t = t->parent())
      if (T* found = t->gameObject().GetComponent<T>()) return found;
    return nullptr;
  }

  // Destroys the first component of type T (as engine::Destroy would). False when none.
  template <class T>
  bool RemoveComponent() {
    if (T* t = GetComponent<T>()) {
      DestroyComponent(*t);
      return true;
    }
    return false;
  }

  // Every component, in the order they were added (including those marked for destruction).
  std::vector<Component*> components() const;

  // Calls fn(T&) for each component GetComponents<T> would give, in the same order, without
  // gathering them: for walks run every frame.
  template <class T, class Fn>
  void ForEachComponent(Fn&& fn) const {
    for (const auto& c : m_Components) {
      if (c->IsDestroying()) continue;
      if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        // A final type has no subclasses: the exact type answers what a cast would, cheaper.
        if (typeid(*c) == typeid(T)) fn(static_cast<T&>(*c));
      } else if (T* t = dynamic_cast<T*>(c.get())) {
        fn(*t);
      }
    }
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class SceneState;
  friend class detail::ContactHooks;

  void Attach(std::unique_ptr<Component> component, bool runHooks);
  void DestroyComponent(Component& component);
  void OnParentChanged();
  // Brings activeInHierarchy and every component's live state in line with the flags,
  // for this object and its children, calling Awake/OnEnable/OnDisable as needed.
  void RefreshActive();
  void RefreshComponent(Component& c);

  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (const auto& c : m_Components)
      if (!c->IsDestroying())
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_ActiveInHierarchy) return;
    AppendComponents(out);
    for (const Transform* child : m_Transform.children())
      child->gameObject().CollectInChildren(out, includeInactive);
  }

  World* m_World;
  std::string m_Name;
  std::string m_Tag = "Untagged";
  int m_Layer = 0;
  int m_Scene = 0;
  bool m_ActiveSelf = true;
  bool m_ActiveInHierarchy = true;
  bool m_Destroyed = false;  // OnDestroy of its components ran; about to be freed
  std::uint64_t m_Serial = 0;  // creation order in the World
  Transform m_Transform;
  std::vector<std::unique_ptr<Component>> m_Components;
};

// Component forwarders, defined here where GameObject is complete.
template <class T>
T* Component::GetComponent() const {
  return m_GameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return m_GameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_GameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return m_GameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return m_GameObject->GetComponentInParent<T>();
}

}  // namespace engine
