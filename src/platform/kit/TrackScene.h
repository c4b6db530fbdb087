#pragma once
// A track's scene: what BuildTrackScene makes from a track file, and the component on its root
// object through which the race scene and the cars find its parts.
//
// The scene's objects (children of the root "Track <SceneName>"):
//   "Walls"            tag TrackScene::kWallTag, layer Border, with a child "Wall <name>" per
//                      border: a static ChainCollider; the outer and inner loops are one-sided,
//                      solid on the track's side, other chains solid from both sides
//   "Start Positions"  one child "Start Position <i>" per grid slot, in race order, placed and
//                      turned as the slot (the race controller's CarPositions)
//   "Finish Line"      a trigger strip across the road, layer Trigger
//   "Speed Limit ..."  a LimitSpeedTriggerZone each with its trigger polygon, layer Trigger
//   one object per tagged object, with its tag and polygon: trigger zones on layer Trigger,
//   solid obstacles on layer ResetDrift
// Zones and objects sit at their polygon's centre.
// The root holds the PositioningSystem (the route) and the TrackScene (the data and the ground
// map, GroundLayerAt, which cars use to find the ground under a wheel).
//
// RegisterTrackScenes makes every sound track file of content/tracks loadable as an engine
// scene by its scene name; files with faults are left out, and their faults are returned.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/kit/GroundMap.h"
#include "platform/kit/TrackData.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
class SceneState;
}

namespace kit {

class PositioningSystem;

class TrackScene : public engine::Component {
 public:
  static constexpr const char* kWallTag = "TrackBorder";
  static constexpr const char* kFinishLineName = "Finish Line";

  TrackScene() = default;
  TrackScene(const TrackScene&) = default;

  // The track scene of the current game, or nullptr.
  static TrackScene* Current();

  const TrackData& Data() const { return *m_Track; }
  const GroundMap& Ground() const { return *m_Ground; }
  // The same map, for a car to keep (it reads it every physics step, without a call through
  // the scene).
  const std::shared_ptr<const GroundMap>& SharedGround() const { return m_Ground; }
  int GroundLayerAt(const glm::vec3& worldPoint) const { return m_Ground->LayerAt(worldPoint); }
  const std::vector<engine::Ref<engine::GameObject>>& StartPositions() const { return m_StartPositions; }
  PositioningSystem* Positioning() const { return m_Positioning.Get(); }

  void Awake() override;
  void OnDestroy() override;

 private:
  friend engine::GameObject& BuildTrackScene(engine::World& world, const TrackData& track);

  std::shared_ptr<const TrackData> m_Track = std::make_shared<TrackData>();
  std::shared_ptr<const GroundMap> m_Ground = std::make_shared<GroundMap>();
  std::vector<engine::Ref<engine::GameObject>> m_StartPositions;
  engine::Ref<PositioningSystem> m_Positioning;
};

// Makes the track's objects in the world (into the scene being built); returns the root.
engine::GameObject& BuildTrackScene(engine::World& world, const TrackData& track);

// Adds a layer's own objects to a track scene once its track objects are built (given the root).
using TrackSceneExtras = std::function<void(engine::World& world, engine::GameObject& root)>;

// Registers the scenes of the folder's sound track files; returns the faults of the others.
// `extras`, when given, runs in every scene's builder after the track's objects.
std::vector<std::string> RegisterTrackScenes(engine::SceneState& scenes, const std::filesystem::path& contentDir,
                                             TrackSceneExtras extras = {});

// Registers a scene for each of these tracks (already loaded and judged sound), by scene name.
void RegisterTrackScenes(engine::SceneState& scenes, const std::vector<std::shared_ptr<const TrackData>>& tracks,
                         TrackSceneExtras extras = {});

// The layer number of a layer name the game uses ("Road", "Grass"...), or -1.
int GameLayerOf(const std::string& name);

}  // namespace kit
