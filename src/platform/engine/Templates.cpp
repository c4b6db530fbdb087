/*
 * Keeps template objects by name and builds those that have a builder lazily, when a lookup finds
 * no live object.
 */
#include "platform/engine/Templates.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace engine {

Templates& Templates::Current() { return Context().Get<Templates>(); }

void Templates::Register(const std::string& name, Builder build) { m_Entries[name] = Entry{std::move(build), {}}; }

void Templates::Register(const std::string& name, GameObject& object) {
  object.SetActive(false);
  DontDestroyOnLoad(object);
  m_Entries[name] = Entry{nullptr, Ref<GameObject>(&object)};
}

GameObject* Templates::Find(const std::string& name) {
  auto it = m_Entries.find(name);
  if (it == m_Entries.end()) return nullptr;
  Entry& e = it->second;
  if (GameObject* built = e.object.Get(); built && !built->IsDestroying()) return built;
  // An entry registered from an existing object has no builder, so nothing can replace that object
  // once it is gone.
  if (!e.build) return nullptr;
  GameObject& root = World::Current().CreateObject(name);
  root.SetActive(false);
  DontDestroyOnLoad(root);
  // Stored before the builder runs, so a builder that looks up its own name gets this object
  // instead of recursing.
  e.object = Ref<GameObject>(&root);
  e.build(root);
  return &root;
}

}  // namespace engine
