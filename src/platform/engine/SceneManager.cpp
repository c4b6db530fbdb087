/*
 * Queues scene loads and unloads and carries them out one at a time against the World's root
 * objects. LoadScene and UnloadScene check the name and add a request; RunPending later takes the
 * oldest and passes it to Load or Unload, which destroy roots, update the list of loaded scenes
 * and raise the events. Scenes are told apart by handle, and a root belongs to the scene whose
 * handle it carries. The static SceneManager functions forward to the current World's state.
 */
#include "platform/engine/SceneManager.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

SceneState::SceneState(World& world) : m_World(world) {
  // Starting with one scene gives m_Active a valid handle before anything is loaded.
  m_Loaded.push_back(Scene{m_NextHandle++, "Untitled"});
  m_Active = m_Loaded.front().handle;
}

void SceneState::Register(std::string name, SceneBuilder builder) {
  for (auto& [n, b] : m_Builders) {
    if (n == name) {
      // Replacing in place keeps the name's position in RegisteredNames.
      b = std::move(builder);
      return;
    }
  }
  m_Builders.emplace_back(std::move(name), std::move(builder));
}

bool SceneState::IsRegistered(const std::string& name) const {
  for (const auto& entry : m_Builders)
    if (entry.first == name) return true;
  return false;
}

void SceneState::Unregister(const std::string& name) {
  std::erase_if(m_Builders, [&name](const auto& entry) { return entry.first == name; });
}

std::vector<std::string> SceneState::RegisteredNames() const {
  std::vector<std::string> out;
  for (const auto& entry : m_Builders) out.push_back(entry.first);
  return out;
}

void SceneState::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '{0}' is not registered, so it cannot be loaded; register it with its builder first",
               name);
    return;
  }
  m_Pending.push_back(Request{name, mode, false});
  // During a frame, or while m_Depth is above 0, the request just stays queued, so callers can't
  // count on the scene being there on return.
  if (m_World.m_Depth == 0 && !m_World.m_InFrame) m_World.FlushDeferred();
}

void SceneState::UnloadScene(const std::string& name) {
  if (!GetSceneByName(name).IsValid()) {
    Log::Error("Scene '{0}' is not loaded, so it cannot be unloaded", name);
    return;
  }
  m_Pending.push_back(Request{name, LoadSceneMode::Additive, true});
  if (m_World.m_Depth == 0 && !m_World.m_InFrame) m_World.FlushDeferred();
}

void SceneState::RunPending() {
  if (m_Pending.empty()) return;
  // Copied and removed before it runs, since a builder or event handler may call LoadScene and
  // grow m_Pending meanwhile.
  const Request r = m_Pending.front();
  m_Pending.erase(m_Pending.begin());
  if (r.unload) {
    Unload(r.name);
  } else {
    Load(r);
  }
}

void SceneState::Load(const Request& r) {
  // A copy, so a builder that registers its own name again does not replace the function being
  // run.
  SceneBuilder builder;
  for (const auto& [n, b] : m_Builders)
    if (n == r.name) builder = b;
  if (r.mode == LoadSceneMode::Single) {
    for (GameObject* root : m_World.RootObjects()) {
      if (root->m_Scene == kKeepAliveSceneHandle) continue;
      m_World.MarkForDestroy(*root);
      m_World.DestroyNow(*root);
    }
    std::vector<Scene> old;
    // Emptied before the events are raised, so handlers of the unload no longer find the old
    // scenes by name or handle.
    old.swap(m_Loaded);
    for (const Scene& s : old) m_SceneUnloaded.Raise(s);
  }
  const Scene scene{m_NextHandle++, r.name};
  m_Loaded.push_back(scene);
  // An additive load leaves the active scene as it was.
  if (r.mode == LoadSceneMode::Single) m_Active = scene.handle;
  // Saved and put back afterwards, so m_Building names this scene only while its builder runs.
  const int outer = m_Building;
  m_Building = scene.handle;
  try {
    if (builder) builder(m_World);
  } catch (const std::exception& e) {
    // A failed build is not rolled back: the scene stays listed with whatever objects were made,
    // and the loaded event is still raised.
    Log::Error("Building scene '{0}' failed: {1}", r.name, e.what());
  }
  m_Building = outer;
  m_SceneLoaded.Raise(scene, r.mode);
}

