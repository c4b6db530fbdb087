// One fixed step of 8 cars on a closed square of borders, the cars driving, turning and
// sliding: EightCarsOneFixedStep is the car model of each car and the Box2D step with its
// contact dispatch; CarModelOnly the car models alone; EightCarControllersOneFrame the same
// cars as the game runs them, components stepped by the engine's World.
// The figure to read is the time per iteration (one step of all 8 cars).

#include "HandlingFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/physics/Colliders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// What car i is told at a step: weaving, on the throttle, now and then on the hand brake.
kit::CarInput ScriptedInput(int step, std::size_t i) {
  const float phase = 0.013f * float(step) + float(i);
  return {std::sin(phase), 0.8f, (step / 97 + int(i)) % 7 == 0};
}

struct Grid {
  physics::PhysicsWorld world;
  std::vector<std::unique_ptr<kit::detail::CarDynamics>> cars;
  int step = 0;

  explicit Grid(int count) {
    physics::Body borders = world.CreateBody({.type = physics::BodyType::Static});
    world.AddChain(borders, {.points = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}},
                             .loop = true},
                   {.layer = 8});
    for (int i = 0; i < count; ++i) {
      auto car = std::make_unique<kit::detail::CarDynamics>(handling::SportConfig(), CarBody{},
                                                            handling::DriftRegime());
      car->CreateBody(world, {.position = {-20.0f + 6.0f * float(i % 4), -150.0f + 8.0f * float(i / 4)}},
                      1);
      cars.push_back(std::move(car));
    }
    for (int i = 0; i < 500; ++i) Step();  // get them moving and sliding
  }

  void Step() {
    ++step;
    for (std::size_t i = 0; i < cars.size(); ++i) {
      cars[i]->SetInput(ScriptedInput(step, i));
      cars[i]->Step(handling::kDt);
    }
    world.Step(handling::kDt);
  }
};

void EightCarsOneFixedStep(benchmark::State& state) {
  Grid grid(8);
  for (auto _ : state) grid.Step();
}
BENCHMARK(EightCarsOneFixedStep)->Unit(benchmark::kMicrosecond);

void CarModelOnly(benchmark::State& state) {
  Grid grid(8);
  for (auto _ : state) {
    for (auto& car : grid.cars) car->Step(handling::kDt);
  }
}
BENCHMARK(CarModelOnly)->Unit(benchmark::kMicrosecond);

// The same 8 cars as the game runs them: CarController components on engine objects, stepped
// by the World's fixed step (one per frame), with the physics scene keeping their transforms.
void EightCarControllersOneFrame(benchmark::State& state) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  engine::GameObject& walls = world.CreateObject("walls");
  auto& chain = walls.AddComponent<physics::ChainCollider>();
  chain.points = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
  chain.loop = true;
  chain.Refresh();
  std::vector<kit::CarController*> cars;
  for (int i = 0; i < 8; ++i) {
    engine::GameObject& go = world.CreateObject("car");
    go.transform().SetPosition({-20.0f + 6.0f * float(i % 4), 0.0f, -150.0f + 8.0f * float(i / 4)});
    auto& car = go.AddComponent<kit::CarController>(handling::SportConfig(), CarBody{});
    car.SetRegime(handling::DriftRegime());
    cars.push_back(&car);
  }
  int step = 0;
  auto frame = [&] {
    ++step;
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const kit::CarInput input = ScriptedInput(step, i);
      cars[i]->UpdateControls(input.Horizontal, input.Vertical, input.HandBrake);
    }
    world.Step(0.02f);
  };
  for (int i = 0; i < 500; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(EightCarControllersOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
