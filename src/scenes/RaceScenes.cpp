#include "scenes/RaceScenes.h"

#include "ai/DriftAIControlll.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Drawing.h"
#include "platform/engine/render/Light.h"
#include "platform/kit/TrackMeshes.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/TrackScene.h"
#include "scenes/CarEffectsSetup.h"
#include "presentation/CameraController.h"
#include "presentation/CameraTrigger.h"
#include "race/GameController.h"
#include "race/online/TextLabel.h"
#include "platform/kit/data/WorldLoading.h"
#include "scenes/CountdownDisplay.h"
#include "scenes/RaceHud.h"
#include "scenes/RaceScreens.h"
#include "settings/CarPreset.h"
#include "settings/TrackPreset.h"
#include "scenes/RaceStarter.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/GameSettings.h"
#include "settings/RegimeSettings.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace scenes {

namespace {
// Where the chase camera sits on its holder, and how far down it looks (degrees).
constexpr glm::vec3 kChaseCameraOffset{0.0f, 6.0f, -11.0f};
constexpr float kChaseCameraPitch = 22.0f;
}  // namespace

engine::GameObject& BuildRaceObjects(engine::World& world, engine::GameObject& trackRoot) {
  auto* track = trackRoot.GetComponent<kit::TrackScene>();

  // The countdown display: a template kept hidden; the controller shows a copy.
  engine::GameObject& countdown = world.CreateObject("Countdown");
  countdown.SetActive(false);
  countdown.AddComponent<CountdownDisplay>();
  // The online end-of-game countdown panel: its text label shows the seconds left.
  engine::GameObject& endTimer = world.CreateObject("End Game Timer");
  engine::GameObject& endTimerText = world.CreateObject("Text");
  endTimerText.transform().SetParent(&endTimer.transform());
  endTimerText.AddComponent<race::TextLabel>();

  // The controller is set up while inactive, so its scene data is in place when it wakes.
  engine::GameObject& object = world.CreateObject("Game Controller");
  object.SetActive(false);
  auto& controller = object.AddComponent<race::GameController>();
  controller.CountdownObject = countdown;
  countdown.GetComponent<CountdownDisplay>()->From = static_cast<int>(controller.CountdownTime);
  controller.EndGameTimerHolder = endTimer;
  if (track) {
    controller.m_PositioningSystem = engine::Ref<kit::PositioningSystem>(track->Positioning());
    for (const auto& marker : track->StartPositions()) controller.CarPositions.push_back(marker);
  }
  if (const GameBalance::GameSettings* game = GameBalance::B::GameSettings()) {
    for (const auto& regime : GameBalance::AssetDatabase::Current().AllOf<GameBalance::RegimeSettings>())
      if (regime.get() == game->DefaultRegimeSettings()) controller.RegimeForDebug = regime;
  }
  controller.AddAiDriver = [](engine::GameObject& car) { car.AddComponent<ai::DriftAIControlll>(); };
  object.AddComponent<RaceStarter>().Controller = controller;

  // The chase camera: the rig follows the player's car, the holder carries the camera.
  engine::GameObject& rig = world.CreateObject("Camera Rig");
  engine::GameObject& holder = world.CreateObject("Camera Holder", &rig.transform());
  // The holder sits on the rig (it only turns); the camera hangs behind and above it.
  holder.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
  auto& camera = rig.AddComponent<presentation::CameraController>();
  camera.CameraHolder = holder;
  camera.EnableRotation = true;
  camera.SetPositionSpeed = 1.0f;  // trails a point 1 s ahead by about 1 s: stays near the car
  camera.SetRotationSpeed = 3.0f;
  rig.AddComponent<presentation::CameraTrigger>();
  // The camera on the holder: behind and above the rig, which stays near the car, looking down
  // the road over the car's roof.
  engine::GameObject& view = world.CreateObject("Main Camera", &holder.transform());
  view.SetTag(engine::Camera::kMainCameraTag);
  view.transform().SetLocalPosition(kChaseCameraOffset);
  view.transform().SetLocalEulerAngles({kChaseCameraPitch, 0.0f, 0.0f});
  view.AddComponent<engine::AudioListener>();  // the race is heard from where it is seen
  auto& lens = view.AddComponent<engine::Camera>();
  lens.fieldOfView = 60.0f;
  lens.nearClipPlane = 0.3f;
  lens.farClipPlane = 1500.0f;
  lens.backgroundColor = {0.55f, 0.72f, 0.9f, 1.0f};

  // The sun, high and from the side, so that cars and walls show their shape.
  engine::GameObject& sun = world.CreateObject("Directional Light");
  sun.transform().SetEulerAngles({55.0f, -35.0f, 0.0f});
  sun.AddComponent<engine::Light>();
  // The track's looks only where a front end draws them: they are the largest part of the
  // scene to build, and nothing the race reads.
  if (track && engine::Drawing::Here()) kit::AddTrackRenderers(world, trackRoot, track->Data());
  BuildCarEffects(world);  // smoke, skid trails, collision sounds; each car's tilt, engine and shadow

  // The heads-up display: readout, clock, countdown, the race's names until the start.
  auto& hud = world.CreateObject("Race HUD").AddComponent<RaceHud>();
  const GameBalance::TrackPreset* preset = kit::WorldLoading::LoadingTrack();
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  const GameBalance::CarPreset* car = kit::WorldLoading::PlayerCar();
  std::string info;
  for (const std::string& part : {preset ? preset->TrackName() : std::string(), regime ? regime->RegimeCaption() : std::string(),
                                  car ? car->CarCaption() : std::string()})
    if (!part.empty()) info += (info.empty() ? "" : " \u00b7 ") + part;
  hud.RaceInfo = info;
  // The in-race menu over the HUD, and the winner camera the results switch to.
  BuildRaceMenu(world);
  BuildWinnerCamera(world, lens);

  object.SetActive(true);
  return object;
}

void BuildRegimeScene(engine::World& world, const std::string& sceneName, bool drift) {
  engine::GameObject& root = world.CreateObject(sceneName);
  world.CreateObject(drift ? "Drift Panel" : "Race Panel", &root.transform());
  BuildRegimeScreens(world, root, drift);
}

namespace {

void RegisterRegimeScenes(engine::SceneState& scenes) {
  for (const auto& regime : GameBalance::AssetDatabase::Current().AllOf<GameBalance::RegimeSettings>()) {
    const bool drift = regime->Kind() == GameBalance::RegimeKind::Drift;
    const std::string name = regime->RegimeSceneName();
    if (name.empty() || scenes.IsRegistered(name)) continue;
    scenes.Register(name, [name, drift](engine::World& world) { BuildRegimeScene(world, name, drift); });
  }
}

}  // namespace

std::vector<std::string> RegisterRaceScenes(engine::SceneState& scenes, const std::filesystem::path& contentDir) {
  std::vector<std::string> faults = kit::RegisterTrackScenes(scenes, contentDir, BuildRaceObjects);
  RegisterRegimeScenes(scenes);
  return faults;
}

void RegisterRaceScenes(engine::SceneState& scenes,
                        const std::map<std::string, std::shared_ptr<const kit::TrackData>>& tracks) {
  std::vector<std::shared_ptr<const kit::TrackData>> list;
  for (const auto& [scene, track] : tracks) list.push_back(track);
  kit::RegisterTrackScenes(scenes, list, BuildRaceObjects);
  RegisterRegimeScenes(scenes);
}

}  // namespace scenes
