// Stored preferences: the cost of a durable write (its own transaction, synced), of a purchase
// (two writes in one transaction), of a read, and of loading and checking the shipped content.

#include "platform/engine/Prefs.h"
#include "settings/AssetDatabase.h"
#include "settings/ContentCheck.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The process id keeps simultaneous runs apart, but the file benchmarks within one run share this
// path, so each must clean up before the next opens it.
std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / ("cs-prefs-bench-" + std::to_string(::getpid()) + ".db");
}

void Cleanup(const std::filesystem::path& file) {
  // SQLite's write-ahead log and shared-memory files sit beside the database; removing one that
  // does not exist is not an error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

void BM_PrefsWriteDurable(benchmark::State& state) {
  const auto file = BenchFile();
  {
    // The inner scope destroys the store before Cleanup removes its files.
    engine::Prefs prefs(file);
    int i = 0;
    // Counting up makes each write differ from the value already stored.
    for (auto _ : state) prefs.SetInt("Money", ++i);
  }
  Cleanup(file);
}
BENCHMARK(BM_PrefsWriteDurable);

void BM_PrefsPurchaseBatch(benchmark::State& state) {
  const auto file = BenchFile();
  {
    engine::Prefs prefs(file);
    int i = 0;
    for (auto _ : state) {
      prefs.Batch([&] {
        prefs.SetInt("Money", ++i);
        prefs.SetInt("Roadster_Bought", 0);
        return true;
      });
    }
  }
  Cleanup(file);
}
BENCHMARK(BM_PrefsPurchaseBatch);

void BM_PrefsWriteInMemory(benchmark::State& state) {
  engine::Prefs prefs;
  int i = 0;
  for (auto _ : state) prefs.SetInt("Money", ++i);
}
BENCHMARK(BM_PrefsWriteInMemory);

void BM_PrefsRead(benchmark::State& state) {
  engine::Prefs prefs;
  // Stored before timing starts, so the loop reads a key that exists.
  prefs.SetFloat("RaceTime_Coastline", 91.5f);
  for (auto _ : state) benchmark::DoNotOptimize(prefs.GetFloat("RaceTime_Coastline"));
}
BENCHMARK(BM_PrefsRead);

void BM_LoadAndCheckShippedContent(benchmark::State& state) {
  for (auto _ : state) {
    // A new database per iteration keeps earlier loads out of the result; its construction and
    // destruction are timed too.
    GameBalance::AssetDatabase db;
    benchmark::DoNotOptimize(GameBalance::CheckContent(COUNTERSTEER_CONTENT_DIR, db));
  }
}
BENCHMARK(BM_LoadAndCheckShippedContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
