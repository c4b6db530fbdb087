/*
 * Connects a handling model to the car's physics body, wheels, look and effects. Awake settles the
 * regime and builds the parts; each physics step then makes sure the model is attached, reads the
 * inputs, steps the model and hands its results to the wheels. The parts made at run time sit in
 * m_Run, where the model exists from Awake until OnDestroy but acts only while attached to a body.
 * Attaching and finding the ground may fail at first, so both are tried again from FixedUpdate.
 */
#include "platform/kit/CarController.h"

#include "common/PhysicsLayers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/kit/CarBodyMesh.h"
#include "platform/kit/CarEffects.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/Wheel.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/kit/detail/car/CarDynamics.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "settings/B.h"
#include "settings/C.h"
#include "settings/LayerSettings.h"
#include "settings/RegimeSettings.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Indexed by the number that EnsureWheels casts to WheelPosition, so the order must follow that
// enum's values.
constexpr const char* kWheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

}  // namespace

CarController::CarController() = default;

CarController::CarController(const ::CarConfig& config, const ::CarBody& body)
    : CarConfig(config), CarBody(body) {}

CarController::CarController(const CarController&) = default;

CarController::~CarController() = default;

CarRegimeTuning CarController::RegimeInForce() {
  CarRegimeTuning t;
  t.RoadLayer = PhysicsLayers::Road;
  if (const GameBalance::RegimeSettings* r = WorldLoading::RegimeSettings()) {
    t.EnableSteerAngleMultiplier = r->EnableSteerAngleMultiplier();
    t.MinSteerAngleMultiplier = r->MinSteerAngleMultiplier();
    t.MaxSteerAngleMultiplier = r->MaxSteerAngleMultiplier();
    t.MaxSpeedForMinAngleMultiplier = r->MaxSpeedForMinAngleMultiplier();
    t.SteerAngleChangeSpeed = r->SteerAngleChangeSpeed();
    t.MinSpeedForSteerHelp = r->MinSpeedForSteerHelp();
    t.HelpSteerPower = r->HelpSteerPower();
    t.OppositeAngularVelocityHelpPower = r->OppositeAngularVelocityHelpPower();
    t.PositiveAngularVelocityHelpPower = r->PositiveAngularVelocityHelpPower();
    t.MaxAngularVelocityHelpAngle = r->MaxAngularVelocityHelpAngle();
    t.AngularVelucityInMaxAngle = r->AngularVelucityInMaxAngle();
    t.AngularVelucityInMinAngle = r->AngularVelucityInMinAngle();
    t.HandBrakeForwardStiffness = r->HandBrakeForwardStiffness();
    t.HandBrakeSidewaysStiffness = r->HandBrakeSidewaysStiffness();
    t.RaceAssists = r->Kind() != GameBalance::RegimeKind::Drift;
  }
  // Read apart from the regime, so the braking ground applies even when no regime is loaded.
  if (const GameBalance::LayerSettings* layers = GameBalance::B::LayerSettings())
    t.BrakingGroundMask = layers->BrakingGroundMask().value;
  return t;
}

void CarController::Awake() {
  // A regime given by SetRegime before Awake wins over the loaded one. The flag is copied with the
  // car, so copies keep that choice.
  if (!m_RegimeSet) m_Regime = RegimeInForce();
  Build();
}

// The order matters: EnsureWheels reads the wheel places from the model NewModel makes, and Attach
// needs both that model and the rigidbody EnsureBody stores.
void CarController::Build() {
  NewModel();
  EnsureBody();
  EnsureCollider();
  EnsureWheels();
  EnsureLook();
  Attach();
}

void CarController::EnsureLook() {
  // A car that brings its own renderer gets no generated meshes. Paint then takes effect only if a
  // child named kBodyName carries a MeshRenderer.
  if (!gameObject().GetComponentsInChildren<engine::MeshRenderer>(true).empty()) {
    Paint();
    return;
  }
  engine::World& world = gameObject().world();
  engine::GameObject& body = world.CreateObject(kBodyName, &transform());
  body.AddComponent<engine::MeshRenderer>(BodyMeshFor(CarBody),
                                          engine::Material("Car Paint", {0.8f, 0.8f, 0.8f, 1.0f}, 0.5f));
  engine::GameObject& details = world.CreateObject(kDetailsName, &transform());
  details.AddComponent<engine::MeshRenderer>(DetailMeshFor(CarBody),
                                             engine::Material("Car Details", {0.06f, 0.07f, 0.08f, 1.0f}, 0.6f));
  // A colour chosen before Awake found no shell to paint; it was kept in m_Color and reaches the
  // new one here.
  Paint();
}

