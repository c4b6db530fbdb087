#include "platform/kit/detail/car/CarDynamics.h"

#include "platform/kit/detail/car/FastMath.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace kit::detail {
namespace {

using physics::kDegToRad;
using physics::kRadToDeg;

constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.225f;
constexpr float kKmh = 3.6f;
constexpr float kWheelInertia = 1.5f;      // kg·m², wheel, brake disc and the drivetrain behind it
constexpr float kSlideSpeedFloor = 0.5f;   // m/s: below this a slide turns into plain friction
constexpr float kSpinCatchUp = 0.5f;       // m/s: a spinning wheel that is this close rolls again
// Share of its mass that one wheel may stop in a single step; keeps slow cars from
// jittering at the 50 Hz step, where a tyre's stiffness would overshoot.
constexpr float kStableShare = 0.5f;
constexpr float kReferenceStep = 0.02f;

// A fraction meant per 0.02 s step, taken over a step of dt.
float PerStep(float fraction, float dt) {
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  if (dt == kReferenceStep) return fraction;
  return 1.0f - std::pow(1.0f - fraction, dt / kReferenceStep);
}

float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// A force that would stop at most 'mass' kg moving at 'speed' in one step.
float ClampStable(float force, float mass, float speed, float dt) {
  const float limit = mass * std::abs(speed) / dt;
  return std::clamp(force, -limit, limit);
}

}  // namespace

CarDynamics::CarDynamics(const CarConfig& config, const CarBody& body,
                         const CarRegimeTuning& regime)
    : m_Config(config), m_Chassis(body), m_Regime(regime), m_Drivetrain(config) {
  m_Tyre.grip = std::max(0.05f, body.TyreGrip);
  m_Tyre.peakSlipAngle = std::max(0.5f, body.TyrePeakSlipAngle) * kDegToRad;
  m_Tyre.slideShare = std::clamp(body.TyreSlideGrip, 0.05f, 1.0f);

  const float wheelBase = std::max(0.5f, body.WheelBase);
  const float frontShare = std::clamp(body.WeightFront, 0.05f, 0.95f);
  // The centre of mass sits where the axle loads balance: the front axle carries frontShare.
  const float toFront = wheelBase * (1.0f - frontShare);
  const float toRear = wheelBase * frontShare;
  const float halfTrack = 0.5f * std::max(0.5f, body.TrackWidth);
  const float weight = std::max(1.0f, body.Mass) * kGravity;
  const bool frontDriven = config.DriveType != ::DriveType::RWD;
  const bool rearDriven = config.DriveType != ::DriveType::FWD;
  m_Geometry[0] = {{-halfTrack, toFront}, true, frontDriven, 0.5f * weight * frontShare};
  m_Geometry[1] = {{halfTrack, toFront}, true, frontDriven, 0.5f * weight * frontShare};
  m_Geometry[2] = {{-halfTrack, -toRear}, false, rearDriven, 0.5f * weight * (1.0f - frontShare)};
  m_Geometry[3] = {{halfTrack, -toRear}, false, rearDriven, 0.5f * weight * (1.0f - frontShare)};
  m_DrivenCount = (frontDriven ? 2 : 0) + (rearDriven ? 2 : 0);
  Reset();
}

float CarDynamics::YawInertiaOf(const CarBody& chassis) {
  const float mass = std::max(1.0f, chassis.Mass);
  const float length = std::max(0.5f, chassis.Length);
  const float width = std::max(0.5f, chassis.Width);
  return mass * (length * length + width * width) / 12.0f * std::max(0.1f, chassis.YawInertiaScale);
}

std::array<glm::vec2, 4> CarDynamics::WheelPlaces() const {
  return {m_Geometry[0].local, m_Geometry[1].local, m_Geometry[2].local, m_Geometry[3].local};
}

void CarDynamics::Attach(physics::Body body, bool setMass) {
  m_Body = body;
  if (!m_Body) return;
  if (setMass) m_Body.SetMass(std::max(1.0f, m_Chassis.Mass), YawInertiaOf(m_Chassis));
  m_Body.SetBullet(true);
}

