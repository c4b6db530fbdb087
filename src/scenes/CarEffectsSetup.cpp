/*
 * Builds the effects object of a race scene and gives cars their tilt, sounds and shadow.
 * BuildCarEffects fills an inactive FXController with its particle systems, templates and holders,
 * adds a RaceCarDresser and only then activates the object. From then on the dresser looks for new
 * cars at intervals and passes each undressed one to Dress, which takes the tuning from the
 * matching car preset.
 */
#include "scenes/CarEffectsSetup.h"

#include "common/PhysicsLayers.h"
#include "common/components/HideObjectIfShadowsEnabled.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Drawing.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/ShadowProjector.h"
#include "platform/engine/render/TrailRenderer.h"
#include "platform/kit/CarController.h"
#include "presentation/BodyTilt.h"
#include "presentation/CarSoundController.h"
#include "presentation/FXController.h"
#include "presentation/ProjectorStabilizationTransform.h"
#include "presentation/SkidSoundController.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/LayerSettings.h"
#include "settings/SoundSettings.h"

#include <algorithm>
#include <string>

namespace scenes {

namespace {

// Matches by exact object name, and the first preset that fits wins. The result points into the
// preset, or is null when no template has the car's name.
const CarPresentation* PresentationOf(const kit::CarController& car) {
  for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>())
    if (preset->CarTemplate().name == car.gameObject().name()) return &preset->CarTemplate().presentation;
  return nullptr;
}

void AddBodyTilt(kit::CarController& car, const CarPresentation& look) {
  auto& tilt = car.gameObject().AddComponent<presentation::BodyTilt>();
  tilt.MaxAngle = look.MaxAngle;
  tilt.AngleVelocityMultiplier = look.AngleVelocityMultiplier;
  tilt.RearAngleVelocityMultiplier = look.RearAngleVelocityMultiplier;
  tilt.MaxTiltOnSpeed = look.MaxTiltOnSpeed;
  tilt.Car = car;
  if (engine::MeshRenderer* body = car.BodyRenderer()) {
    engine::GameObject& shell = body->gameObject();
    tilt.Body = shell;
    // The details are hung under the body shell so that they roll with it. When the details object
    // is the shell itself the move is skipped, as it would become its own parent.
    if (engine::Transform* details = car.transform().Find(kit::CarController::kDetailsName))
      if (details != &shell.transform()) details->SetParent(&shell.transform(), true);
  }
}

// Without layer settings, grass and gravel together count as ground: their two masks are joined
// bit by bit.
engine::LayerMask GroundMaskOfSettings() {
  if (const GameBalance::LayerSettings* layers = GameBalance::B::LayerSettings()) return layers->BrakingGroundMask();
  return engine::LayerMask(engine::LayerMask::Of(PhysicsLayers::Grass).value | engine::LayerMask::Of(PhysicsLayers::Gravel).value);
}

// The source is returned without being started, so the caller decides when it plays. An empty clip
// name leaves it without a clip.
engine::AudioSource& LoopingSource(kit::CarController& car, const std::string& clip, float volume) {
  auto& source = car.gameObject().AddComponent<engine::AudioSource>();
  source.clip = clip.empty() ? nullptr : engine::AudioClips::Current().Find(clip);
  source.loop = true;
  source.SetSpatialBlend(1.0f);
  source.SetVolume(volume);
  return source;
}

void AddSkidSound(kit::CarController& car) {
  const GameBalance::SoundSettings* sounds = GameBalance::B::SoundSettings();
  auto& skid = car.gameObject().AddComponent<presentation::SkidSoundController>();
  skid.Car = car;
  skid.GroundMask = GroundMaskOfSettings();
  // Both skid sources start at volume 0, so neither is heard before its volume is raised.
  skid.AsphaltSource = LoopingSource(car, sounds ? sounds->AsphaltSlip().name : std::string(), 0.0f);
  skid.GroundSource = LoopingSource(car, sounds ? sounds->GroundSlip().name : std::string(), 0.0f);
}

void AddEngineSound(kit::CarController& car, const CarPresentation& look) {
  auto& source = LoopingSource(car, RaceCarDresser::kEngineClip, 0.45f);
  auto& sound = car.gameObject().AddComponent<presentation::CarSoundController>();
  sound.PitchOffset = look.PitchOffset;
  sound.EngineSource = source;
  sound.CarController = car;
  // The pitch is read once the offset and the car are set, and applied before Play, so the engine
  // does not start at a default pitch.
  source.SetPitch(sound.Pitch());
  source.Play();
}

void AddShadow(kit::CarController& car) {
  engine::GameObject& shadow = car.gameObject().world().CreateObject(RaceCarDresser::kShadowName, &car.transform());
  auto& blob = shadow.AddComponent<engine::ShadowProjector>();
  // The blob reaches a little past the body: a car 1.8 wide and 4.2 long gets a shadow of 2.3 by
  // 4.8.
  blob.size = {car.CarBody.Width + 0.5f, car.CarBody.Length + 0.6f};
  shadow.AddComponent<presentation::ProjectorStabilizationTransform>();
  shadow.AddComponent<components::HideObjectIfShadowsEnabled>();
}

}  // namespace

