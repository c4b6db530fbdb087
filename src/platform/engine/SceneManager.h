#pragma once
// Scenes: named builder functions that create a scene's objects, loaded single or additive.
//
// Contract:
// - Register(name, builder) makes a scene loadable by name (a second Register replaces it).
// - LoadScene(name, mode) is carried out at the end of the frame (at once outside a frame;
//   see World.h), in the order asked. An unregistered name logs an error and changes nothing.
//   Single: every object of the loaded scenes is destroyed (OnDisable/OnDestroy as usual),
//   except objects kept with DontDestroyOnLoad; the loaded scenes are unloaded; then the new
//   scene is built and becomes the only loaded and the active scene.
//   Additive: the new scene is built beside the loaded ones; the active scene stays.
//   After building, sceneLoaded is raised with the scene and the mode.
// - An object belongs to the scene being built when it is created, else to the active scene.
//   A child belongs to its root's scene. At start a World has one empty scene, "Untitled".
// - DontDestroyOnLoad(object) moves the object's root to the keep-alive scene, which no load
//   unloads; it is not counted among the loaded scenes.
// - UnloadScene(name) destroys the objects of that loaded scene at the frame's end and raises
//   sceneUnloaded; the last loaded scene cannot be unloaded (an error is logged).

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace engine {

class World;
class GameObject;

enum class LoadSceneMode { Single, Additive };

struct Scene {
  int handle = 0;  // 0: no scene
  std::string name;
  bool IsValid() const { return handle != 0; }
  bool operator==(const Scene& o) const { return handle == o.handle; }
};

constexpr int kKeepAliveSceneHandle = -1;

using SceneBuilder = std::function<void(World&)>;

class SceneState {
 public:
  explicit SceneState(World& world);

  void Register(std::string name, SceneBuilder builder);
  bool IsRegistered(const std::string& name) const;
  // Forgets the builder (a loaded scene of that name stays loaded); unknown names do nothing.
  void Unregister(const std::string& name);
  std::vector<std::string> RegisteredNames() const;

  void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  void UnloadScene(const std::string& name);
  bool HasPendingLoads() const { return !m_Pending.empty(); }

  Scene GetActiveScene() const;
  bool SetActiveScene(const Scene& scene);  // false when the scene is not loaded
  int sceneCount() const { return static_cast<int>(m_Loaded.size()); }
  Scene GetSceneAt(int index) const;
  Scene GetSceneByName(const std::string& name) const;  // invalid when not loaded
  Scene GetSceneByHandle(int handle) const;
  const std::vector<Scene>& loadedScenes() const { return m_Loaded; }
  std::vector<GameObject*> GetRootObjects(const Scene& scene) const;

  void DontDestroyOnLoad(GameObject& object);

  Event<Scene, LoadSceneMode>& sceneLoaded() { return m_SceneLoaded; }
  Event<Scene>& sceneUnloaded() { return m_SceneUnloaded; }

  // The scene a new object joins now.
  int SceneForNewObject() const { return m_Building != 0 ? m_Building : m_Active; }

  // Carries out the loads asked so far. Used by the World at safe points.
  void RunPending();

 private:
  struct Request {
    std::string name;
    LoadSceneMode mode;
    bool unload;
  };
  void Load(const Request& r);
  void Unload(const std::string& name);

  World& m_World;
  std::vector<std::pair<std::string, SceneBuilder>> m_Builders;
  std::vector<Scene> m_Loaded;
  std::vector<Request> m_Pending;
  int m_Active = 0;
  int m_Building = 0;
  int m_NextHandle = 1;
  Event<Scene, LoadSceneMode> m_SceneLoaded;
  Event<Scene> m_SceneUnloaded;
};

// Static accessors on the current context's World.
struct SceneManager {
  static void Register(std::string name, SceneBuilder builder);
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static void UnloadScene(const std::string& name);
  static Scene GetActiveScene();
  static int sceneCount();
  static Scene GetSceneAt(int index);
  static Scene GetSceneByName(const std::string& name);
  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
};

void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