physics::Body CarDynamics::CreateBody(physics::PhysicsWorld& world, const physics::BodyDesc& desc,
                                      int layer, void* colliderTag) {
  physics::BodyDesc d = desc;
  d.type = physics::BodyType::Dynamic;
  d.bullet = true;
  physics::Body body = world.CreateBody(d);
  physics::BoxShape box;
  box.halfSize = {0.5f * std::max(0.5f, m_Chassis.Width), 0.5f * std::max(0.5f, m_Chassis.Length)};
  world.AddBox(body, box, {.layer = layer, .friction = 0.3f, .restitution = 0.2f,
                           .user = colliderTag});
  Attach(body);
  return body;
}

void CarDynamics::Reset() {
  m_Drivetrain.Reset();
  m_SteerAngle = 0.0f;
  m_SteerTarget = 0.0f;
  m_Throttle = 0.0f;
  m_Brake = 0.0f;
  m_Accel = glm::vec2(0.0f);
  m_Input = {};
  m_AssistsHeld = false;
  SetHandBrake(false);
  for (std::size_t i = 0; i < 4; ++i) {
    WheelState& w = m_Wheels[i];
    const Geometry& g = m_Geometry[i];
    const float stiffF = w.ForwardStiffness, stiffS = w.SidewaysStiffness;
    w = WheelState{};
    w.ForwardStiffness = stiffF;
    w.SidewaysStiffness = stiffS;
    w.IsFront = g.front;
    w.IsDriven = g.driven;
    w.Load = g.staticLoad;
    w.GroundLayer = m_Regime.RoadLayer;
    m_Spin[i] = {};
  }
}

void CarDynamics::SetInput(const CarInput& input) {
  m_Input.Horizontal = std::clamp(input.Horizontal, -1.0f, 1.0f);
  m_Input.Vertical = std::clamp(input.Vertical, -1.0f, 1.0f);
  m_Input.HandBrake = input.HandBrake;
}

float CarDynamics::SteerMultiplier(const CarRegimeTuning& regime, float speedKmh) {
  if (!regime.EnableSteerAngleMultiplier) return 1.0f;
  const float denom = regime.MaxSpeedForMinAngleMultiplier;
  // 1 - speed / denom; a denominator of 0 is the formula's limit: the floor once moving.
  const float raw = denom != 0.0f ? 1.0f - speedKmh / denom : (speedKmh > 0.0f ? -1e30f : 1.0f);
  // min(max()) rather than std::clamp: a designer's lower bound above the upper one must not be
  // undefined behaviour; the upper bound then wins.
  return std::min(std::max(raw, regime.MinSteerAngleMultiplier), regime.MaxSteerAngleMultiplier);
}

float CarDynamics::CurrentSpeed() const { return m_Body ? glm::length(m_Body.Velocity()) : 0.0f; }

float CarDynamics::ForwardSpeed() const {
  return m_Body ? glm::dot(m_Body.Velocity(), m_Body.Forward()) : 0.0f;
}

float CarDynamics::VelocityAngle() const {
  if (!m_Body) return 0.0f;
  const glm::vec2 v = m_Body.Velocity();
  if (glm::dot(v, v) < 1e-6f) return 0.0f;
  return FastAtan2(glm::dot(v, m_Body.Right()), glm::dot(v, m_Body.Forward())) * kRadToDeg;
}

float CarDynamics::YawRate() const { return m_Body ? -m_Body.AngularVelocity() : 0.0f; }

void CarDynamics::SetHandBrake(bool on) {
  m_HandBrakeOn = on;
  for (std::size_t i = 2; i < 4; ++i) {
    m_Wheels[i].ForwardStiffness = on ? m_Regime.HandBrakeForwardStiffness : 1.0f;
    m_Wheels[i].SidewaysStiffness = on ? m_Regime.HandBrakeSidewaysStiffness : 1.0f;
  }
}

void CarDynamics::UpdateSteering(float dt, float speed) {
  m_SteerTarget = m_Input.Horizontal * m_Config.MaxSteerAngle *
                  SteerMultiplier(m_Regime, speed * kKmh);
  const float maxStep = dt * std::max(0.0f, m_Regime.SteerAngleChangeSpeed);
  m_SteerAngle += std::clamp(m_SteerTarget - m_SteerAngle, -maxStep, maxStep);
}