// Adds a full set of components without looking for an earlier one, so a second call on the same
// car would double them. Update guards against that by testing for BodyTilt. A car without a
// preset gets the default tuning.
void RaceCarDresser::Dress(kit::CarController& car) {
  const CarPresentation* found = PresentationOf(car);
  const CarPresentation look = found ? *found : CarPresentation{};
  AddBodyTilt(car, look);
  AddEngineSound(car, look);
  AddSkidSound(car);
  AddShadow(car);
}

void RaceCarDresser::Update() {
  if (!engine::Drawing::Here()) return;  // nothing would show or sound
  // Cars come at the race's set-up and, online, as players' cars arrive: a look every few
  // frames is soon enough, and keeps the headless race fast.
  if (m_FramesToLook-- > 0) return;
  // The counter starts at 0, so the first frame looks at once. Set to 10 here, it lets ten frames
  // pass and the one after them looks again.
  m_FramesToLook = kFramesBetweenLooks;
  // References to cars that no longer exist are dropped, so the list does not grow as cars come
  // and go.
  std::erase_if(*m_Dressed, [](const engine::Ref<kit::CarController>& c) { return !c; });
  for (kit::CarController* car : world().FindObjectsOfType<kit::CarController>()) {
    const bool known = std::any_of(m_Dressed->begin(), m_Dressed->end(),
                                   [car](const engine::Ref<kit::CarController>& c) { return c.Get() == car; });
    if (known) continue;
    // A car that already has a BodyTilt was dressed by another caller of Dress; it is only noted
    // as seen.
    if (!car->GetComponent<presentation::BodyTilt>()) Dress(*car);
    m_Dressed->emplace_back(*car);
  }
}

engine::GameObject& BuildCarEffects(engine::World& world) {
  engine::AudioClips& clips = engine::AudioClips::Current();
  // A folder chosen earlier is kept; only an unset one is pointed at the content's sounds.
  if (clips.folder().empty()) clips.SetFolder(GameBalance::AssetDatabase::Current().ContentDir() / "sounds");

  engine::GameObject& object = world.CreateObject("FX Controller");
  object.SetActive(false);  // scene data first, then it wakes
  auto& fx = object.AddComponent<presentation::FXController>();

  // The smoke systems are moved to a wheel for every particle: at the root that move is cheap.
  engine::GameObject& asphalt = world.CreateObject("Asphalt Smoke");
  auto& smoke = asphalt.AddComponent<engine::ParticleSystem>();
  smoke.startColor = {0.86f, 0.86f, 0.88f, 0.22f};
  // The end colour has zero alpha, so a puff fades out while it grows from 0.35 to 2.2 instead of
  // vanishing at full strength.
  smoke.endColor = {0.92f, 0.92f, 0.94f, 0.0f};
  smoke.startSize = 0.35f;
  smoke.endSize = 2.2f;
  fx.AsphaltSmokeParticles = smoke;

  engine::GameObject& ground = world.CreateObject("Ground Smoke");
  auto& dust = ground.AddComponent<engine::ParticleSystem>();
  dust.startColor = {0.58f, 0.47f, 0.33f, 0.3f};
  dust.endColor = {0.66f, 0.56f, 0.42f, 0.0f};
  dust.startLifetime = 1.2f;
  dust.buoyancy = 0.15f;
  fx.GroundSmokeParticles = dust;

  fx.GroundMask = GroundMaskOfSettings();

  // This holder is created at the root, while the trail template, the sound holder and the sound
  // template are children of the controller's object.
  engine::GameObject& trails = world.CreateObject("Trails");
  engine::GameObject& trailTemplate = world.CreateObject("Skid Trail", &object.transform());
  fx.TrailRef = trailTemplate.AddComponent<engine::TrailRenderer>();
  fx.TrailsHolder = trails;

  engine::GameObject& sounds = world.CreateObject("Sounds", &object.transform());
  engine::GameObject& soundTemplate = world.CreateObject("Collision Sound", &object.transform());
  auto& source = soundTemplate.AddComponent<engine::AudioSource>();
  source.SetSpatialBlend(1.0f);
  fx.AudioSourceRef = source;
  fx.SoundsHolder = sounds;

  object.AddComponent<RaceCarDresser>();
  object.SetActive(true);
  return object;
}

}  // namespace scenes
