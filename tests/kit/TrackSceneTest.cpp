/*
 * Loads shipped tracks as scenes by name and compares what appears in the world with the track
 * data behind it: grid markers, route, speed zones, tagged walls and road layer. Tests that drive
 * register the track files, load a scene and then read it through TrackScene::Current(), in that
 * order. They give rigid bodies a starting speed, step the world and use the border polygons to
 * see whether the walls held. One test registers a directory of its own to see how a faulty file
 * is reported.
 */
#include "engine/EngineFixture.h"
#include "common/PhysicsLayers.h"
#include "platform/engine/Log.h"
#include "platform/kit/LimitSpeedTriggerZone.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/detail/PlanarGeometry.h"
#include "platform/physics/Plane.h"

#include <glm/geometric.hpp>

#include <fstream>

namespace {

using TrackSceneTest = enginetest::EngineTest;

TEST_F(TrackSceneTest, EveryShippedTrackIsASceneByItsName) {
  // The returned list holds one text for each file that was refused, so empty means that every
  // track file in the content directory was accepted.
  EXPECT_TRUE(kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR).empty());
  for (const char* name : {"CoastlineCircuit", "HairpinValley", "DriftPark"}) EXPECT_TRUE(world.scenes().IsRegistered(name));

  engine::SceneManager::LoadScene("HairpinValley");
  kit::TrackScene* scene = kit::TrackScene::Current();
  ASSERT_NE(scene, nullptr);
  const kit::TrackData& data = scene->Data();
  EXPECT_EQ(data.SceneName, "HairpinValley");

  // The grid: one marker per slot, in order, placed and turned as the slot.
  ASSERT_EQ(scene->StartPositions().size(), data.StartPositions.size());
  for (std::size_t i = 0; i < data.StartPositions.size(); ++i) {
    const engine::Transform& marker = scene->StartPositions()[i]->transform();
    EXPECT_EQ(scene->StartPositions()[i]->name(), "Start Position " + std::to_string(i));
    // A slot's Position lies in the ground plane: its y is the world's z.
    EXPECT_NEAR(marker.position().x, data.StartPositions[i].Position.x, 1e-3f);
    EXPECT_NEAR(marker.position().z, data.StartPositions[i].Position.y, 1e-3f);
    // Heading is in degrees, 0 along +z and 90 along +x: sin 90 = 1 and cos 90 = 0 give (1, 0, 0).
    // The dot product of two unit vectors is 1 only when they agree, and the tolerance of 1e-4
    // lets them differ by about 0.8 degrees.
    const float yaw = glm::radians(data.StartPositions[i].Heading);
    EXPECT_NEAR(glm::dot(marker.forward(), glm::vec3(std::sin(yaw), 0, std::cos(yaw))), 1.0f, 1e-4f);
  }
  // The route starts at the finish line, the pole slot a few metres behind it.
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  ASSERT_FALSE(route.Empty());
  const glm::vec2 finish = (data.FinishLine.From + data.FinishLine.To) * 0.5f;
  const glm::vec3 origin = route.GetRoutePoint(0.0f).position;
  EXPECT_LT(glm::length(glm::vec2(origin.x, origin.z) - finish), 0.5f);
  // Distances run from 0 at the line up to Length, so a slot behind the line has a large distance,
  // not a negative one: 8 m behind gives Length - 8, which passes the bound of Length - 20.
  const float pole = route.Project(data.StartPositions[0].Position).distance;
  EXPECT_GT(pole, route.Length() - 20.0f);

  EXPECT_EQ(world.FindObjectsOfType<kit::LimitSpeedTriggerZone>().size(), data.SpeedLimitZones.size());
  EXPECT_NE(engine::GameObject::FindWithTag("ResetDriftCollision"), nullptr);
  EXPECT_NE(engine::GameObject::FindWithTag(kit::TrackScene::kWallTag), nullptr);
  for (const auto& w : data.Waypoints) EXPECT_EQ(scene->GroundLayerAt({w.x, 0, w.y}), PhysicsLayers::Road);

  // Another track replaces it.
  engine::SceneManager::LoadScene("DriftPark");
  // Current() is asked again because scene and data above belong to the track that was loaded
  // before.
  ASSERT_NE(kit::TrackScene::Current(), nullptr);
  EXPECT_EQ(kit::TrackScene::Current()->Data().SceneName, "DriftPark");
}

TEST_F(TrackSceneTest, BadTrackFilesAreLeftOutWithTheirFaults) {
  const auto dir = std::filesystem::temp_directory_path() / "countersteer-track-scene-test";
  std::filesystem::create_directories(dir / "tracks");
  const auto good = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, "DriftPark"));
  ASSERT_TRUE(good.Track);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before RegisterTrackScenes reads it.
  std::ofstream(dir / "tracks" / "DriftPark.json") << kit::TrackToJson(*good.Track);
  // A copy of a valid track with only its name and waypoint count changed. Two waypoints are one
  // short of the minimum, so exactly one fault is expected.
  kit::TrackData bad = *good.Track;
  bad.SceneName = "Broken";
  bad.Waypoints.resize(2);
  std::ofstream(dir / "tracks" / "Broken.json") << kit::TrackToJson(bad);

  // The capture has to exist before the registration, which logs the error.
  engine::LogCapture log;
  const auto faults = kit::RegisterTrackScenes(world.scenes(), dir);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("Broken.json: has fewer than 3 waypoints"), std::string::npos) << faults[0];
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Broken.json"));
  // A refused file does not keep the others in the directory from being registered.
  EXPECT_TRUE(world.scenes().IsRegistered("DriftPark"));
  EXPECT_FALSE(world.scenes().IsRegistered("Broken"));
  std::filesystem::remove_all(dir);
}

}  // namespace