void CarDynamics::ReadPedals(float forwardSpeed) {
  const float pedal = m_Input.Vertical;
  constexpr float kTurnAround = 1.0f;  // m/s below which the pedal changes direction
  m_Throttle = 0.0f;
  m_Brake = 0.0f;
  if (m_Drivetrain.Gear() >= 1) {
    if (pedal > 0.0f) {
      m_Throttle = pedal;
    } else if (pedal < 0.0f) {
      if (forwardSpeed > kTurnAround) {
        m_Brake = -pedal;
      } else {
        m_Drivetrain.SelectReverse();
        m_Throttle = -pedal;
      }
    }
  } else {
    if (pedal < 0.0f) {
      m_Throttle = -pedal;
    } else if (pedal > 0.0f) {
      if (forwardSpeed < -kTurnAround) {
        m_Brake = pedal;
      } else {
        m_Drivetrain.SelectForward();
        m_Throttle = pedal;
      }
    }
  }
}

void CarDynamics::UpdateLoads() {
  const float mass = std::max(1.0f, m_Chassis.Mass);
  const float height = std::max(0.0f, m_Chassis.CenterOfMassHeight);
  const float wheelBase = std::max(0.5f, m_Chassis.WheelBase);
  const float track = std::max(0.5f, m_Chassis.TrackWidth);
  const float frontShare = std::clamp(m_Chassis.WeightFront, 0.05f, 0.95f);
  // Accelerating moves weight back, braking forward; a turn moves it to the outside wheels.
  const float longShift = mass * m_Accel.y * height / wheelBase;  // onto the rear axle
  const float latShift = mass * m_Accel.x * height / track;       // onto the left wheels
  for (std::size_t i = 0; i < 4; ++i) {
    const Geometry& g = m_Geometry[i];
    const bool left = g.local.x < 0.0f;
    const float axleShare = g.front ? frontShare : 1.0f - frontShare;
    float load = g.staticLoad;
    load += (g.front ? -0.5f : 0.5f) * longShift;
    load += (left ? 1.0f : -1.0f) * latShift * axleShare;
    m_Wheels[i].Load = std::max(0.0f, load);
    m_Wheels[i].Grounded = m_Wheels[i].Load > 1.0f;
  }
}

int CarDynamics::GroundLayerAt(glm::vec2 point, const glm::vec3& worldPoint) const {
  if (m_GroundMap) return m_GroundMap->LayerAt(worldPoint);
  if (m_Ground) return m_Ground(worldPoint);
  return m_Body.SurfaceLayerAt(point, m_Regime.RoadLayer);
}