engine::MeshRenderer* CarController::BodyRenderer() const {
  const engine::Transform* body = transform().Find(kBodyName);
  return body ? body->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
}

void CarController::Paint() {
  engine::MeshRenderer* body = BodyRenderer();
  if (!body || !m_Color) return;
  const engine::Color& c = m_Color->Color();
  body->material.SetColor(engine::Material::kColor, c);
  body->material.SetFloat(engine::Material::kSmoothness, m_Color->Smoothness());
}

void CarController::EnsureBody() {
  physics::Rigidbody* rb = GetComponent<physics::Rigidbody>();
  if (!rb) rb = &gameObject().AddComponent<physics::Rigidbody>();
  SetMassOf(*rb);
  rb->SetContinuous(true);
  m_Run->rigidbody = rb;
}

// A new handling model from the tuning, attached at the next chance, finding its ground anew.
void CarController::NewModel() {
  // The model is built from the tuning fields as they stand, so callers assign these first.
  // Clearing both flags makes the new model attach and fetch the ground map again.
  m_Run->dynamics = std::make_unique<detail::CarDynamics>(CarConfig, CarBody, m_Regime);
  m_Run->attached = false;
  m_Run->groundFound = false;
}

void CarController::SetMassOf(physics::Rigidbody& rb) const {
  // A mass below 1, zero and negative values included, counts as 1.
  rb.SetMass(std::max(1.0f, CarBody.Mass));
  rb.SetInertia(detail::CarDynamics::YawInertiaOf(CarBody));
}

void CarController::EnsureCollider() {
  if (GetComponent<physics::Collider>()) return;
  auto& box = gameObject().AddComponent<physics::BoxCollider>();
  box.size = {std::max(0.5f, CarBody.Width), std::max(0.5f, CarBody.Length)};
  box.friction = 0.3f;
  box.restitution = 0.2f;
  // AddComponent wakes the collider at once, before the size and friction above are set, so it has
  // to be refreshed afterwards.
  box.Refresh();
}

void CarController::EnsureWheels() {
  const auto& geometry = m_Run->dynamics->WheelPlaces();
  for (Wheel* w : gameObject().GetComponentsInChildren<Wheel>(true)) {
    // Of several wheels with the same position the first one found is kept, and a position outside
    // 0 to 3 is ignored.
    const auto i = static_cast<std::size_t>(w->Position);
    if (i < 4 && !m_Run->wheels[i]) m_Run->wheels[i] = w;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (!m_Run->wheels[i]) {
      engine::GameObject& child = gameObject().world().CreateObject(kWheelNames[i], &transform());
      // Wheel places are two-dimensional: x is sideways and y runs along the car, which is z in
      // local space.
      child.transform().SetLocalPosition({geometry[i].x, 0.0f, geometry[i].y});
      Wheel& w = child.AddComponent<Wheel>();
      w.Position = static_cast<WheelPosition>(i);
      m_Run->wheels[i] = &w;
    }
    m_Run->wheels[i]->SetCar(this);
  }
}

// The flag alone is not enough: if the rigidbody or its body goes away after Attach, this reads
// false and FixedUpdate attaches again.
bool CarController::Attached() const { return m_Run->attached && m_Run->rigidbody && m_Run->rigidbody->HasBody(); }

void CarController::Attach() {
  physics::Rigidbody* rb = m_Run->rigidbody.Get();
  if (!rb || !rb->HasBody() || !m_Run->dynamics) return;
  // The rigidbody already has its mass and inertia from SetMassOf, so the model is told not to set
  // the mass.
  m_Run->dynamics->Attach(rb->body(), /*setMass=*/false);
  m_Run->attached = true;
}

void CarController::OnEnable() {
  if (!Attached()) Attach();
}

