// A shipped car as the game builds it (CarController on the engine), on a shipped track scene:
// it drives the route, stands on the road, and never leaves through the walls.

#include "common/PhysicsLayers.h"
#include "engine/EngineFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/detail/PlanarGeometry.h"
#include "platform/physics/Plane.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kit::detail::PointInPolygon;

// Fixture that loads one shipped track with its walls in place. The tests put a shipped car on the
// pole slot, drive it through its control inputs and check after every step that it is still
// between the borders.
class CarOnTrack : public enginetest::EngineTest {
 protected:
  // Set by SetUp once the scene is loaded, because the current track scene depends on that load.
  // The helpers below dereference it without a check.
  kit::TrackScene* track = nullptr;

  void SetUp() override {
    ASSERT_NE(GameBalance::B::Settings(), nullptr);
    ASSERT_TRUE(kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR).empty());
    engine::SceneManager::LoadScene("HairpinValley");
    track = kit::TrackScene::Current();
    ASSERT_NE(track, nullptr);
    // The scene's walls are chains of the physics layer.
    engine::GameObject* walls = engine::GameObject::FindWithTag(kit::TrackScene::kWallTag);
    ASSERT_NE(walls, nullptr);
    ASSERT_FALSE(walls->GetComponentsInChildren<physics::ChainCollider>().empty());
  }

  // Puts a car with the preset's own config and body on the first start slot. Layer and pose are
  // set before the controller is added, so the controller starts on the slot. Each call uses the
  // same slot, so an earlier car has to be gone first.
  kit::CarController& ShippedCar(const char* asset) {
    auto preset = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>(asset);
    EXPECT_TRUE(preset);
    engine::GameObject& go = world.CreateObject(asset);
    go.SetLayer(PhysicsLayers::Car);
    const engine::Transform& slot = track->StartPositions()[0]->transform();
    go.transform().SetPositionAndRotation(slot.position(), slot.rotation());
    return go.AddComponent<kit::CarController>(preset->CarTemplate().config, preset->CarTemplate().body);
  }

  // Falls back to the first border when none has the outer role, so the track data must hold at
  // least one border.
  const std::vector<glm::vec2>& Outer() const {
    for (const auto& b : track->Data().Borders)
      if (b.Role == kit::BorderRole::Outer) return b.Points;
    return track->Data().Borders.front().Points;
  }
  // Tests only the car's origin in plan view: inside the outer border and outside every inner one.
  // A body corner overlapping a border does not count as leaving.
  bool OnTrack(const kit::CarController& car) const {
    const glm::vec2 p = physics::ToPlane(car.transform().position());
    if (!PointInPolygon(p, Outer())) return false;
    for (const auto& b : track->Data().Borders)
      if (b.Role == kit::BorderRole::Inner && PointInPolygon(p, b.Points)) return false;
    return true;
  }
};

TEST_F(CarOnTrack, AShippedCarDrivesTheRouteOnTheRoad) {
  kit::CarController& car = ShippedCar("Hatch");
  const kit::WaypointCircuit& route = kit::PositioningSystem::PositioningAndAiPath();
  world.Step(0.02f);
  for (const auto& w : car.WheelStates()) EXPECT_EQ(w.GroundLayer, PhysicsLayers::Road);

  float driven = 0.0f, last = route.Project(physics::ToPlane(car.transform().position())).distance;
  bool stayed = true;
  for (int i = 0; i < 1500; ++i) {  // 30 s
    const glm::vec2 p = physics::ToPlane(car.transform().position());
    const float along = route.Project(p).distance;
    float step = along - last;
    // The distance along the route drops back to zero at the lap line. On a 1000 m route, going
    // from 998 to 1 gives a step of -997, which becomes 3 m.
    if (step < -0.5f * route.Length()) step += route.Length();
    driven += step;
    last = along;
    // Aim a little ahead on the route; slow for what comes.
    const float speed = car.CurrentSpeed();
    // The look-ahead grows with speed, from 6 m at rest to 16 m at 20 m/s, which keeps the
    // steering steady when fast.
    const glm::vec3 aim = route.GetRoutePoint(along + 6.0f + 0.5f * speed).position;
    const glm::vec3 to = aim - car.transform().position();
    const glm::vec3 fwd = car.transform().forward(), right = car.transform().right();
    // Signed angle from the car's nose to the aim point, positive to the right. The steering below
    // reaches full lock at 25 degrees.
    const float angle = std::atan2(glm::dot(to, right), glm::dot(to, fwd)) * physics::kRadToDeg;
    const auto here = route.GetRoutePoint(along), ahead = route.GetRoutePoint(along + 30.0f);
    // The clamp matters because rounding can push the dot product of two unit vectors past 1,
    // where acos gives NaN.
    const float bend = std::acos(std::clamp(glm::dot(here.direction, ahead.direction), -1.0f, 1.0f));
    // Turning by bend radians over 30 m means a radius of 30 / bend, and sqrt(5 * radius) is the
    // speed that needs 5 m/s² sideways. A bend of 0.5 gives 60 m and about 17 m/s. The threshold
    // also avoids dividing by zero on a straight.
    const float target = bend > 0.05f ? std::sqrt(5.0f * 30.0f / bend) : 40.0f;
    car.UpdateControls(std::clamp(angle / 25.0f, -1.0f, 1.0f),
                       speed < target ? 1.0f : (speed > target + 2.0f ? -1.0f : 0.1f), false);
    world.Step(0.02f);
    // One step outside fails the test, even if the car comes back.
    stayed = stayed && OnTrack(car);
  }
  EXPECT_TRUE(stayed);
  // Progress along the route, not distance travelled, so weaving earns nothing. 400 m in 30 s is
  // an average of about 13 m/s.
  EXPECT_GT(driven, 400.0f);
}

TEST_F(CarOnTrack, FlatOutIntoTheWallsNeverLeavesTheTrack) {
  for (float turn : {90.0f, -90.0f, 45.0f, 150.0f}) {
    kit::CarController& car = ShippedCar("GT");
    int hits = 0;
    engine::Subscription sub = car.CollisionAction->Subscribe(
        [&](kit::CarController&, const engine::Collision&) { ++hits; });
    // Launched across the road at the car's top speed, then full throttle into whatever comes.
    car.transform().Rotate({0.0f, turn, 0.0f});
    world.Step(0.02f);
    // At 85 m/s the car moves 1.7 m per step, far enough to jump a thin wall if only its end
    // positions were tested.
    car.RB()->SetVelocity(car.transform().forward() * 85.0f);
    bool stayed = true;
    for (int i = 0; i < 300; ++i) {
      car.UpdateControls(0.2f, 1.0f, false);
      world.Step(0.02f);
      stayed = stayed && OnTrack(car);
    }
    EXPECT_TRUE(stayed) << "turned " << turn;
    // Without a hit the check above would prove nothing about the walls.
    EXPECT_GT(hits, 0) << "turned " << turn;
    // Frees the pole slot for the next angle's car.
    engine::Destroy(car.gameObject());
  }
}

}  // namespace
