// The kit's per-step cost on a shipped track (CoastlineCircuit).
//
// KitStepOf8Cars is the kit's budgeted step (goal: <= 10 us on one core): one fixed step of 8
// cars, each with its handling model (engine, gearbox, four tyres), the Box2D step against the
// track's walls, the ground under each wheel, positioning along the route, lap timing and drift
// scoring. The cars are steered by the inputs a simple line-following driver gave them in a
// race recorded first, outside the timing: the replay moves the cars exactly as the driver did
// (the simulation is deterministic), and the driver, which is a computer driver's work and not
// the kit's, is left out of the figure. KitStepOf8CarsWithDriver is the same race with the
// driver steering live, its cost included.
//
// KitSceneStepOf8Cars is that race through the engine: the game's World with 8 CarController
// cars from the grid of the track's scene, positioning and a CarStatistic each, and the driver:
// what a step of 8 cars costs the game with its components.
//
// The floor, what any game built on Box2D pays for the same race: BoxFloorStepOf8Cars is the
// same Box2D world (the track's walls and the 8 car bodies, made as the kit makes them: same
// fixtures, bullet flags and one step of 0.02 s) stepped with no game code. Each car body is
// handed, before the step, the velocity the kit's forces gave its car in that step of the
// recorded race before Box2D's contacts acted on it: the bodies drive the same lines and push
// into the same walls and each other as the kit's cars do, so Box2D solves the same contacts.
// (Handing them the velocity the kit's car had after its step would be cheaper and dishonest:
// that velocity has the walls' push already taken out, and the floor's cars would glide past
// the walls the kit's cars scrape.) BoxFloorStepOf8CarsWithTyreImpulses moves them there by
// four impulses at the wheels instead (what a tyre model hands Box2D at the least). After the
// run the program prints how many touching contacts a step of each race has on average.
// RaceStepOf8Cars is race_bench's race on that track (the player's autopilot and 7 computer
// drivers, positioning, statistics, the race entity, the engine frame), one frame a step, from
// the race's first frame (its menus and loading are start-up, outside the timing).
// After the run the program prints the kit's steps as multiples of the floors.

#include "FakeRaceHost.h"
#include "bench/support/GridOf8Content.h"
#include "common/PhysicsLayers.h"
#include "platform/kit/GroundMap.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/WaypointCircuit.h"
#include "platform/kit/detail/DriftScorer.h"
#include "platform/kit/detail/LapClock.h"
#include "platform/kit/detail/ProgressTracker.h"
#include "platform/kit/detail/TrackPhysics.h"
#include "platform/kit/detail/car/CarDynamics.h"
#include "platform/physics/Plane.h"
#include "scenes/RaceSession.h"

#include <benchmark/benchmark.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_world.h>
#include <glm/geometric.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 0.02f;

kit::TrackData LoadShipped() {
  auto loaded = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, "CoastlineCircuit"));
  return *loaded.Track;
}

