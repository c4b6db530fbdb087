/*
 * Turns track data into a tree of game objects for physics and race logic, and registers a builder
 * for each track under its scene name. The folder form of RegisterTrackScenes loads and checks the
 * files, then hands each track without faults to the list form, whose callback runs
 * BuildTrackScene and then the optional extras. BuildTrackScene fills an inactive root with the
 * scene components, walls, start markers and trigger zones, and activates it last. TrackScene
 * publishes itself as the current instance in Awake and withdraws in OnDestroy.
 */
#include "platform/kit/TrackScene.h"

#include "common/PhysicsLayers.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/LimitSpeedTriggerZone.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/detail/CurrentInstance.h"
#include "platform/kit/detail/TrackPhysics.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Plane.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace kit {
namespace {

// The mean of the corners, not the centroid of the area; an empty polygon gives (0, 0) instead of
// dividing by zero.
glm::vec2 Centre(const std::vector<glm::vec2>& polygon) {
  glm::vec2 sum(0.0f);
  for (auto p : polygon) sum += p;
  return polygon.empty() ? sum : sum / float(polygon.size());
}

engine::GameObject& Child(engine::World& world, engine::GameObject& parent, std::string name, int layer) {
  engine::GameObject& child = world.CreateObject(std::move(name), &parent.transform());
  child.SetLayer(layer);
  return child;
}

// Places the object at the polygon's centre and gives it the polygon as its collider.
physics::PolygonCollider& PolygonAt(engine::GameObject& object, const std::vector<glm::vec2>& polygon, bool trigger) {
  const glm::vec2 centre = Centre(polygon);
  object.transform().SetPosition(physics::ToWorld(centre));
  auto& collider = object.AddComponent<physics::PolygonCollider>();
  // Points are kept relative to the object, which already stands at the centre. Corners (0,0),
  // (4,0), (4,2), (0,2) have centre (2,1), so the first is stored as (-2,-1).
  for (auto p : polygon) collider.points.push_back(p - centre);
  collider.isTrigger = trigger;
  return collider;
}

}  // namespace

// An unknown layer name gives -1. GroundMap receives this function to turn layer names into
// numbers.
int GameLayerOf(const std::string& name) {
  const auto layer = PhysicsLayers::FromName(name);
  return layer ? *layer : -1;
}

TrackScene* TrackScene::Current() { return detail::CurrentInstance<TrackScene>::Get(); }

void TrackScene::Awake() { detail::CurrentInstance<TrackScene>::Set(this); }

void TrackScene::OnDestroy() { detail::CurrentInstance<TrackScene>::Leave(this); }

engine::GameObject& BuildTrackScene(engine::World& world, const TrackData& track) {
  engine::GameObject& root = world.CreateObject("Track " + track.SceneName);
  root.SetActive(false);  // woken once complete, so its components see the whole scene

  auto& positioning = root.AddComponent<PositioningSystem>();
  positioning.SetRoute(track.Waypoints, track.FinishLine, track.RouteTolerance);
  auto& scene = root.AddComponent<TrackScene>();
  // The scene holds its own copy, so m_Track does not depend on the caller's object outliving this
  // call.
  scene.m_Track = std::make_shared<const TrackData>(track);
  scene.m_Ground = std::make_shared<const GroundMap>(track, GameLayerOf);
  scene.m_Positioning = &positioning;

  engine::GameObject& walls = Child(world, root, "Walls", PhysicsLayers::Border);
  walls.SetTag(TrackScene::kWallTag);
  for (const TrackBorder& b : track.Borders) {
    engine::GameObject& wall = Child(world, walls, "Wall " + b.Name, PhysicsLayers::Border);
    wall.SetTag(TrackScene::kWallTag);
    auto& chain = wall.AddComponent<physics::ChainCollider>();
    physics::ChainShape shape = detail::WallChainOf(b);
    chain.points = std::move(shape.points);
    chain.loop = shape.loop;
    chain.oneSided = shape.oneSided;
    chain.friction = 0.4f;
  }

  engine::GameObject& grid = Child(world, root, "Start Positions", PhysicsLayers::Default);
  for (std::size_t i = 0; i < track.StartPositions.size(); ++i) {
    const TrackStartPosition& s = track.StartPositions[i];
    engine::GameObject& marker = Child(world, grid, fmt::format("Start Position {}", i), PhysicsLayers::Default);
    // Headings are in degrees in the track data, while the rotation takes radians: 90 becomes
    // about 1.571.
    marker.transform().SetPositionAndRotation(physics::ToWorld(s.Position),
                                              physics::YawRotation(s.Heading * physics::kDegToRad));
    // Added in file order, so an index here matches the number in the marker's name.
    scene.m_StartPositions.emplace_back(&marker);
  }

  engine::GameObject& finish = Child(world, root, TrackScene::kFinishLineName, PhysicsLayers::Trigger);
  // With an empty strip the finish object still exists under its name, but gets no collider.
  if (const std::vector<glm::vec2> strip = detail::FinishLineStrip(track.FinishLine); !strip.empty())
    PolygonAt(finish, strip, true);

  for (const TrackSpeedLimitZone& z : track.SpeedLimitZones) {
    engine::GameObject& zone = Child(world, root, "Speed Limit " + z.Name, PhysicsLayers::Trigger);
    PolygonAt(zone, z.Polygon, true);
    zone.AddComponent<LimitSpeedTriggerZone>(z.Limit, z.Brake);
  }
  for (const TrackTaggedObject& o : track.Objects) {
    engine::GameObject& object =
        Child(world, root, o.Name, o.Trigger ? PhysicsLayers::Trigger : PhysicsLayers::ResetDrift);
    object.SetTag(o.Tag);
    PolygonAt(object, o.Polygon, o.Trigger).friction = 0.5f;
  }
  // Keep this after the last child and field is set, since components woken earlier would see a
  // partial scene.
  root.SetActive(true);
  return root;
}

std::vector<std::string> RegisterTrackScenes(engine::SceneState& scenes, const std::filesystem::path& contentDir,
                                             TrackSceneExtras extras) {
  std::vector<std::string> faults;
  std::error_code ec;
  const auto folder = TrackFolder(contentDir);
  const std::vector<std::filesystem::path> files = TrackFiles(folder, ec);
  // An unreadable folder registers nothing, and its fault is only returned, not logged here.
  if (ec) return {folder.string() + ": cannot be read (" + ec.message() + ")"};
  for (const auto& file : files) {
    TrackLoadResult loaded = LoadTrackFile(file);
    auto found = CheckLoadedTrackFile(file, loaded);
    if (!found.empty()) {
      for (auto& f : found) engine::Log::Error("{0}", f);
      faults.insert(faults.end(), found.begin(), found.end());
      // One bad file does not stop the others. This skip also guards the dereference of
      // loaded.Track below, which needs a fault reported whenever no track was loaded.
      continue;
    }
    RegisterTrackScenes(scenes, {std::make_shared<const TrackData>(std::move(*loaded.Track))}, extras);
  }
  return faults;
}

void RegisterTrackScenes(engine::SceneState& scenes, const std::vector<std::shared_ptr<const TrackData>>& tracks,
                         TrackSceneExtras extras) {
  for (const auto& track : tracks) {
    // The shared pointer is captured by value, so the track lives as long as the callback, and
    // each run builds a new tree from the same data.
    scenes.Register(track->SceneName, [track, extras](engine::World& world) {
      engine::GameObject& root = BuildTrackScene(world, *track);
      if (extras) extras(world, root);
    });
  }
}

}  // namespace kit
