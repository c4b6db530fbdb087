#pragma once
// The handling model of one car, acting on its Box2D body once per physics step, before the
// world steps.
//
// Per step, in order: steering follows its target; the pedals are read as throttle, brake or
// a change to or from reverse; each wheel's load comes from the weight with longitudinal and
// lateral transfer (from the last step's acceleration); each wheel's road force comes from
// the tyre model (drive and brake torque, rolling resistance, lateral slip, one grip budget,
// spinning and locked wheels sliding along their slip); drag and braking ground act; the
// steering help corrects the yaw rate; the engine and gearbox follow the driven wheels.
//
// Frame: the body's local plane has x to the right and y forward. Steering angles and yaw
// rates are positive to the right. Units: metres, seconds, newtons, radians unless a name
// says degrees or km/h.

#include "platform/kit/CarGround.h"
#include "platform/kit/CarInput.h"
#include "platform/kit/CarRegimeTuning.h"
#include "platform/kit/Drivetrain.h"
#include "platform/kit/GroundMap.h"
#include "platform/kit/Tyre.h"
#include "platform/kit/WheelState.h"
#include "platform/physics/Body.h"
#include "settings/CarBody.h"
#include "settings/CarConfig.h"

#include <array>
#include <memory>
#include <utility>

namespace physics {
class PhysicsWorld;
struct BodyDesc;
}

namespace kit::detail {

class CarDynamics {
 public:
  CarDynamics(const CarConfig& config, const CarBody& body, const CarRegimeTuning& regime);

  // Gives the model its body and (unless told not to) sets the body's mass and yaw inertia
  // from the CarBody.
  void Attach(physics::Body body, bool setMass = true);
  // The yaw inertia of a car body: a box of its length and width, scaled by YawInertiaScale.
  static float YawInertiaOf(const CarBody& body);
  // Where the wheels sit in the body's local plane (x right, y forward): FL, FR, RL, RR.
  std::array<glm::vec2, 4> WheelPlaces() const;
  physics::Body Body() const { return m_Body; }
  // Makes a body for this car (a box of the CarBody's size, continuous collision) and
  // attaches it.
  physics::Body CreateBody(physics::PhysicsWorld& world, const physics::BodyDesc& desc, int layer,
                           void* colliderTag = nullptr);

  void SetInput(const CarInput& input);
  const CarInput& Input() const { return m_Input; }
  void Step(float dt);
  // Back to a standing car: wheels rolling, first gear, straight steering.
  void Reset();
  void SetRegime(const CarRegimeTuning& regime) { m_Regime = regime; }
  // Where the wheels learn their ground from: a track's ground map (one raster read per
  // wheel, the usual case), else a lookup function, else (neither set) the physics world's
  // ground surfaces. The car keeps a map it is given alive.
  void SetGroundMap(std::shared_ptr<const GroundMap> map) { m_GroundMap = std::move(map); }
  void SetGroundLookup(CarGroundLookup lookup) { m_Ground = std::move(lookup); }

  float SteerAngle() const { return m_SteerAngle; }          // degrees, front wheels
  float SteerTarget() const { return m_SteerTarget; }        // degrees
  float CurrentSpeed() const;                                // m/s, magnitude
  float ForwardSpeed() const;                                // m/s along the nose
  float VelocityAngle() const;                               // degrees, -180..180
  float YawRate() const;                                     // rad/s, positive to the right
  float EngineRPM() const { return m_Drivetrain.EngineRPM(); }
  int Gear() const { return m_Drivetrain.Gear(); }
  float Throttle() const { return m_Throttle; }
  float Brake() const { return m_Brake; }
  const Drivetrain& Gearbox() const { return m_Drivetrain; }
  Drivetrain& Gearbox() { return m_Drivetrain; }
  const std::array<WheelState, 4>& Wheels() const { return m_Wheels; }
  const CarConfig& Config() const { return m_Config; }
  const CarBody& Chassis() const { return m_Chassis; }
  const CarRegimeTuning& Regime() const { return m_Regime; }

  // The steering multiplier for a speed (km/h) under the regime.
  static float SteerMultiplier(const CarRegimeTuning& regime, float speedKmh);

 private:
  struct Geometry {
    glm::vec2 local{0.0f};
    bool front = false;
    bool driven = false;
    float staticLoad = 0.0f;
  };
  struct Spin {
    bool spinning = false;
  };

  void UpdateSteering(float dt, float speed);
  void ReadPedals(float forwardSpeed);
  void UpdateLoads();
  glm::vec2 StepWheel(std::size_t index, float driveTorque, float dt);
  int GroundLayerAt(glm::vec2 point, const glm::vec3& worldPoint) const;
  // speed: the body's, at the start of the step.
  void ApplyDrag(float speed);
  void ApplyBrakingGround(float dt, float speed);
  void ApplySteeringHelp(float dt, float speed);
  float YawLimit(float driftAngle) const;
  // The mean angular velocity of the driven wheels, rad/s.
  float DrivenWheelSpeed() const;
  bool AssistsOn() const;
  void SetHandBrake(bool on);

  CarConfig m_Config;
  CarBody m_Chassis;
  CarRegimeTuning m_Regime;
  TyreParams m_Tyre;
  Drivetrain m_Drivetrain;
  physics::Body m_Body;
  std::shared_ptr<const GroundMap> m_GroundMap;
  CarGroundLookup m_Ground;

  std::array<Geometry, 4> m_Geometry{};
  std::array<WheelState, 4> m_Wheels{};
  std::array<Spin, 4> m_Spin{};
  int m_DrivenCount = 2;

  CarInput m_Input;
  bool m_HandBrakeOn = false;
  bool m_AssistsHeld = false;  // the race assists wait for a hand-brake slide to end
  float m_SteerAngle = 0.0f;
  float m_SteerTarget = 0.0f;
  float m_SteerCos = 1.0f;
  float m_SteerSin = 0.0f;
  float m_Throttle = 0.0f;
  float m_Brake = 0.0f;
  glm::vec2 m_Accel{0.0f};       // local frame, m/s², smoothed
  glm::vec2 m_StepForce{0.0f};   // local frame, this step's road and drag forces
};

}  // namespace kit::detail