CarConfig BenchCar() {
  CarConfig c;
  c.MaxSteerAngle = 30;
  c.MaxMotorTorque = 220;
  c.MotorTorqueFromRpmCurve = engine::AnimationCurve::Smooth({{0, 0.55f}, {2500, 0.85f}, {4500, 1.0f}, {7000, 0.82f}});
  c.MinRPM = 900;
  c.RpmToPrevGear = 3500;
  c.GearsRatio = {3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
  c.MainRatio = 3.9f;
  c.ReversGearRatio = 3.2f;
  c.MaxBrakeTorque = 1200;
  return c;
}

using Inputs = std::array<kit::CarInput, 8>;

// The simple line-following driver of the races below: throttle for the bend ahead, steering
// toward a point a little ahead on the route. The car's place and axes are in the ground plane.
kit::CarInput FollowRoute(const kit::WaypointCircuit& route, float progress, float speed, float velocityAngle,
                          glm::vec2 position, glm::vec2 forward, glm::vec2 right, float maxSteerAngle) {
  const glm::vec3 aim = route.GetRoutePoint(progress + 6.0f + 0.5f * speed).position;
  const glm::vec2 to = glm::vec2(aim.x, aim.z) - position;
  const float angle = std::atan2(glm::dot(to, right), glm::dot(to, forward)) * physics::kRadToDeg;
  const auto here = route.GetRoutePoint(progress), ahead = route.GetRoutePoint(progress + 25.0f);
  const float bend = std::acos(std::clamp(glm::dot(here.direction, ahead.direction), -1.0f, 1.0f));
  const float target = bend > 0.05f ? std::sqrt(6.0f * 25.0f / bend) : 45.0f;
  kit::CarInput input;
  input.Horizontal = std::clamp(angle / maxSteerAngle, -1.0f, 1.0f);
  input.Vertical = speed < target ? 1.0f : (speed > target + 2.0f ? -1.0f : 0.2f);
  if (speed > 3.0f && std::abs(velocityAngle) > 8.0f && input.Vertical > 0.0f) input.Vertical = 0.0f;
  return input;
}

struct Racer {
  std::unique_ptr<kit::detail::CarDynamics> car;
  kit::detail::ProgressTracker tracker;
  kit::detail::LapClock clock;
  kit::detail::DriftScorer drift;
  int laps = 0;
};

class Race {
 public:
  Race() : m_Track(LoadShipped()), m_Route(m_Track.Waypoints), m_Ground(std::make_shared<const kit::GroundMap>(m_Track, kit::GameLayerOf)) {
    m_Route.SetOrigin(m_Route.CrossingDistance(m_Track.FinishLine.From, m_Track.FinishLine.To));
    m_Bodies = kit::detail::AddTrackToWorld(m_World, m_Track, {8, 9, 10}, "ResetCarTrigger");
    kit::CarRegimeTuning regime;
    regime.SteerAngleChangeSpeed = 150;
    regime.RoadLayer = PhysicsLayers::Road;
    regime.BrakingGroundMask = physics::MaskOf(PhysicsLayers::Grass) | physics::MaskOf(PhysicsLayers::Gravel);
    for (std::size_t i = 0; i < 8; ++i) {
      Racer& r = m_Racers[i];
      r.car = std::make_unique<kit::detail::CarDynamics>(BenchCar(), CarBody{}, regime);
      const auto& start = m_Track.StartPositions[i];
      r.car->CreateBody(m_World, {.position = start.Position,
                                  .angle = physics::BodyAngleFromYaw(start.Heading * physics::kDegToRad)}, 1);
      r.car->SetGroundMap(m_Ground);
      r.tracker = kit::detail::ProgressTracker(&m_Route, m_Track.RouteTolerance);
      r.tracker.Place(start.Position);
    }
  }

  // One fixed step; the cars take the inputs given, or the driver's when none. Answers the
  // inputs they drove with.
  Inputs Step(const Inputs* given = nullptr) {
    Inputs used;
    for (std::size_t i = 0; i < m_Racers.size(); ++i) {
      Racer& r = m_Racers[i];
      used[i] = given ? (*given)[i] : Drive(r);
      const bool acts = r.car->Body().IsAwake() || used[i].Vertical != 0.0f;  // else the model lets it sleep
      r.car->SetInput(used[i]);
      r.car->Step(kDt);
      if (m_Free) (*m_Free)[i] = FreeVelocity(r, acts);
    }
    m_World.Step(kDt);
    for (Racer& r : m_Racers) {
      r.tracker.Step(r.car->Body().Position());
      r.clock.Step(kDt);
      if (r.tracker.CompletedLaps() > r.laps) {
        r.laps = r.tracker.CompletedLaps();
        r.clock.LapCompleted();
      }
      r.drift.Step(kDt, r.car->VelocityAngle(), r.car->CurrentSpeed());
    }
    return used;
  }

  // While set, each step writes there every car body's velocity (x, y) and angular velocity
  // (z) as the car model's forces left them before Box2D's contacts acted (FreeVelocity).
  void RecordFreeVelocities(std::array<glm::vec3, 8>* out) { m_Free = out; }

  physics::PhysicsWorld& World() { return m_World; }

  int CompletedLaps() const {
    int laps = 0;
    for (const Racer& r : m_Racers) laps += r.laps;
    return laps;
  }

 private:
  kit::CarInput Drive(const Racer& r) const {
    const physics::Body body = r.car->Body();
    return FollowRoute(m_Route, r.tracker.Progress(), r.car->CurrentSpeed(), r.car->VelocityAngle(), body.Position(),
                       body.Forward(), body.Right(), 30.0f);
  }

  // What Box2D makes of the forces the model handed the body this step, before contacts: it
  // adds force / mass and torque / inertia times the step to the velocities (the steering
  // help's angular impulse is in the angular velocity already). The forces are read back from
  // what the model shows: each wheel's road force at its ground point along the wheel's axes,
  // the air drag at the centre, and the braking ground's pull at the wheels on it.
  glm::vec3 FreeVelocity(const Racer& r, bool acts) const {
    const kit::detail::CarDynamics& car = *r.car;
    const physics::Body body = car.Body();
    const glm::vec2 v = body.Velocity(), centre = body.Position();
    if (!acts) return {v, body.AngularVelocity()};
    glm::vec2 force(0.0f);
    float torque = 0.0f;
    auto push = [&](glm::vec2 f, glm::vec2 at) {
      force += f;
      const glm::vec2 arm = at - centre;
      torque += arm.x * f.y - arm.y * f.x;
    };
    const glm::vec2 bodyForward = body.Forward(), bodyRight = body.Right();
    for (const kit::WheelState& w : car.Wheels()) {
      const float c = w.IsFront ? std::cos(w.SteerAngle * physics::kDegToRad) : 1.0f;
      const float s = w.IsFront ? std::sin(w.SteerAngle * physics::kDegToRad) : 0.0f;
      const glm::vec2 forward = bodyForward * c + bodyRight * s, right = bodyRight * c - bodyForward * s;
      push(right * w.Force.x + forward * w.Force.y, physics::ToPlane(w.GroundPoint));
    }
    const float speed = glm::length(v);
    if (speed >= 1e-3f) push(-0.5f * 1.225f * std::max(0.0f, car.Chassis().DragArea) * speed * v, centre);
    const float target = std::max(0.0f, car.Config().TargetSpeedIfBrakingGround) / 3.6f;
    if (car.Regime().BrakingGroundMask != 0 && speed > target) {
      std::size_t count = 0;
      for (const kit::WheelState& w : car.Wheels())
        if (w.Grounded && physics::InMask(w.GroundLayer, car.Regime().BrakingGroundMask)) ++count;
      if (count > 0) {
        const float perWheel = (speed - target) / std::max(0.05f, car.Config().BrakingSpeedOneWheelTime);
        const float total = std::min(perWheel * static_cast<float>(count), (speed - target) / kDt);
        const glm::vec2 pull = -(v / speed) * (body.Mass() * total / static_cast<float>(count));
        for (const kit::WheelState& w : car.Wheels())
          if (w.Grounded && physics::InMask(w.GroundLayer, car.Regime().BrakingGroundMask))
            push(pull, physics::ToPlane(w.GroundPoint));
      }
    }
    return {v + kDt * force / body.Mass(), body.AngularVelocity() + kDt * torque / body.Inertia()};
  }

  kit::TrackData m_Track;
  kit::WaypointCircuit m_Route;
  std::shared_ptr<const kit::GroundMap> m_Ground;
  physics::PhysicsWorld m_World;
  kit::detail::TrackBodies m_Bodies;
  std::array<Racer, 8> m_Racers;
  std::array<glm::vec3, 8>* m_Free = nullptr;
};

// Touching contacts (sensors included) in a world now.
int TouchingContacts(physics::PhysicsWorld& world) {
  int touching = 0;
  for (const b2Contact* c = world.Raw().GetContactList(); c; c = c->GetNext()) touching += c->IsTouching() ? 1 : 0;
  return touching;
}

constexpr std::size_t kRaceSteps = 9000;  // a three-minute race

// A whole race recorded step by step: the driver's inputs and, in each step, every car body's
// velocity (x, y) and angular velocity (z) as the car model's forces left them before the
// contacts acted; and the race's touching contacts a step, on average.
struct RaceTape {
  std::vector<Inputs> inputs;
  std::vector<std::array<glm::vec3, 8>> velocities;
  double touching = 0.0;
};

const RaceTape& RecordedRace() {
  static const RaceTape tape = [] {
    Race race;
    RaceTape t;
    t.inputs.reserve(kRaceSteps);
    t.velocities.resize(kRaceSteps);
    long touching = 0;
    for (std::size_t i = 0; i < kRaceSteps; ++i) {
      race.RecordFreeVelocities(&t.velocities[i]);
      t.inputs.push_back(race.Step());
      touching += TouchingContacts(race.World());
    }
    t.touching = static_cast<double>(touching) / kRaceSteps;
    return t;
  }();
  return tape;
}

const std::vector<Inputs>& RecordedInputs() { return RecordedRace().inputs; }

// Runs one race step per iteration, `given(step)` the inputs of that step (nullptr: the
// driver's); a fresh race every 9,000 steps, built outside the timing.
template <class GivenInputs>
void RunRaces(benchmark::State& state, GivenInputs given) {
  std::unique_ptr<Race> race;
  std::size_t steps = 0;
  int laps = 0;
  for (auto _ : state) {
    if (!race || steps == kRaceSteps) {
      state.PauseTiming();
      if (race) laps = race->CompletedLaps();
      race = std::make_unique<Race>();
      steps = 0;
      state.ResumeTiming();
    }
    race->Step(given(steps));
    ++steps;
  }
  state.counters["laps_per_race"] = laps;  // the replay races as the driver did
}

void KitStepOf8Cars(benchmark::State& state) {
  const std::vector<Inputs>& tape = RecordedInputs();
  RunRaces(state, [&tape](std::size_t step) { return &tape[step]; });
}
BENCHMARK(KitStepOf8Cars)->Unit(benchmark::kMicrosecond);

void KitStepOf8CarsWithDriver(benchmark::State& state) {
  RunRaces(state, [](std::size_t) -> const Inputs* { return nullptr; });
}
BENCHMARK(KitStepOf8CarsWithDriver)->Unit(benchmark::kMicrosecond);

// The floor: the kit race's Box2D world and car bodies (made as the kit makes them), with no
// game code in the step; see the top of this file.
class FloorRace {
 public:
  explicit FloorRace(bool tyreImpulses) : m_Track(LoadShipped()), m_TyreImpulses(tyreImpulses) {
    m_Bodies = kit::detail::AddTrackToWorld(m_World, m_Track, {8, 9, 10}, "ResetCarTrigger");
    for (std::size_t i = 0; i < 8; ++i) {
      kit::detail::CarDynamics maker(BenchCar(), CarBody{}, kit::CarRegimeTuning{});
      const auto& start = m_Track.StartPositions[i];
      m_Cars[i] = maker.CreateBody(m_World, {.position = start.Position,
                                             .angle = physics::BodyAngleFromYaw(start.Heading * physics::kDegToRad)}, 1);
      m_Wheels = maker.WheelPlaces();  // the body has the kit's mass and inertia
    }
  }

  void Step(const std::array<glm::vec3, 8>& target) {
    for (std::size_t i = 0; i < 8; ++i) {
      physics::Body body = m_Cars[i];
      const glm::vec2 v(target[i].x, target[i].y);
      if (!m_TyreImpulses) {
        body.SetVelocity(v);
        body.SetAngularVelocity(target[i].z);
        continue;
      }
      // A quarter of the change of momentum at each wheel; the turn they leave over about
      // the centre goes on as an angular impulse.
      const glm::vec2 share = 0.25f * body.Mass() * (v - body.Velocity());
      const glm::vec2 centre = body.Position();
      float spin = body.Inertia() * (target[i].z - body.AngularVelocity());
      for (const glm::vec2& local : m_Wheels) {
        const glm::vec2 at = body.WorldPoint(local);
        body.ApplyLinearImpulse(share, at);
        const glm::vec2 r = at - centre;
        spin -= r.x * share.y - r.y * share.x;
      }
      body.ApplyAngularImpulse(spin);
    }
    m_World.Step(kDt);
  }

  physics::PhysicsWorld& World() { return m_World; }

 private:
  kit::TrackData m_Track;
  bool m_TyreImpulses;
  physics::PhysicsWorld m_World;
  kit::detail::TrackBodies m_Bodies;
  std::array<physics::Body, 8> m_Cars;
  std::array<glm::vec2, 4> m_Wheels{};
};

void RunFloor(benchmark::State& state, bool tyreImpulses) {
  const RaceTape& tape = RecordedRace();
  std::unique_ptr<FloorRace> race;
  std::size_t steps = 0;
  for (auto _ : state) {
    if (!race || steps == kRaceSteps) {
      state.PauseTiming();
      race = std::make_unique<FloorRace>(tyreImpulses);
      steps = 0;
      state.ResumeTiming();
    }
    race->Step(tape.velocities[steps]);
    ++steps;
  }
}

// The floor's touching contacts a step, on average over the recorded race.
double FloorTouching(bool tyreImpulses) {
  const RaceTape& tape = RecordedRace();
  FloorRace race(tyreImpulses);
  long touching = 0;
  for (std::size_t i = 0; i < kRaceSteps; ++i) {
    race.Step(tape.velocities[i]);
    touching += TouchingContacts(race.World());
  }
  return static_cast<double>(touching) / kRaceSteps;
}

void BoxFloorStepOf8Cars(benchmark::State& state) { RunFloor(state, false); }
BENCHMARK(BoxFloorStepOf8Cars)->Unit(benchmark::kMicrosecond);

void BoxFloorStepOf8CarsWithTyreImpulses(benchmark::State& state) { RunFloor(state, true); }
BENCHMARK(BoxFloorStepOf8CarsWithTyreImpulses)->Unit(benchmark::kMicrosecond);

// The same race through the engine: the track's scene, 8 CarController cars with their
// PositioningCar, a CarStatistic each on the race host's physics step, one World frame of one
// fixed step per iteration. This is what a race costs the kit in the game. The race host is
// the kit tests' (FakeRaceHost), with the race started.
// The race controller's part: raise the physics-step action, and steer every car along the
// route (a stand-in for the computer drivers).
class BenchController : public engine::Component {
 public:
  explicit BenchController(kittest::FakeRaceHost& host) : m_Host(&host) {}
  void FixedUpdate() override {
    m_Host->fixedUpdate.Raise();
    const auto& route = kit::PositioningSystem::PositioningAndAiPath();
    if (m_Positions.empty())
      for (kit::CarController* car : m_Host->cars) m_Positions.push_back(kit::PositioningCar::Of(car));
    for (std::size_t i = 0; i < m_Host->cars.size(); ++i) {
      kit::CarController* car = m_Host->cars[i];
      const kit::PositioningCar* p = m_Positions[i];
      const engine::Transform& t = car->transform();
      const kit::CarInput input =
          FollowRoute(route, p->ProgressDistance(), car->CurrentSpeed(), car->VelocityAngle(),
                      physics::ToPlane(t.position()), physics::ToPlane(t.forward()), physics::ToPlane(t.right()),
                      car->CarConfig.MaxSteerAngle);
      car->UpdateControls(input.Horizontal, input.Vertical, input.HandBrake);
    }
  }

 private:
  kittest::FakeRaceHost* m_Host;
  std::vector<kit::PositioningCar*> m_Positions;
};

struct SceneRace {
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  kittest::FakeRaceHost host;
  std::vector<std::unique_ptr<kit::CarStatistic>> statistics;

  SceneRace() {
    host.started = true;  // racing from the first step
    kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
    engine::SceneManager::LoadScene("CoastlineCircuit");
    const kit::TrackScene& scene = *kit::TrackScene::Current();
    for (std::size_t i = 0; i < 8; ++i) {
      const engine::Transform& slot = scene.StartPositions()[i]->transform();
      engine::GameObject& object = world.CreateObject("car " + std::to_string(i));
      object.SetActive(false);
      object.SetLayer(PhysicsLayers::Car);
      object.transform().SetPositionAndRotation(slot.position(), slot.rotation());
      auto& car = object.AddComponent<kit::CarController>(BenchCar(), CarBody{});
      object.AddComponent<kit::PositioningCar>();
      object.SetActive(true);
      host.cars.push_back(&car);
    }
    world.CreateObject("race controller").AddComponent<BenchController>(host);
    for (kit::CarController* car : host.cars)
      statistics.push_back(std::make_unique<kit::CarStatistic>(car, "bench", GameBalance::Sprite{}, true));
    world.Step(kDt);
  }
};

void KitSceneStepOf8Cars(benchmark::State& state) {
  std::unique_ptr<SceneRace> race;
  int steps = 0;
  for (auto _ : state) {
    if (!race || steps == 9000) {
      state.PauseTiming();
      race.reset();
      race = std::make_unique<SceneRace>();
      steps = 0;
      state.ResumeTiming();
    }
    engine::ContextScope scope(race->context);
    race->world.Step(kDt);
    ++steps;
  }
}
BENCHMARK(KitSceneStepOf8Cars)->Unit(benchmark::kMicrosecond);

// A race through its menus up to its first frame: the start-up, which race_bench times on its
// own, is not a race step.
std::unique_ptr<scenes::RaceSession> StartRace(const std::filesystem::path& content) {
  scenes::RaceOptions options;
  options.contentDir = content;
  options.track = "Coastline";
  options.seed = 1;
  options.presented = false;  // what the headless command runs
  auto session = std::make_unique<scenes::RaceSession>(options);
  if (!session->Prepare()) return nullptr;
  session->Begin();
  while (session->InMenu())
    if (!session->Step()) return nullptr;
  return session;
}

void RaceStepOf8Cars(benchmark::State& state) {
  const bench::GridOf8Content content(COUNTERSTEER_CONTENT_DIR, "kit_bench_content");
  std::unique_ptr<scenes::RaceSession> race;
  for (auto _ : state) {
    if (!race || race->Over()) {
      state.PauseTiming();
      race.reset();
      race = StartRace(content.Dir());
      state.ResumeTiming();
      if (!race) {
        state.SkipWithError("the race did not start");
        break;
      }
    }
    race->Step();
  }
}
BENCHMARK(RaceStepOf8Cars)->Unit(benchmark::kMicrosecond);

// Positioning alone: 8 cars at 40 m/s following the route a little off its centre line.
void PositioningOf8Cars(benchmark::State& state) {
  const kit::TrackData track = LoadShipped();
  const kit::WaypointCircuit route(track.Waypoints);
  std::array<kit::detail::ProgressTracker, 8> trackers;
  std::array<float, 8> along{};
  for (std::size_t i = 0; i < 8; ++i) {
    trackers[i] = kit::detail::ProgressTracker(&route, track.RouteTolerance);
    along[i] = -5.0f - 6.0f * float(i);
    const auto p = route.GetRoutePosition(along[i]);
    trackers[i].Place({p.x, p.z});
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < 8; ++i) {
      along[i] += 40.0f * kDt;
      const auto p = route.GetRoutePoint(along[i]);
      const float lateral = 3.0f * float(static_cast<int>(i % 3) - 1);
      trackers[i].Step({p.position.x + p.direction.z * lateral, p.position.z - p.direction.x * lateral});
    }
    benchmark::DoNotOptimize(trackers[0].Progress());
  }
}
BENCHMARK(PositioningOf8Cars)->Unit(benchmark::kMicrosecond);