glm::vec2 CarDynamics::StepWheel(std::size_t index, float driveTorque, float dt) {
  WheelState& w = m_Wheels[index];
  const Geometry& g = m_Geometry[index];
  Spin& spin = m_Spin[index];
  const float radius = std::max(0.1f, m_Chassis.WheelRadius);
  const float mass = std::max(1.0f, m_Chassis.Mass);

  const glm::vec2 point = m_Body.WorldPoint(g.local);
  const glm::vec2 pointVelocity = m_Body.PointVelocity(point);
  const float steer = g.front ? m_SteerAngle : 0.0f;
  // The wheel's axes: the body's, turned by the steering angle for the front wheels.
  const glm::vec2 bodyForward = m_Body.Forward(), bodyRight = m_Body.Right();
  const float c = g.front ? m_SteerCos : 1.0f, s = g.front ? m_SteerSin : 0.0f;
  const glm::vec2 forward = bodyForward * c + bodyRight * s;
  const glm::vec2 right = bodyRight * c - bodyForward * s;
  const float vLong = glm::dot(pointVelocity, forward);
  const float vLat = glm::dot(pointVelocity, right);

  w.SteerAngle = steer;
  w.GroundPoint = physics::ToWorld(point);
  w.GroundLayer = GroundLayerAt(point, w.GroundPoint);
  if (!w.Grounded) {
    w.Force = glm::vec2(0.0f);
    w.ForwardSlip = w.SidewaysSlip = 0.0f;
    return glm::vec2(0.0f);
  }

  const float load = w.Load;
  const float budget = m_Tyre.grip * load;
  const float budgetForward = budget * w.ForwardStiffness;
  const float budgetSideways = budget * w.SidewaysStiffness;
  const float wheelMass = mass * (load / (mass * kGravity)) * kStableShare;
  const float slipAngle = FastAtan2(vLat, std::max(std::abs(vLong), kSlideSpeedFloor));
  const float brakeTorque = m_Brake * std::max(0.0f, m_Config.MaxBrakeTorque);
  const bool locked = m_HandBrakeOn && !g.front;

  glm::vec2 force(0.0f);  // x sideways, y forward
  bool sliding = false;
  if (locked) {
    // A locked wheel slides along the way its contact patch moves.
    w.AngularVelocity = 0.0f;
    spin.spinning = false;
    const glm::vec2 slip(vLat, vLong);
    const glm::vec2 dir = slip / std::max(glm::length(slip), kSlideSpeedFloor);
    force = -m_Tyre.slideShare * glm::vec2(budgetSideways * dir.x, budgetForward * dir.y);
    force.y = ClampStable(force.y, wheelMass, vLong, dt);
    sliding = glm::length(slip) > kSlideSpeedFloor;
  } else if (spin.spinning) {
    // A spinning wheel slides too; the slip is the patch's speed over the road.
    const float patch = vLong - w.AngularVelocity * radius;
    const glm::vec2 slip(vLat, patch);
    const glm::vec2 dir = slip / std::max(glm::length(slip), kSlideSpeedFloor);
    force = -m_Tyre.slideShare * glm::vec2(budgetSideways * dir.x, budgetForward * dir.y);
    const float brake = std::abs(w.AngularVelocity) > 0.1f ? brakeTorque * Sign(w.AngularVelocity) : 0.0f;
    float torque = driveTorque;
    if (AssistsOn()) {
      // Cut the drive below what the sliding tyre gives back, so the wheel slows to the road.
      const float hold = 0.5f * std::abs(force.y) * radius;
      torque = std::clamp(torque, -hold, hold);
    }
    w.AngularVelocity += (torque - force.y * radius - brake) / kWheelInertia * dt;
    sliding = true;
    if (std::abs(vLong - w.AngularVelocity * radius) < kSpinCatchUp) {
      spin.spinning = false;
      w.AngularVelocity = vLong / radius;
    }
  } else {
    // Rolling: the tyre passes on the drive torque and brakes within its grip (the brakes do
    // not lock), and grips sideways by its slip angle.
    const float lateral = -Sign(vLat) * Tyre::LateralShare(slipAngle, m_Tyre) * budgetSideways;
    float drive = driveTorque / radius;
    float resist = -Sign(vLong) * (brakeTorque / radius + m_Chassis.RollingResistance * load);
    resist = ClampStable(resist, wheelMass, vLong, dt);
    const float side = ClampStable(lateral, wheelMass, vLat, dt);
    if (AssistsOn() && drive != 0.0f) {
      // Only as much drive as the grip left beside the cornering force holds.
      const float used = budgetSideways > 0.0f ? side / budgetSideways : 1.0f;
      const float room = budgetForward * std::sqrt(std::max(0.0f, 1.0f - used * used)) * 0.98f;
      drive = std::clamp(drive + resist, -room, room) - resist;
    }
    force = glm::vec2(side, drive + resist);
    if (Tyre::ClampToEllipse(force, budgetSideways, budgetForward)) {
      // More asked than the tyre holds. If the engine asked it, the wheel breaks loose.
      if (std::abs(drive) > std::abs(force.y) + 1.0f && std::abs(drive) > std::abs(resist)) {
        spin.spinning = true;
        sliding = true;
      }
    }
    sliding = sliding || std::abs(slipAngle) > m_Tyre.peakSlipAngle;
    w.AngularVelocity = vLong / radius;
    if (spin.spinning)
      w.AngularVelocity += (driveTorque - force.y * radius) / kWheelInertia * dt;
  }
  force.x = ClampStable(force.x, wheelMass, vLat, dt);

  w.Force = force;
  w.Sliding = sliding;
  w.SlipAngle = slipAngle * kRadToDeg;
  const float speed = glm::length(pointVelocity);
  w.SidewaysSlip = vLat / std::max(speed, 1.0f);
  if (locked) {
    w.ForwardSlip = std::abs(vLong) > 0.1f ? -1.0f : 0.0f;
  } else if (spin.spinning) {
    w.ForwardSlip = (w.AngularVelocity * radius - vLong) / std::max(std::abs(vLong), 1.0f);
  } else {
    // Rolling within grip: a small slip that grows with the share of grip used.
    w.ForwardSlip = budgetForward > 0.0f ? 0.1f * force.y / budgetForward : 0.0f;
  }

  const glm::vec2 world = right * force.x + forward * force.y;
  m_Body.ApplyForce(world, point);
  return world;
}

