// One fixed step of 8 cars: the car model of each car, then the Box2D step with its contact
// dispatch, on a closed square of borders with cars driving, turning and sliding.
// The figure to read is the time per iteration (one step of all 8 cars).

#include "HandlingFixture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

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
      const float phase = 0.013f * float(step) + float(i);
      cars[i]->SetInput({std::sin(phase), 0.8f, (step / 97 + int(i)) % 7 == 0});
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

}  // namespace

BENCHMARK_MAIN();

namespace {
void WorldStepOnly(benchmark::State& state) {
  Grid grid(8);
  const bool bullet = state.range(0) != 0;
  for (auto& car : grid.cars) car->Body().SetBullet(bullet);
  grid.world.VelocityIterations = static_cast<int>(state.range(1));
  grid.world.PositionIterations = static_cast<int>(state.range(2));
  for (auto _ : state) grid.world.Step(handling::kDt);
}
BENCHMARK(WorldStepOnly)->Args({1, 8, 3})->Args({0, 8, 3})->Args({1, 4, 2})->Args({0, 4, 2})->Unit(benchmark::kMicrosecond);
}  // namespace