// The console's report, remembering each case's time a step for the ratios: the median of its
// repetitions when it was repeated (--benchmark_repetitions=N, best with
// --benchmark_enable_random_interleaving=true on a busy machine), else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        m_Times[run.benchmark_name()] = run.GetAdjustedCPUTime();
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_Times[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
  }

  void PrintRatios() const {
    const auto floor = m_Times.find("BoxFloorStepOf8Cars"), withTyres = m_Times.find("BoxFloorStepOf8CarsWithTyreImpulses");
    if (floor == m_Times.end()) return;
    std::printf("\nCPU time a step as a multiple of the floor (no game code / with tyre impulses):\n");
    for (const auto& [name, time] : m_Times) {
      if (name.rfind("BoxFloor", 0) == 0 || name.rfind("Positioning", 0) == 0) continue;
      std::printf("  %-28s %8.2f us  %5.2fx", name.c_str(), time, time / floor->second);
      if (withTyres != m_Times.end()) std::printf("  %5.2fx", time / withTyres->second);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> m_Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::printf("\nTouching contacts a step (the floor must meet what the kit's race meets): kit %.2f, floor %.2f, "
              "floor with tyre impulses %.2f\n",
              RecordedRace().touching, FloorTouching(false), FloorTouching(true));
  benchmark::Shutdown();
  return 0;
}
