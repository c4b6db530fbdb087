// The kit's per-step cost: positioning of cars along a shipped track's route.
// Prints Google Benchmark's table; the figure to read is the time per step of 8 cars.

#include "platform/kit/TrackFile.h"
#include "platform/kit/WaypointCircuit.h"
#include "platform/kit/detail/ProgressTracker.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

struct Track {
  kit::TrackData data;
  kit::WaypointCircuit circuit;
  Track() {
    auto loaded = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, "CoastlineCircuit"));
    data = *loaded.Track;
    circuit = kit::WaypointCircuit(data.Waypoints);
  }
};

const Track& Shipped() {
  static const Track track;
  return track;
}

// 8 cars at 40 m/s following the route a little off its centre line.
void PositioningOf8Cars(benchmark::State& state) {
  const Track& t = Shipped();
  std::array<kit::detail::ProgressTracker, 8> trackers;
  std::array<float, 8> along{};
  for (int i = 0; i < 8; ++i) {
    trackers[i] = kit::detail::ProgressTracker(&t.circuit, t.data.RouteTolerance);
    along[i] = -5.0f - 6.0f * float(i);
    const auto p = t.circuit.GetRoutePosition(along[i]);
    trackers[i].Place({p.x, p.z});
  }
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      along[i] += 40.0f * 0.02f;
      const auto p = t.circuit.GetRoutePoint(along[i]);
      const float lateral = 3.0f * float((i % 3) - 1);
      trackers[i].Step({p.position.x + p.direction.z * lateral, p.position.z - p.direction.x * lateral});
    }
    benchmark::DoNotOptimize(trackers[0].Progress());
  }
}
BENCHMARK(PositioningOf8Cars);

}  // namespace

BENCHMARK_MAIN();
