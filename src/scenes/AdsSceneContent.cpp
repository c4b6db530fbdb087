/*
 * Turns the race controller's state into global events and wires the ad script that reacts to
 * them. RaceAdCues polls the controller each frame, while the menu cue comes from a scene-loaded
 * subscription. The state machine built in AddAdsObjects waits for those events and asks the
 * current AdManager for the ad.
 */
#include "scenes/AdsSceneContent.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/scripting/EventBus.h"
#include "platform/scripting/StateMachine.h"
#include "race/GameController.h"
#include "services/AdManager.h"
#include "services/AdsScript.h"
#include "services/IAPManageer.h"
#include "settings/B.h"
#include "settings/GameSettings.h"

namespace scenes {

namespace {

std::string MenuSceneName() {
  const GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  return game ? game->MainMenuSceneName() : std::string("MainMenuScene");
}

}  // namespace

void RaceAdCues::Awake() {
  m_Run->loaded = world().scenes().sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name == MenuSceneName()) scripting::BroadcastAll(kMenuLoadedEvent);
  });
}

void RaceAdCues::Update() {
  Run& run = *m_Run;
  // Without a controller there is no race to report; clearing both flags lets the next race be
  // announced again.
  if (!race::GameController::Instance()) {
    run.started = run.ended = false;
    return;
  }
  if (!run.started && race::GameController::RaceIsStarted()) {
    run.started = true;
    scripting::BroadcastAll(kRaceStartedEvent);
  }
  // Checked after the start, so if both show up in one frame the script still hears the start
  // first and ends in RaceOver.
  if (!run.ended && race::GameController::RaceIsEnded()) {
    run.ended = true;
    scripting::BroadcastAll(kRaceEndedEvent);
  }
}

void AddAdsObjects(engine::World& world) {
  engine::GameObject& object = world.CreateObject("AdManager");
  // Taken before the manager is added: that call may destroy the object, so this reference is
  // tested before anything else touches it.
  const engine::Ref<engine::GameObject> kept = &object;
  AdManager* manager = &object.AddComponent<AdManager>();
  // A duplicate removed its object (at once, or at the frame's end): add nothing to it.
  if (!kept || kept->IsDestroying() || AdManager::Instance() != manager) return;
  object.AddComponent<IAPManageer>();
  object.AddComponent<AdsScript>();
  object.AddComponent<RaceAdCues>();
  auto& script = object.AddComponent<scripting::StateMachine>();
  script.startState = "Idle";
  script.AddTransition("Idle", kRaceEndedEvent, "RaceOver");
  script.AddTransition("RaceOver", kRaceStartedEvent, "Idle");
  script.AddTransition("RaceOver", kMenuLoadedEvent, "Interstitial");
  script.AddAction<scripting::CallAction>("Interstitial", [] {
    if (AdManager* m = AdManager::Instance()) m->InvokeAd();
  }, "Shown");
  // Back in Idle, another menu load shows nothing until a race has ended again.
  script.AddTransition("Interstitial", "Shown", "Idle");
}

}  // namespace scenes
