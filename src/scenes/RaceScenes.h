#pragma once
// The race scenes: one generic track scene per track file (the track's geometry with the race
// controller, the chase camera, the countdown and the race starter) and one scene per game
// regime (the regime's race user interface).
//
// Contract:
// - RegisterRaceScenes registers, under each sound track file's scene name, a scene that the
//   track's builder makes and the race objects complete; and, under each regime's
//   RegimeSceneName, its regime scene. Faulty track files are left out; their faults are
//   returned (and logged).
// - In a track scene the race controller wakes after the track exists, so its start positions
//   and positioning are set; computer cars get the AI driver.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneState;
class World;
class GameObject;
}  // namespace engine
namespace kit {
struct TrackData;
}

namespace scenes {

std::vector<std::string> RegisterRaceScenes(engine::SceneState& scenes, const std::filesystem::path& contentDir);

// The same from tracks the content check has already read and judged sound (CheckedTracks), so
// no file is read twice.
void RegisterRaceScenes(engine::SceneState& scenes, const std::map<std::string, std::shared_ptr<const kit::TrackData>>& tracks);

// Adds the race objects to a built track scene (whose root is given); returns the controller's
// object.
engine::GameObject& BuildRaceObjects(engine::World& world, engine::GameObject& trackRoot);

// The regime scene: the root of the regime's race interface.
void BuildRegimeScene(engine::World& world, const std::string& sceneName, bool drift);

}  // namespace scenes
