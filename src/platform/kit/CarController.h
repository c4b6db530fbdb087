#pragma once
// The drivable car: its tuning (CarConfig) and body (CarBody), its inputs, its handling model
// on its Rigidbody, its wheels, paint and reset.
//
// Contract:
// - Awake builds the car on its object: a Rigidbody (added when missing) with the body's mass
//   and continuous collision, a box collider of the body's size (when the object has no
//   collider), four Wheel children at the wheels' places (when missing), and the handling
//   model. The regime's steering and hand-brake fields are those of WorldLoading's regime at
//   that moment (the kit's defaults without one), the braking ground that of the layer
//   settings. Components made with the engine's AddComponent wake at once, so pass the tuning
//   to the constructor, or set it on an inactive template, or call SetTuning afterwards.
// - Inputs: UpdateControls(horizontal, vertical, brake) sets steering (-1 left .. 1 right),
//   throttle (1 .. -1 brake, then reverse once stopped) and the hand brake until the next
//   call. While an input source is set (the player's UserControl sets itself while enabled),
//   the car reads it every physics step instead.
// - Steering: the target angle is horizontal × CarConfig.MaxSteerAngle, times
//   clamp(1 - km/h ÷ MaxSpeedForMinAngleMultiplier, MinSteerAngleMultiplier,
//   MaxSteerAngleMultiplier) when the regime enables the multiplier; the angle moves toward it
//   by at most m_SteerAngleChangeSpeed DEGREES PER SECOND of steering angle (per physics step:
//   step time × that rate).
// - Hand brake: on, the rear wheels get the regime's forward and sideways stiffness factors and
//   lock; off, factors 1 and 1 again.
// - In a racing regime (any regime but the drift regime) traction and stability control keep
//   the driven wheels within their grip and the car's rotation within what its tyres carry
//   (after a pull of the hand brake they wait until the car runs straight again); in the drift
//   regime the wheels spin freely under power.
// - Every physics step the model acts on the body (see detail/car/CarDynamics.h); each grounded
//   wheel on a layer of LayerSettings.BrakingGroundMask slows the car toward
//   CarConfig.TargetSpeedIfBrakingGround (km/h).
// - Collisions of the car's body raise CollisionAction (the effects subscribe their sound to it
//   before the first frame). Entering a trigger tagged C::ResetCarTriggerTag resets the car.
// - ResetPosition puts the car on the point its reset source gives (the positioning's last good
//   point of the route), or straightens it where it stands, stopped, in first gear.
// - CurrentSpeed is the body's speed, m/s (0 or more); VelocityAngle the signed angle in degrees
//   from the nose to the direction of travel, positive when travelling to the right of it.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/kit/CarInput.h"
#include "platform/kit/CarRegimeTuning.h"
#include "platform/kit/CarResetPoint.h"
#include "platform/kit/ICarControl.h"
#include "platform/kit/ISetColor.h"
#include "platform/kit/WheelState.h"
#include "settings/CarBody.h"
#include "settings/CarColorPreset.h"
#include "settings/CarConfig.h"
#include "settings/NamedRef.h"

#include <array>
#include <memory>
#include <optional>

namespace physics {
class Rigidbody;
}
namespace engine {
class MeshRenderer;
}

namespace kit {

namespace detail {
class CarDynamics;
}
class Wheel;
class PositioningCar;

class CarController final : public engine::Component, public ISetColor {
 public:
  ::CarConfig CarConfig;
  ::CarBody CarBody;
  GameBalance::Sprite m_carimage;  // the car's picture for statistics and panels

  CarController();
  CarController(const ::CarConfig& config, const ::CarBody& body);
  // Copies take the settings; the run-time parts (m_Run, the events) start afresh. Defaulted
  // where the handling model is a complete type.
  CarController(const CarController&);
  ~CarController() override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::GameObject& other) override;

  // Tuning after Awake: rebuilds the model (the car keeps its place and speed).
  void SetTuning(const ::CarConfig& config, const ::CarBody& body);
  void SetRegime(const CarRegimeTuning& regime);
  const CarRegimeTuning& Regime() const { return m_Regime; }
  // The regime in force (WorldLoading's) and the layer settings' braking ground, as the car
  // reads them.
  static CarRegimeTuning RegimeInForce();