void CarDynamics::ApplyDrag(float speed) {
  const glm::vec2 v = m_Body.Velocity();
  if (speed < 1e-3f) return;
  const glm::vec2 drag = -0.5f * kAirDensity * std::max(0.0f, m_Chassis.DragArea) * speed * v;
  m_Body.ApplyForceToCenter(drag);
  m_StepForce += glm::vec2(glm::dot(drag, m_Body.Right()), glm::dot(drag, m_Body.Forward()));
}

void CarDynamics::ApplyBrakingGround(float dt, float speed) {
  if (m_Regime.BrakingGroundMask == 0) return;
  const glm::vec2 v = m_Body.Velocity();
  const float target = std::max(0.0f, m_Config.TargetSpeedIfBrakingGround) / kKmh;
  if (speed <= target) return;
  const float time = std::max(0.05f, m_Config.BrakingSpeedOneWheelTime);
  const float mass = m_Body.Mass();
  // Each wheel on braking ground pulls the speed toward the target with time constant
  // BrakingSpeedOneWheelTime; together they never overshoot it within a step.
  std::array<std::size_t, 4> braking{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const WheelState& w = m_Wheels[i];
    if (w.Grounded && physics::InMask(w.GroundLayer, m_Regime.BrakingGroundMask)) braking[count++] = i;
  }
  if (count == 0) return;
  const float perWheel = (speed - target) / time;
  const float total = std::min(perWheel * static_cast<float>(count), (speed - target) / dt);
  const glm::vec2 force = -(v / speed) * (mass * total / static_cast<float>(count));
  for (std::size_t k = 0; k < count; ++k) m_Body.ApplyForce(force, m_Body.WorldPoint(m_Geometry[braking[k]].local));
}

float CarDynamics::DrivenWheelSpeed() const {
  float sum = 0.0f;
  for (const WheelState& w : m_Wheels)
    if (w.IsDriven) sum += w.AngularVelocity;
  return sum / static_cast<float>(std::max(1, m_DrivenCount));
}

bool CarDynamics::AssistsOn() const { return m_Regime.RaceAssists && !m_AssistsHeld; }

float CarDynamics::YawLimit(float driftAngle) const {
  const float helpAngle = std::clamp(m_Regime.MaxAngularVelocityHelpAngle, 1.0f, 179.0f);
  const float angle = std::abs(driftAngle);
  const float inMin = m_Regime.AngularVelucityInMinAngle;
  const float inMax = m_Regime.AngularVelucityInMaxAngle;
  if (angle <= helpAngle) return inMin + (inMax - inMin) * (angle / helpAngle);
  // Past the help angle the allowed rotation runs out by the time the car would face
  // backward, so a slide that is held ends sideways instead of in a spin.
  return inMax * std::max(0.0f, 1.0f - (angle - helpAngle) / (180.0f - helpAngle));
}

