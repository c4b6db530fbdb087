/*
 * Gives each test its own engine context and world, which the test steps by hand at 0.02 s a
 * frame. A test that wants sound, smoke or trails calls Effects() before it makes its cars and
 * then runs frames, since several parts appear or update only when the world steps. Hits are built
 * as plain collision values and passed straight to the controller or the car, so no physics
 * contact is needed.
 */
#pragma once
// A flat scene with the race's effects (scenes::BuildCarEffects) and cars made by hand, for the
// car presentation tests; collisions are handed to the cars as the physics would.

#include <gtest/gtest.h>

#include "platform/engine/Collision.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/kit/CarController.h"
#include "presentation/FXController.h"
#include "scenes/CarEffectsSetup.h"
#include "settings/B.h"

#include <string>

namespace presentationtest {

class PresentationTest : public ::testing::Test {
 protected:
  // These three depend on their order: the scope and the world both refer to the context, so it is
  // built first and destroyed last.
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  // Adding 0.5 rounds to the nearest frame; 0.3 s is 15 frames even if the float division falls
  // just short.
  void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

  // The effects of a race scene, with collision clips of known lengths.
  presentation::FXController& Effects() {
    // The settings and clips are in place before the effects are built.
    GameBalance::B::Settings();
    auto& clips = engine::AudioClips::Current();
    clips.Register(engine::AudioClip::Silent("HitWall", 0.3f));
    clips.Register(engine::AudioClip::Silent("HitCar", 0.3f));
    clips.Register(engine::AudioClip::Silent("HitBarrier", 0.3f));
    clips.Register(engine::AudioClip::Silent("Engine", 1.0f));
    clips.Register(engine::AudioClip::Silent("AsphaltSkid", 1.0f));
    clips.Register(engine::AudioClip::Silent("GravelSkid", 1.0f));
    return *scenes::BuildCarEffects(world).GetComponent<presentation::FXController>();
  }

  kit::CarController& Car(const std::string& name = "car", glm::vec3 at = glm::vec3(0.0f)) {
    engine::GameObject& go = world.CreateObject(name);
    go.SetLayer(8);
    go.transform().SetPosition(at);
    return go.AddComponent<kit::CarController>();
  }

  engine::GameObject& Struck(int layer) {
    engine::GameObject& go = world.CreateObject("struck");
    go.SetLayer(layer);
    return go;
  }

  static engine::Collision Hit(engine::GameObject& other, float speed, int contacts = 1) {
    engine::Collision c;
    c.gameObject = other;
    c.relativeVelocity = {speed, 0.0f, 0.0f};
    c.point = {1.0f, 0.0f, 2.0f};
    c.contactCount = contacts;
    return c;
  }
};

}  // namespace presentationtest
