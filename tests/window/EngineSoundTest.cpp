// The engine sound of a race car, mixed by the front end's audio player into memory (OpenAL
// Soft's loopback device): its pitch follows the engine's revolutions, so the note heard rises
// as the car revs up.

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/kit/CarController.h"
#include "platform/window/AudioPlayer.h"
#include "presentation/CarSoundController.h"
#include "scenes/CarEffectsSetup.h"
#include "settings/B.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;
constexpr float kToneHz = 400.0f;

// One second of a whole-number tone, so it loops without a seam, under the engine clip's name.
std::shared_ptr<engine::AudioClip> EngineTone() {
  auto clip = engine::AudioClip::Silent(scenes::RaceCarDresser::kEngineClip, 1.0f);
  clip->sampleRate = kRate;
  for (int i = 0; i < kRate; ++i)
    clip->samples.push_back(
        static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * static_cast<double>(kToneHz) * i / kRate)));
  return clip;
}

int UpwardCrossings(const std::vector<std::int16_t>& stereo) {
  int n = 0;
  for (std::size_t i = 2; i + 1 < stereo.size(); i += 2)
    if (stereo[i - 2] < 0 && stereo[i] >= 0) ++n;
  return n;
}

TEST(EngineSound, TheNoteHeardRisesWithTheRevolutions) {
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  std::string error;
  auto player = window::AudioPlayer::OpenLoopback(kRate, error);
  if (!player) GTEST_SKIP() << error;

  GameBalance::B::Settings();
  engine::AudioClips::Current().Register(EngineTone());
  scenes::BuildCarEffects(world);
  engine::GameObject& object = world.CreateObject("car");
  auto& car = object.AddComponent<kit::CarController>();
  world.CreateObject("ears", &object.transform()).AddComponent<engine::AudioListener>();

  // A tenth of a second of the mix after a frame: the note's frequency, in Hz.
  auto heard = [&] {
    world.Step(0.02f);
    player->Sync(world);
    player->Render(kRate / 20);  // let the pitch glide settle
    return static_cast<float>(UpwardCrossings(player->Render(kRate / 10))) * 10.0f;
  };
  heard();
  auto* sound = car.GetComponent<presentation::CarSoundController>();
  ASSERT_NE(sound, nullptr);
  const float idle = heard();
  EXPECT_NEAR(idle, kToneHz * sound->Pitch(), 25.0f);

  car.UpdateControls(0.0f, 1.0f, false);
  for (int i = 0; i < 100; ++i) world.Step(0.02f);
  const float revving = heard();
  EXPECT_GT(car.EngineRPM(), 2500.0f);
  EXPECT_NEAR(revving, kToneHz * sound->Pitch(), 30.0f);
  EXPECT_GT(revving, idle * 1.25f);
}

}  // namespace
