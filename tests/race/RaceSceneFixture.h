#pragma once
// A race scene on a shipped track with the shipped content, stepped frame by frame: the track
// and regime scenes loaded through the loading screen, as the menus would have them loaded.

#include <gtest/gtest.h>

#include "ai/DriftAIControlll.h"
#include "common/Random.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/WorldLoading.h"
#include "race/GameController.h"
#include "race/RaceEntity.h"
#include "scenes/RaceScenes.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <vector>

namespace racetest {

class RaceSceneTest : public ::testing::Test {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  GameBalance::AssetDatabase& Assets() {
    GameBalance::B::Settings();
    return GameBalance::AssetDatabase::Current();
  }

  // Fills the loading parameters for a track preset and the player's car, and registers scenes.
  void Choose(const char* track, const char* car = "Hatch", std::uint64_t seed = 5) {
    common::Random::Current().Seed(seed);
    kit::WorldLoading::SetLoadingTrack(Assets().Find<GameBalance::TrackPreset>(track));
    kit::WorldLoading::SetPlayerCar(Assets().Find<GameBalance::CarPreset>(car));
    scenes::RegisterRaceScenes(world.scenes(), GameBalance::AssetDatabase::DefaultContentDir());
  }

  void Load() {
    kit::LoadingScreenUI::LoadScene(kit::WorldLoading::LoadingTrack()->SceneName(),
                                    kit::WorldLoading::RegimeSettings()->RegimeSceneName());
  }

  race::GameController& Controller() { return *race::GameController::Instance(); }

  // Every car races `laps` laps; the player's car drives itself.
  void Prepare(int laps = 1) {
    for (kit::CarController* car : race::GameController::AllCars())
      car->GetComponent<kit::PositioningCar>()->SetLapsCount(laps);
    kit::CarController* player = race::GameController::PlayerCar();
    player->gameObject().AddComponent<ai::DriftAIControlll>();
    player->GetComponent<kit::UserControl>()->SetEnabled(false);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }

  std::vector<glm::vec3> Positions() {
    std::vector<glm::vec3> out;
    for (kit::CarController* car : race::GameController::AllCars()) out.push_back(car->transform().position());
    return out;
  }
};

}  // namespace racetest