void SceneState::Unload(const std::string& name) {
  const Scene scene = GetSceneByName(name);
  // Checked again because an earlier request may have removed it: of two queued unloads of one
  // scene, the second ends here quietly.
  if (!scene.IsValid()) return;
  // Keeps m_Loaded from running empty, which the front() below relies on. With A and B loaded and
  // A active, unloading A makes B active.
  if (m_Loaded.size() == 1) {
    Log::Error("Scene '{0}' is the only loaded scene and cannot be unloaded; load another one instead", name);
    return;
  }
  for (GameObject* root : m_World.RootObjects()) {
    if (root->m_Scene != scene.handle) continue;
    m_World.MarkForDestroy(*root);
    m_World.DestroyNow(*root);
  }
  std::erase_if(m_Loaded, [&](const Scene& s) { return s.handle == scene.handle; });
  if (m_Active == scene.handle) m_Active = m_Loaded.front().handle;
  m_SceneUnloaded.Raise(scene);
}

Scene SceneState::GetActiveScene() const { return GetSceneByHandle(m_Active); }

bool SceneState::SetActiveScene(const Scene& scene) {
  // Looked up by handle, so a Scene kept from before its unload is refused.
  if (!GetSceneByHandle(scene.handle).IsValid()) return false;
  m_Active = scene.handle;
  return true;
}

Scene SceneState::GetSceneAt(int index) const {
  if (index < 0 || index >= sceneCount()) return {};
  return m_Loaded[static_cast<std::size_t>(index)];
}

Scene SceneState::GetSceneByName(const std::string& name) const {
  // The same name can be loaded twice additively; the one loaded first is found, and so is also
  // the first to be unloaded.
  for (const Scene& s : m_Loaded)
    if (s.name == name) return s;
  return {};
}

Scene SceneState::GetSceneByHandle(int handle) const {
  // This scene is never in m_Loaded, so it is found by handle but not by name or index.
  if (handle == kKeepAliveSceneHandle) return Scene{kKeepAliveSceneHandle, "DontDestroyOnLoad"};
  for (const Scene& s : m_Loaded)
    if (s.handle == handle) return s;
  return {};
}

std::vector<GameObject*> SceneState::GetRootObjects(const Scene& scene) const {
  std::vector<GameObject*> out;
  for (GameObject* root : m_World.RootObjects())
    if (root->m_Scene == scene.handle && !root->IsDestroying()) out.push_back(root);
  return out;
}

void SceneState::DontDestroyOnLoad(GameObject& object) {
  // Load and Unload look only at the handle on root objects, so the mark has to go on the topmost
  // parent and keeps its whole tree.
  Transform* t = &object.transform();
  while (t->parent()) t = t->parent();
  t->gameObject().m_Scene = kKeepAliveSceneHandle;
}

void SceneManager::Register(std::string name, SceneBuilder builder) {
  World::Current().scenes().Register(std::move(name), std::move(builder));
}
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  World::Current().scenes().LoadScene(name, mode);
}
void SceneManager::UnloadScene(const std::string& name) { World::Current().scenes().UnloadScene(name); }
Scene SceneManager::GetActiveScene() { return World::Current().scenes().GetActiveScene(); }
int SceneManager::sceneCount() { return World::Current().scenes().sceneCount(); }
Scene SceneManager::GetSceneAt(int index) { return World::Current().scenes().GetSceneAt(index); }
Scene SceneManager::GetSceneByName(const std::string& name) { return World::Current().scenes().GetSceneByName(name); }
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return World::Current().scenes().sceneLoaded(); }
Event<Scene>& SceneManager::sceneUnloaded() { return World::Current().scenes().sceneUnloaded(); }

// Uses the object's own World, which need not be the current one.
void DontDestroyOnLoad(GameObject& object) { object.world().scenes().DontDestroyOnLoad(object); }

}  // namespace engine
