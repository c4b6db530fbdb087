#include "platform/engine/GameObject.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/HookCall.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : m_World(&world), m_Name(std::move(name)), m_Transform(*this) {}

// Components go with the object; the tree links are the World's business (it detaches a
// destroyed tree before freeing it), so nothing here touches parents or children.
GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name) { return World::Current().CreateObject(std::move(name)); }

// The finders walk the World's objects in place (they are called per frame, say for the main
// camera): no list of all objects is built for them.
GameObject* GameObject::Find(const std::string& name) {
  for (const auto& go : World::Current().m_Objects)
    if (!go->IsDestroying() && go->activeInHierarchy() && go->m_Name == name) return go.get();
  return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  for (const auto& go : World::Current().m_Objects)
    if (!go->IsDestroying() && go->activeInHierarchy() && go->m_Tag == tag) return go.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  for (const auto& go : World::Current().m_Objects)
    if (!go->IsDestroying() && go->activeInHierarchy() && go->m_Tag == tag) out.push_back(go.get());
  return out;
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("Layer {0} for '{1}' is out of range 0..31; the layer stays {2}", layer, m_Name, m_Layer);
    return;
  }
  m_Layer = layer;
}

void GameObject::SetActive(bool active) {
  if (m_ActiveSelf == active) return;
  m_ActiveSelf = active;
  World::HookScope scope(*m_World);
  RefreshActive();
}

int GameObject::sceneHandle() const {
  const Transform* t = &m_Transform;
  while (t->parent()) t = t->parent();
  return t->gameObject().m_Scene;
}

std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  out.reserve(m_Components.size());
  for (const auto& c : m_Components)
    if (!c->m_Destroyed) out.push_back(c.get());
  return out;
}

void GameObject::Attach(std::unique_ptr<Component> component, bool runHooks) {
  Component& c = *component;
  c.m_GameObject = this;
  m_Components.push_back(std::move(component));
  m_World->Register(c);
  if (IsDestroying()) {
    // Goes with its object, without hooks; if the object is already through its destruction,
    // the component is through too, so the sweep frees it with the object.
    c.MarkDestroying();
    if (m_Destroyed) {
      c.m_Destroyed = true;
      c.CutAnchor();
      m_World->m_NeedsSweep = true;
    }
    return;
  }
  if (runHooks) {
    World::HookScope scope(*m_World);
    RefreshComponent(c);
  }
}

void GameObject::DestroyComponent(Component& component) { m_World->Destroy(component); }

void GameObject::OnParentChanged() {
  World::HookScope scope(*m_World);
  RefreshActive();
}

void GameObject::RefreshActive() {
  const Transform* parent = m_Transform.parent();
  const bool now = m_ActiveSelf && (!parent || parent->gameObject().m_ActiveInHierarchy);
  const bool was = m_ActiveInHierarchy;
  m_ActiveInHierarchy = now;
  if (was && !now)
    for (const auto& c : m_Components) m_World->m_Routines.StopAll(*c);
  // By index: hooks may add components to this object.
  for (std::size_t i = 0; i < m_Components.size(); ++i) RefreshComponent(*m_Components[i]);
  const std::vector<Transform*> children = m_Transform.children();  // hooks may reparent
  for (Transform* child : children)
    if (child->parent() == &m_Transform) child->gameObject().RefreshActive();
}

void GameObject::RefreshComponent(Component& c) {
  if (c.IsDestroying() || c.m_Destroyed) return;
  if (m_ActiveInHierarchy && !c.m_Awoken) {
    c.m_Awoken = true;
    detail::CallHook(c, "Awake", [&] { c.Awake(); });
    if (c.IsDestroying()) return;
  }
  const bool want = m_ActiveInHierarchy && c.m_Enabled;
  if (want && !c.m_Live) {
    c.m_Live = true;
    if (!c.m_Started) m_World->EnqueueStart(c);
    detail::CallHook(c, "OnEnable", [&] { c.OnEnable(); });
  } else if (!want && c.m_Live) {
    c.m_Live = false;
    detail::CallHook(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

}  // namespace engine