void CarController::Start() {
  HookEffects();
  FindGround();
}

void CarController::HookEffects() {
  // The effects hear of every collision of the car's body (their collision sound). Effects
  // that come into the scene after the car are hooked at its next collision.
  if (m_EffectsSubscription->Active()) return;
  if (ICarEffects* effects = CurrentCarEffects()) {
    *m_EffectsSubscription = CollisionAction->Subscribe(
        [effects](CarController& car, const engine::Collision& c) {
          // The captured pointer is used only while it is still the current effects object, so
          // effects that have been replaced or removed are not called.
          if (CurrentCarEffects() == effects) effects->PlayCollisionSound(car, c);
        });
  }
}

void CarController::FindGround() {
  // Without a track the flag stays false and FixedUpdate asks again; once found, the map is kept
  // until NewModel clears the flag.
  if (m_Run->groundFound || !m_Run->dynamics) return;
  if (TrackScene* track = TrackScene::Current()) {
    m_Run->dynamics->SetGroundMap(track->SharedGround());
    m_Run->groundFound = true;
  }
}

void CarController::OnDestroy() {
  m_EffectsSubscription->Reset();
  // From here on the getters return their resting values, and SetTuning and Attach do nothing.
  m_Run->dynamics.reset();
}

void CarController::SetTuning(const ::CarConfig& config, const ::CarBody& body) {
  CarConfig = config;
  CarBody = body;
  if (!m_Run->dynamics) return;  // before Awake (which builds from the tuning) or after OnDestroy
  NewModel();
  if (physics::Rigidbody* rb = m_Run->rigidbody.Get()) SetMassOf(*rb);
  // Only the body is attached here; the ground map follows in the next FixedUpdate, before the
  // model steps.
  Attach();
}

void CarController::SetRegime(const CarRegimeTuning& regime) {
  // Kept here as well as passed to the model, so that a model rebuilt later by SetTuning starts
  // with the same regime.
  m_Regime = regime;
  m_RegimeSet = true;
  if (m_Run->dynamics) m_Run->dynamics->SetRegime(regime);
}

void CarController::UpdateControls(float horizontal, float vertical, bool brake) {
  // Inputs may come from the network: a value that is not a number reads as no input.
  auto sane = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; };
  // For example 1.7 becomes 1, while an infinite value becomes 0 and not 1, because the finite
  // check comes before the clamp.
  m_Run->input.Horizontal = sane(horizontal);
  m_Run->input.Vertical = sane(vertical);
  m_Run->input.HandBrake = brake;
}

void CarController::SetInputSource(ICarControl* source) {
  m_Run->source = source;
  // A component source is also held through a Ref, which shows when it has been destroyed. Any
  // other source is a bare pointer, so its owner must clear it before it dies.
  auto* component = dynamic_cast<engine::Component*>(source);
  m_Run->sourceComponent = component;
  m_Run->sourceIsComponent = component != nullptr;
}

void CarController::ClearInputSource(const ICarControl* source) {
  // Only the source in use can clear itself, so a former driver that signs off late does not
  // remove its successor.
  if (m_Run->source != source) return;
  m_Run->source = nullptr;
  m_Run->sourceComponent.Reset();
  m_Run->sourceIsComponent = false;
}

ICarControl* CarController::LiveSource() {
  if (!m_Run->source || !m_Run->sourceIsComponent) return m_Run->source;
  engine::Component* component = m_Run->sourceComponent.Get();
  if (!component) {  // destroyed: forget it
    ClearInputSource(m_Run->source);
    return nullptr;
  }
  // A disabled source stays registered and is read again once enabled. Meanwhile the car keeps the
  // last inputs it was given, as nothing resets them.
  return component->isActiveAndEnabled() ? m_Run->source : nullptr;
}

void CarController::FixedUpdate() {
  if (!Attached()) {
    Attach();
    // Without a body the whole step is skipped, and the input source is not read either.
    if (!Attached()) return;
  }
  if (!m_Run->groundFound) FindGround();
  if (ICarControl* source = LiveSource())
    UpdateControls(source->Horizontal(), source->Vertical(), source->Brake());
  m_Run->dynamics->SetInput(m_Run->input);
  m_Run->dynamics->Step(world().time().fixedDeltaTime());
  // Has to follow Step, so that the wheels show this step's results and not the previous ones.
  PushWheelStates();
}

