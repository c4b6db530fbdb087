// World::Instantiate and the Ref bookkeeping that lets copies point into themselves.

#include <exception>
#include <typeinfo>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/HookCall.h"
#include "platform/engine/detail/TypeName.h"

namespace engine {

namespace detail {

thread_local bool t_CopyingTree = false;

namespace {
thread_local std::unordered_map<RefBase*, RebindFn>* t_Noted = nullptr;

// Notes every Ref made while a tree is copied; restores the previous state on exit, also when
// a copy constructor throws.
class RefNoting {
 public:
  // The previous state is kept because a component's copy constructor may itself instantiate a
  // tree; the outer copy then goes on noting.
  RefNoting() : m_PreviousFlag(t_CopyingTree), m_PreviousMap(t_Noted) {
    t_Noted = &m_Noted;
    t_CopyingTree = true;
  }
  ~RefNoting() { Stop(); }
  RefNoting(const RefNoting&) = delete;
  RefNoting& operator=(const RefNoting&) = delete;
  void Stop() {
    t_CopyingTree = m_PreviousFlag;
    t_Noted = m_PreviousMap;
  }
  const std::unordered_map<RefBase*, RebindFn>& noted() const { return m_Noted; }

 private:
  std::unordered_map<RefBase*, RebindFn> m_Noted;
  bool m_PreviousFlag;
  std::unordered_map<RefBase*, RebindFn>* m_PreviousMap;
};

// Maps original objects and components to their copies; null for an address outside the copied
// tree tells CopyTree to leave the Ref alone.
class CopyMap final : public RefRemap {
 public:
  void Add(const Object& original, Object& copy) { m_Map[&original] = &copy; }
  Object* CopyOf(const Object* original) const override {
    if (!original) return nullptr;
    auto it = m_Map.find(original);
    return it == m_Map.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> m_Map;
};

}  // namespace

void NoteCopiedRef(RefBase* ref, RebindFn rebind) {
  if (t_Noted) (*t_Noted)[ref] = rebind;
}

// A Ref that dies while noting is on has to leave the map, or CopyTree would rebind through a
// dangling pointer.
void ForgetCopiedRef(RefBase* ref) {
  if (t_Noted) t_Noted->erase(ref);
}

}  // namespace detail

GameObject& World::CopyTree(const GameObject& original, Transform* parent, const glm::vec3* position,
                            const glm::quat* rotation, const Component* component, Component** copyOfComponent) {
  HookScope scope(*this);
  std::vector<Component*> copied;
  detail::CopyMap remap;

  // 1. Copy objects and components, with no hooks yet: the copy wakes once it is whole.
  GameObject* root = nullptr;
  {
    detail::RefNoting noting;
    std::function<GameObject&(const GameObject&, GameObject*)> copyObject =
        [&](const GameObject& src, GameObject* parentCopy) -> GameObject& {
      GameObject& copy = NewObject(src.m_Name);
      copy.m_Tag = src.m_Tag;
      copy.m_Layer = src.m_Layer;
      copy.m_ActiveSelf = src.m_ActiveSelf;
      // Kept false until RefreshActive at the end, so GameObject::Find and the like skip the
      // half-built copy.
      copy.m_ActiveInHierarchy = false;
      copy.m_Transform.m_LocalPosition = src.m_Transform.m_LocalPosition;
      copy.m_Transform.m_LocalRotation = src.m_Transform.m_LocalRotation;
      copy.m_Transform.m_LocalScale = src.m_Transform.m_LocalScale;
      if (parentCopy) copy.m_Transform.Link(&parentCopy->m_Transform);
      remap.Add(src, copy);
      // By index: a copy constructor could add components to src, which would invalidate
      // iterators.
      for (std::size_t i = 0; i < src.m_Components.size(); ++i) {
        const Component& c = *src.m_Components[i];
        if (c.IsDestroying() || c.m_Destroyed) continue;
        std::unique_ptr<Component> clone;
        try {
          // AddComponent sets m_Cloner for copy-constructible types; others depend on Clone(),
          // which may give null.
          clone = c.m_Cloner ? c.m_Cloner(c) : c.Clone();
        } catch (const std::exception& e) {
          Log::Error("Copying {0} on '{1}' failed: {2}; the copy goes without it", detail::TypeName(typeid(c)),
                     src.m_Name, e.what());
          continue;
        }
        if (!clone) {
          Log::Error(
              "{0} on '{1}' cannot be copied (it has no copy constructor and no Clone); the copy goes "
              "without it",
              detail::TypeName(typeid(c)), src.m_Name);
          continue;
        }
        // AddComponent normally sets these, and a clone does not pass through it. Handing on
        // m_Cloner lets the copy be instantiated in turn.
        clone->m_Hooks = c.m_Hooks;
        clone->m_TypeId = c.m_TypeId;  // Clone() makes the same type
        clone->m_Cloner = c.m_Cloner;
        clone->m_Enabled = c.m_Enabled;
        // Both records are made before Attach takes ownership, as clone is null after the move.
        remap.Add(c, *clone);
        copied.push_back(clone.get());
        copy.Attach(std::move(clone), false);
      }
      for (const Transform* child : src.m_Transform.m_Children)
        if (!child->m_Owner->IsDestroying()) copyObject(*child->m_Owner, &copy);
      return copy;
    };
    root = &copyObject(original, nullptr);
    // Noting ends before the loop, since a Ref noted or forgotten during a rebind would change the
    // map being walked.
    noting.Stop();
    // 2. Refs copied along that point inside the original tree now point into the copy.
    for (const auto& [ref, rebind] : noting.noted()) {
      const auto& anchor = ref->Anchor();
      // A Ref to a child in the tree moves to the copied child; one that is empty or points
      // outside finds no copy and stays as it is.
      if (Object* copy = remap.CopyOf(anchor ? anchor->target : nullptr)) rebind(*ref, copy);
    }
  }
  // Runs once the whole tree is in remap, so a component can look up a copy whatever the order of
  // copying.
  for (Component* c : copied) detail::CallHook(*c, "RemapRefs", [&] { c->RemapRefs(remap); });
  if (component && copyOfComponent) *copyOfComponent = static_cast<Component*>(remap.CopyOf(component));

  // 3. Place it, then wake it: Awake and OnEnable run in tree order if it is active.
  if (parent && parent->m_Owner->m_Destroyed) {
    Log::Error("Instantiate: the parent '{0}' is destroyed; the copy of '{1}' stays at the root",
               parent->m_Owner->m_Name, original.m_Name);
    parent = nullptr;
  }
  // Linked first so that position and rotation are set with the parent in place.
  if (parent) root->m_Transform.Link(parent);
  if (position) root->m_Transform.SetPosition(*position);
  if (rotation) root->m_Transform.SetRotation(*rotation);
  // Under an inactive parent, or with the original's own flag off, no Awake runs here; it waits
  // until the copy becomes active.
  root->RefreshActive();
  return *root;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  return CopyTree(original, parent, nullptr, nullptr, nullptr, nullptr);
}

GameObject& World::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
  return CopyTree(original, parent, &position, &rotation, nullptr, nullptr);
}

// Copies the component's whole object with its children. The result is null when that component
// could not be copied, although the new object exists.
Component* World::InstantiateComponent(const Component& component, Transform* parent) {
  Component* copy = nullptr;
  CopyTree(component.gameObject(), parent, nullptr, nullptr, &component, &copy);
  return copy;
}

}  // namespace engine
