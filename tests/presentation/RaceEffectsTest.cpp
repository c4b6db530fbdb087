// A whole drift race with its effects: the drifting cars smoke where their wheels slip, on the
// system of the ground under each wheel, take trails while they slip and give them back after,
// and every car has its tilt, engine and shadow.

#include "../race/RaceSceneFixture.h"

#include "common/MaskExtentions.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/TrailRenderer.h"
#include "platform/kit/Wheel.h"
#include "presentation/BodyTilt.h"
#include "presentation/CarSoundController.h"
#include "presentation/FXController.h"
#include "scenes/CarEffectsSetup.h"

#include <set>

namespace {

using racetest::RaceSceneTest;

// True when some particle has its origin within 1e-4 of the point; the particles are searched one
// by one.
bool HasParticleAt(const engine::ParticleSystem& system, const glm::vec3& at) {
  for (const engine::Particle& p : system.particles())
    if (glm::distance(p.origin, at) < 1e-4f) return true;
  return false;
}

// After each frame every wheel of every car must be in one of two states: gripping with no trail,
// or slipping with a trail fixed to it and smoke at its contact point.
TEST_F(RaceSceneTest, DriftingCarsSmokeOnTheirGroundAndTakeAndGiveBackTrails) {
  Choose("DriftPark");
  Load();
  Prepare();
  presentation::FXController* fx = presentation::FXController::Instance();
  ASSERT_NE(fx, nullptr);
  Frames(200);  // the countdown, and away
  for (kit::CarController* car : race::GameController::AllCars()) {
    EXPECT_NE(car->GetComponent<presentation::BodyTilt>(), nullptr);
    ASSERT_NE(car->GetComponent<presentation::CarSoundController>(), nullptr);
    EXPECT_TRUE(car->GetComponent<presentation::CarSoundController>()->EngineSource->isPlaying());
    EXPECT_NE(car->transform().Find(scenes::RaceCarDresser::kShadowName), nullptr);
  }

  int slippingWheels = 0;
  // Holds each different trail seen on a wheel, so a trail kept for many frames counts once.
  std::set<const engine::TrailRenderer*> handedOut;
  for (int frame = 0; frame < 1000; ++frame) {
    Frames(1);
    for (kit::CarController* car : race::GameController::AllCars())
      for (auto position : {kit::WheelPosition::FrontLeft, kit::WheelPosition::FrontRight,
                            kit::WheelPosition::RearLeft, kit::WheelPosition::RearRight}) {
        kit::Wheel* wheel = car->GetWheel(position);
        ASSERT_NE(wheel, nullptr);
        if (!wheel->IsSlipping()) {
          EXPECT_FALSE(*wheel->Trail) << "a wheel that grips again has given its trail back";
          continue;
        }
        ++slippingWheels;
        ASSERT_TRUE(*wheel->Trail) << "a slipping wheel draws a trail";
        handedOut.insert(wheel->Trail->Get()->GetComponent<engine::TrailRenderer>());
        EXPECT_TRUE(wheel->Trail->Get()->transform().IsChildOf(wheel->transform()));
        const kit::WheelState& state = wheel->State();
        // The layer under this wheel decides the system, so two wheels of one car may smoke on
        // different ones in the same frame.
        const bool ground = MaskExtentions::LayerInMask(fx->GroundMask, state.GroundLayer);
        const engine::ParticleSystem* right = ground ? fx->GetGroundParticles() : fx->GetAspahaltParticles();
        const engine::ParticleSystem* wrong = ground ? fx->GetAspahaltParticles() : fx->GetGroundParticles();
        EXPECT_TRUE(HasParticleAt(*right, state.GroundPoint)) << "layer " << state.GroundLayer;
        // The same point must be missing from the other system, or a wheel that smoked on both
        // would pass.
        EXPECT_FALSE(HasParticleAt(*wrong, state.GroundPoint)) << "layer " << state.GroundLayer;
      }
  }
  // The checks in the loop say nothing if no wheel ever slips, so these totals prove that they ran
  // often enough.
  EXPECT_GT(slippingWheels, 100) << "the computer drivers drift";
  EXPECT_GT(fx->GetAspahaltParticles()->emittedCount(), 100u);
  // One car can hold at most four trails at a time, one on each wheel, so more than four shows
  // that trails go to several cars or are handed out afresh.
  EXPECT_GT(handedOut.size(), 4u);
  EXPECT_FALSE(fx->FreeTrails->empty()) << "released trails faded and came back to the pool";
  // A trail waiting in the pool must be switched off and empty; leftover points would be drawn
  // from its old place when the next wheel takes it.
  for (const auto& trail : *fx->FreeTrails) {
    EXPECT_FALSE(trail->gameObject().activeSelf());
    EXPECT_EQ(trail->positionCount(), 0u);
  }
}

}  // namespace
