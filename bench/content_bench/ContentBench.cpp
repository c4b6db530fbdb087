// How the track check's time grows with the number of wall points: a shipped track whose outer
// and inner walls are cut into N points each (the same shape, ever finer), judged whole (walls,
// route, grid, finish line), and the same track read from its JSON text and judged, as
// `countersteer content` does. Near-linear growth is the goal: a 100k-point wall in well under
// half a second.

#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include <filesystem>
#include <stdexcept>

namespace {

// The loop cut into `count` points spaced evenly along it.
std::vector<glm::vec2> Densify(const std::vector<glm::vec2>& loop, std::size_t count) {
  double perimeter = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i)
    perimeter += static_cast<double>(glm::length(loop[(i + 1) % loop.size()] - loop[i]));
  const double step = perimeter / static_cast<double>(count);
  std::vector<glm::vec2> out;
  out.reserve(count);
  double along = 0.0, next = 0.0;
  for (std::size_t i = 0; i < loop.size() && out.size() < count; ++i) {
    const glm::vec2 a = loop[i], b = loop[(i + 1) % loop.size()];
    const double length = static_cast<double>(glm::length(b - a));
    while (next < along + length && out.size() < count) {
      const float t = static_cast<float>((next - along) / length);
      out.push_back(a + (b - a) * t);
      next += step;
    }
    along += length;
  }
  return out;
}

kit::TrackData DenseTrack(std::size_t wallPoints) {
  const auto file = std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / "tracks" / "CoastlineCircuit.json";
  kit::TrackLoadResult loaded = kit::LoadTrackFile(file);
  if (!loaded.Track) throw std::runtime_error(loaded.Error);
  for (auto& border : loaded.Track->Borders) border.Points = Densify(border.Points, wallPoints);
  return *loaded.Track;
}

void BM_JudgeTrack(benchmark::State& state) {
  const kit::TrackData track = DenseTrack(static_cast<std::size_t>(state.range(0)));
  std::size_t faults = 0;
  for (auto _ : state) {
    const kit::TrackFindings findings = kit::JudgeTrack(track, "dense.json");
    faults = findings.faults.size();
    benchmark::DoNotOptimize(faults);
  }
  state.counters["wall_points"] = static_cast<double>(state.range(0));
  state.counters["faults"] = static_cast<double>(faults);
}
BENCHMARK(BM_JudgeTrack)->Arg(16000)->Arg(32000)->Arg(64000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseAndJudgeTrack(benchmark::State& state) {
  const std::string text = kit::TrackToJson(DenseTrack(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const kit::TrackLoadResult loaded = kit::ParseTrack(text, "dense.json");
    if (!loaded.Track) {
      state.SkipWithError(loaded.Error.c_str());
      break;
    }
    benchmark::DoNotOptimize(kit::JudgeTrack(*loaded.Track, "dense.json"));
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseAndJudgeTrack)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
