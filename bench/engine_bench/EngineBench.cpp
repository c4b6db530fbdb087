// Engine overhead: a frame with 1,000 objects of 3 behaviours each, one routine resume, one
// event raise to 10 subscribers. Prints the cost per component and per resume; goals are
// <= 50 ns per component per frame and <= 30 ns per routine resume on one core.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/Event.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

// Counts heap allocations, so the frame benchmark can show that a frame makes none.
namespace {
std::atomic<long> g_Allocations{0};
}  // namespace

// GCC sees malloc inside the replaced operator new and warns about the matching free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Three light behaviours, each with the per-frame hooks a game component typically has.
struct Spin : engine::Component {
  float angle = 0.0f;
  void Update() override { angle += 0.5f; }
};
struct Drive : engine::Component {
  float speed = 0.0f;
  void FixedUpdate() override { speed = speed * 0.99f + 0.1f; }
  void Update() override { speed += 0.0f; }
};
struct Follow : engine::Component {
  float lag = 0.0f;
  void LateUpdate() override { lag = lag * 0.5f + 1.0f; }
};

void BM_Frame1000Objects3Behaviours(benchmark::State& state) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  constexpr int kObjects = 1000;
  for (int i = 0; i < kObjects; ++i) {
    auto& go = world.CreateObject("car");
    go.AddComponent<Spin>();
    go.AddComponent<Drive>();
    go.AddComponent<Follow>();
  }
  world.Step(0.02f);  // Start everything
  const long allocationsBefore = g_Allocations.load();
  for (auto _ : state) world.Step(0.02f);  // one fixed step per frame, as a race runs
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_Allocations.load() - allocationsBefore) / static_cast<double>(state.iterations());
  const double components = kObjects * 3.0;
  // Seconds per component per frame (shown scaled, e.g. "5n" for 5 ns).
  state.counters["per_component"] = benchmark::Counter(
      components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Host : engine::Component {};

engine::Routine Ticker(long& ticks) {
  for (;;) {
    co_await engine::NextFrame();
    ++ticks;
  }
}

void BM_RoutineResume(benchmark::State& state) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  const int routines = static_cast<int>(state.range(0));
  auto& host = world.CreateObject("host").AddComponent<Host>();
  long ticks = 0;
  for (int i = 0; i < routines; ++i) host.StartRoutine(Ticker(ticks));
  world.Step(0.02f);
  // Empty frames cost the same without routines; the figure includes that fixed part,
  // spread over the routines.
  const long allocationsBefore = g_Allocations.load();
  for (auto _ : state) world.Step(0.02f);
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_Allocations.load() - allocationsBefore) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(ticks);
  state.counters["per_resume"] = benchmark::Counter(static_cast<double>(routines),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_EventRaise10Subscribers(benchmark::State& state) {
  engine::Event<int> event;
  std::vector<engine::Subscription> subs;
  long sum = 0;
  for (int i = 0; i < 10; ++i) subs.push_back(event.Subscribe([&sum](int v) { sum += v; }));
  for (auto _ : state) event.Raise(1);
  benchmark::DoNotOptimize(sum);
}

void BM_InstantiateCarLikeTree(benchmark::State& state) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  auto& tmpl = world.CreateObject("template");
  tmpl.SetActive(false);
  tmpl.AddComponent<Drive>();
  for (int w = 0; w < 4; ++w) world.CreateObject("wheel", &tmpl.transform()).AddComponent<Spin>();
  for (auto _ : state) {
    auto& copy = world.Instantiate(tmpl);
    engine::Destroy(copy);
  }
}

// What a component pays to read the clock through the static accessors.
void BM_TimeDeltaTimeAccessor(benchmark::State& state) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  context.Get<engine::World>().Step(0.02f);
  float sum = 0.0f;
  for (auto _ : state) {
    sum += engine::Time::deltaTime();
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_Frame1000Objects3Behaviours);
BENCHMARK(BM_TimeDeltaTimeAccessor);
BENCHMARK(BM_RoutineResume)->Arg(1000);
BENCHMARK(BM_EventRaise10Subscribers);
BENCHMARK(BM_InstantiateCarLikeTree);
BENCHMARK_MAIN();