void CarDynamics::ApplySteeringHelp(float dt, float speed) {
  if (speed * kKmh < m_Regime.MinSpeedForSteerHelp) return;
  const float steer = m_Input.Horizontal;
  const float yaw = YawRate();
  float target = yaw;

  // Rotation that deepens the slide (the nose turning further from the way the car goes)
  // is held to the regime's limit for the drift angle, so a drift does not turn into a
  // spin; rotation that straightens the car only to the limit for no drift.
  const float drift = VelocityAngle();  // positive: travelling to the right of the nose
  const bool deepens = drift * target < 0.0f;
  const float limit = deepens ? YawLimit(drift) : m_Regime.AngularVelucityInMinAngle;
  if (std::abs(target) > limit)
    target -= Sign(target) * (std::abs(target) - limit) * PerStep(m_Regime.HelpSteerPower, dt);

  if (AssistsOn()) {
    // Stability control: no faster than the tyres can carry the car round at this speed.
    const float carried = 1.15f * m_Tyre.grip * kGravity / std::max(speed, 1.0f);
    if (std::abs(target) > carried)
      target -= Sign(target) * (std::abs(target) - carried) * PerStep(m_Regime.HelpSteerPower, dt);
  }

  if (steer * target < 0.0f) {
    // Turning against the steering (counter-steer in a slide): damp that rotation.
    target *= 1.0f - PerStep(m_Regime.OppositeAngularVelocityHelpPower * std::abs(steer), dt);
  } else if (steer != 0.0f) {
    // Turning the way the wheels point: help it toward what the steering geometry gives,
    // but never past what the tyres could hold at this speed.
    const float wheelBase = std::max(0.5f, m_Chassis.WheelBase);
    float geometric = ForwardSpeed() * std::tan(m_SteerAngle * kDegToRad) / wheelBase;
    const float gripRate = m_Tyre.grip * kGravity / std::max(speed, 1.0f);
    geometric = std::clamp(geometric, -gripRate, gripRate);
    if (std::abs(geometric) > std::abs(target) && geometric * steer > 0.0f)
      target += (geometric - target) * PerStep(m_Regime.PositiveAngularVelocityHelpPower, dt);
  }
  if (target != yaw) m_Body.ApplyAngularImpulse(-(target - yaw) * m_Body.Inertia());
}

void CarDynamics::Step(float dt) {
  if (!m_Body || dt <= 0.0f || !m_Body.Enabled()) return;
  if (m_Input.HandBrake != m_HandBrakeOn) SetHandBrake(m_Input.HandBrake);
  const float speed = CurrentSpeed();
  // Pulling the hand brake asks for a slide: the race assists stand back until the car runs
  // straight again (or has all but stopped).
  if (m_HandBrakeOn) m_AssistsHeld = true;
  else if (m_AssistsHeld && (std::abs(VelocityAngle()) < 5.0f || speed * kKmh < m_Regime.MinSpeedForSteerHelp))
    m_AssistsHeld = false;
  UpdateSteering(dt, speed);
  // A car at rest with its pedals released has nothing to do: let its body sleep (cars
  // waiting on the grid cost nothing then).
  if (!m_Body.IsAwake() && m_Input.Vertical == 0.0f) {
    m_Throttle = m_Brake = 0.0f;
    for (WheelState& w : m_Wheels) w.SteerAngle = w.IsFront ? m_SteerAngle : 0.0f;
    m_Drivetrain.Update(0.0f, 0.0f, 0.0f, dt);
    return;
  }
  m_SteerCos = std::cos(m_SteerAngle * kDegToRad);
  m_SteerSin = std::sin(m_SteerAngle * kDegToRad);
  ReadPedals(ForwardSpeed());
  UpdateLoads();

  // Engine torque goes to the driven wheels in equal shares (open differentials).
  float drivenSlip = 0.0f;
  for (const WheelState& w : m_Wheels)
    if (w.IsDriven) drivenSlip = std::max(drivenSlip, std::abs(w.ForwardSlip));
  const float torque = m_Drivetrain.WheelTorque(m_Throttle, DrivenWheelSpeed()) /
                       static_cast<float>(std::max(1, m_DrivenCount));

  m_StepForce = glm::vec2(0.0f);
  const glm::vec2 right = m_Body.Right(), forward = m_Body.Forward();
  for (std::size_t i = 0; i < 4; ++i) {
    const glm::vec2 f = StepWheel(i, m_Geometry[i].driven ? torque : 0.0f, dt);
    m_StepForce += glm::vec2(glm::dot(f, right), glm::dot(f, forward));
  }
  // The body's velocity is as it was at the start of the step until the steering help turns
  // it: the one speed serves all three.
  ApplyDrag(speed);
  ApplyBrakingGround(dt, speed);
  ApplySteeringHelp(dt, speed);

  m_Drivetrain.Update(DrivenWheelSpeed(), m_Throttle, drivenSlip, dt);

  // Weight transfer follows the acceleration with a little lag, as a body on springs does.
  const glm::vec2 accel = m_StepForce / std::max(1.0f, m_Body.Mass());
  m_Accel += (accel - m_Accel) * PerStep(0.3f, dt);
}

}  // namespace kit::detail