void CarController::PushWheelStates() {
  const auto& states = m_Run->dynamics->Wheels();
  for (std::size_t i = 0; i < 4; ++i)
    if (Wheel* w = m_Run->wheels[i].Get()) w->SetState(states[i]);
}

float CarController::CurrentSpeed() const {
  // Speed and angle need an attached body, while engine speed, gear and steering angle need only
  // the model.
  return Attached() ? m_Run->dynamics->CurrentSpeed() : 0.0f;
}

float CarController::VelocityAngle() const {
  return Attached() ? m_Run->dynamics->VelocityAngle() : 0.0f;
}

float CarController::EngineRPM() const { return m_Run->dynamics ? m_Run->dynamics->EngineRPM() : 0.0f; }

int CarController::CurrentGear() const { return m_Run->dynamics ? m_Run->dynamics->Gear() : 1; }

float CarController::SteerAngle() const { return m_Run->dynamics ? m_Run->dynamics->SteerAngle() : 0.0f; }

const std::array<WheelState, 4>& CarController::WheelStates() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::array<WheelState, 4> kNone{};
  return m_Run->dynamics ? m_Run->dynamics->Wheels() : kNone;
}

bool CarController::ShiftUp() {
  if (!m_Run->dynamics || CarConfig.AutomaticGearBox) return false;
  return m_Run->dynamics->Gearbox().ShiftUp();
}

bool CarController::ShiftDown() {
  if (!m_Run->dynamics || CarConfig.AutomaticGearBox) return false;
  return m_Run->dynamics->Gearbox().ShiftDown();
}

Wheel* CarController::GetWheel(WheelPosition position) const {
  const auto i = static_cast<std::size_t>(position);
  return i < 4 ? m_Run->wheels[i].Get() : nullptr;
}

kit::PositioningCar* CarController::PositioningCar() const {
  // The component on the car's own object counts only if it tracks this car; otherwise the general
  // lookup decides.
  if (auto* own = GetComponent<kit::PositioningCar>(); own && own->Car() == this) return own;
  return kit::PositioningCar::Of(this);
}

void CarController::ResetPosition() {
  physics::Rigidbody* rb = m_Run->rigidbody.Get();
  std::optional<CarPose> pose;
  // The source may be unset or may return no pose; both lead to the fallback below.
  if (m_Run->resetSource) pose = m_Run->resetSource();
  if (!pose) {
    // Nowhere better to go: straighten up where the car stands.
    pose = CarPose{transform().position(), transform().rotation()};
  }
  // With a rigidbody the pose goes through it and all motion is cleared; the transform is written
  // directly only when there is none.
  if (rb) {
    rb->SetPosition(pose->position);
    rb->SetRotation(pose->rotation);
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
  } else {
    transform().SetPositionAndRotation(pose->position, pose->rotation);
  }
  const CarInput input = m_Run->input;
  if (m_Run->dynamics) m_Run->dynamics->Reset();
  m_Run->input = input;  // the driver's inputs stay theirs
  // The wheels take the model's reset states before they report slip, and listeners are told last,
  // when the car is already in its new place.
  PushWheelStates();
  for (auto& w : m_Run->wheels)
    if (Wheel* wheel = w.Get()) wheel->ReportSlip();
  OnResetPosition->Raise();
}

void CarController::SetColor(const GameBalance::CarColorPreset& color) {
  m_Color = color;
  // The shell is painted before the event, so listeners find the new colour in place. Without a
  // shell the event is still raised.
  Paint();
  ColorChanged->Raise(color);
}

void CarController::OnCollisionEnter(const engine::Collision& collision) {
  // Hooking comes before the raise, so effects that have just appeared already hear this
  // collision.
  HookEffects();
  if (!CurrentCarEffects()) NoteNoCarEffects();
  CollisionAction->Raise(*this, collision);
}

void CarController::OnTriggerEnter(engine::GameObject& other) {
  if (other.CompareTag(GameBalance::C::ResetCarTriggerTag)) ResetPosition();
}

}  // namespace kit