#include "platform/kit/AIControlBase.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"

namespace {

// Records what the scene does to a car and never steers or brakes, so the body keeps the motion
// the test gave it until something in the world changes it.
class Driver : public kit::AIControlBase {
 public:
  bool limited = false;
  float limit = 0.0f;
  std::vector<std::string> hitTags;
  void FixedUpdate() override {
    // The limit is polled at each fixed step. Once set, limited stays true after the car has left
    // the zone, and limit keeps the last value seen, so both can be read when the run is over.
    if (HasLimit()) {
      limited = true;
      limit = SpeedLimit;
    }
  }
  void OnCollisionEnter(const engine::Collision& c) override {
    // Tags are kept in the order of contact, so front() is the first thing hit. A collision
    // without a game object adds nothing.
    if (c.gameObject) hitTags.push_back(c.gameObject->tag());
  }
};

TEST_F(TrackSceneTest, WallsStopCarsAndZonesReachTheirDrivers) {
  kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
  engine::SceneManager::LoadScene("HairpinValley");
  const kit::TrackScene& scene = *kit::TrackScene::Current();
  const engine::Transform& pole = scene.StartPositions()[0]->transform();

  engine::GameObject& car = world.CreateObject("car");
  car.SetLayer(PhysicsLayers::Car);
  // Taking the marker's rotation as well as its position makes pole.forward() the car's own
  // forward direction for the velocity set below.
  car.transform().SetPositionAndRotation(pole.position(), pole.rotation());
  auto& body = car.AddComponent<physics::Rigidbody>();
  body.SetMass(1200.0f);
  body.SetContinuous(true);
  car.AddComponent<physics::BoxCollider>().size = {1.8f, 4.3f};
  Driver& driver = car.AddComponent<Driver>();
  body.SetVelocity(pole.forward() * 30.0f);  // straight on into the first hairpin

  Frames(300);
  EXPECT_TRUE(driver.limited);  // went through the braking zone before the hairpin
  // Exact comparison works because 55 is a whole number that a float holds without rounding. It
  // also requires that no zone with a different limit was the last one met.
  EXPECT_EQ(driver.limit, 55.0f);
  ASSERT_FALSE(driver.hitTags.empty());
  EXPECT_EQ(driver.hitTags.front(), kit::TrackScene::kWallTag);
  // Still inside the outer wall.
  const auto& outer = scene.Data().Borders[0].Points;
  // Only the car's centre is tested, so a corner of its box may touch the wall.
  EXPECT_TRUE(kit::detail::PointInPolygon(physics::ToPlane(car.transform().position()), outer));
}

}  // namespace

namespace {

// Height is dropped: the point is projected to the ground plane in which the border polygons are
// defined.
bool Inside(const std::vector<glm::vec2>& poly, glm::vec3 at) {
  return kit::detail::PointInPolygon(physics::ToPlane(at), poly);
}

TEST_F(TrackSceneTest, FastCarsStayBetweenTheWallsOnBothSides) {
  kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
  engine::SceneManager::LoadScene("DriftPark");
  const kit::TrackData& data = kit::TrackScene::Current()->Data();
  const auto& outer = data.Borders[0].Points;
  const auto& inner = data.Borders[1].Points;
  std::vector<engine::GameObject*> cars;
  for (int i = 0; i < 6; ++i) {
    // From waypoints round the track, straight at the nearest point of one wall or the other.
    const glm::vec2 from = data.Waypoints[static_cast<std::size_t>(i) * data.Waypoints.size() / 6];
    const auto& wall = i % 2 ? inner : outer;
    // The search begins with the first wall point, so the border must not be empty. It finds the
    // nearest corner point of the polygon, not the nearest spot on an edge.
    glm::vec2 target = wall[0];
    for (auto p : wall)
      if (glm::length(p - from) < glm::length(target - from)) target = p;
    engine::GameObject& car = world.CreateObject("car " + std::to_string(i));
    car.SetLayer(PhysicsLayers::Car);
    car.transform().SetPosition({from.x, 0, from.y});
    auto& body = car.AddComponent<physics::Rigidbody>();
    body.SetMass(1200.0f);
    body.SetContinuous(true);
    car.AddComponent<physics::BoxCollider>().size = {1.8f, 4.3f};
    // Needs a start that differs from the target, since a zero vector cannot be normalized.
    // Waypoints lie on the road, away from the border points.
    const glm::vec2 dir = glm::normalize(target - from);
    body.SetVelocity({dir.x * 70.0f, 0, dir.y * 70.0f});  // 250 km/h
    cars.push_back(&car);
  }
  Frames(100);
  for (engine::GameObject* car : cars) {
    const glm::vec3 at = car->transform().position();
    // The road is the ring between the two polygons, so a car that held its side is inside the
    // outer one and outside the inner one.
    EXPECT_TRUE(Inside(outer, at)) << car->name();
    EXPECT_FALSE(Inside(inner, at)) << car->name();
  }
}

}  // namespace