  // Inputs.
  void UpdateControls(float horizontal, float vertical, bool brake);
  float Horizontal() const { return m_Run->input.Horizontal; }
  float Vertical() const { return m_Run->input.Vertical; }
  bool Brake() const { return m_Run->input.HandBrake; }
  // A source read every physics step while set (and, if a component, while enabled).
  void SetInputSource(ICarControl* source);
  void ClearInputSource(const ICarControl* source);

  // State.
  physics::Rigidbody* RB() const { return m_Run->rigidbody.Get(); }
  float CurrentSpeed() const;                  // m/s
  float CurrentSpeedKmh() const { return CurrentSpeed() * 3.6f; }
  float VelocityAngle() const;                 // degrees, -180..180
  float EngineRPM() const;
  int CurrentGear() const;                     // -1 reverse, 1.. forward
  float SteerAngle() const;                    // degrees, front wheels, positive right
  const std::array<WheelState, 4>& WheelStates() const;
  // Manual shifting, for cars whose CarConfig has no automatic box; false when there is no
  // gear that way (or the box is automatic).
  bool ShiftUp();
  bool ShiftDown();
  Wheel* GetWheel(WheelPosition position) const;

  // The car's place in the race (the PositioningCar on its object), or nullptr.
  kit::PositioningCar* PositioningCar() const;

  // Reset.
  void ResetPosition();
  void SetResetPointSource(CarResetPointSource source) { m_Run->resetSource = std::move(source); }
  engine::Fresh<engine::Event<>> OnResetPosition;

  // Visibility: whether a camera sees the car now; a front end sets it (default: seen).
  bool CarIsVisible() const { return m_Visible; }
  void SetCarIsVisible(bool visible) { m_Visible = visible; }

  // Paint: the car keeps the colour and gloss and sets them as "_Color" and "_Smoothness" on
  // its body's material (BodyRenderer); other painted parts follow the event.
  void SetColor(const GameBalance::CarColorPreset& color) override;
  // The painted shell: the MeshRenderer of the child kBodyName, which Awake adds (with the
  // unpainted kDetailsName beside it) when the car has no renderer of its own yet.
  engine::MeshRenderer* BodyRenderer() const;
  static constexpr const char* kBodyName = "Body";
  static constexpr const char* kDetailsName = "Details";
  const std::optional<GameBalance::CarColorPreset>& CurrentColor() const { return m_Color; }
  engine::Fresh<engine::Event<const GameBalance::CarColorPreset&>> ColorChanged;

  // Every collision the car's body enters.
  engine::Fresh<engine::Event<CarController&, const engine::Collision&>> CollisionAction;

  // The handling model, for tests and tools.
  detail::CarDynamics* Dynamics() const { return m_Run->dynamics.get(); }

 private:
  void Build();
  void NewModel();
  void SetMassOf(physics::Rigidbody& rb) const;
  void EnsureBody();
  void EnsureCollider();
  void EnsureWheels();
  void EnsureLook();
  void Paint();
  bool Attached() const;
  void Attach();
  void PushWheelStates();
  void FindGround();
  void HookEffects();
  ICarControl* LiveSource();

  CarRegimeTuning m_Regime;
  bool m_RegimeSet = false;
  // What the car builds and is given as it runs; a copy builds its own model, finds its own
  // body and wheels, and waits for its own input and reset sources.
  struct Run {
    std::unique_ptr<detail::CarDynamics> dynamics;
    engine::Ref<physics::Rigidbody> rigidbody;
    std::array<engine::Ref<Wheel>, 4> wheels;
    bool attached = false;
    bool groundFound = false;

    CarInput input;
    engine::Ref<engine::Component> sourceComponent;  // when the source is a component
    ICarControl* source = nullptr;
    bool sourceIsComponent = false;

    CarResetPointSource resetSource;
  };
  engine::Fresh<Run> m_Run;

  bool m_Visible = true;
  std::optional<GameBalance::CarColorPreset> m_Color;
  engine::Fresh<engine::Subscription> m_EffectsSubscription;
};

}  // namespace kit
