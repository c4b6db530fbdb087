// A full race of 8 cars (the player's autopilot and 7 computer drivers) on each shipped track,
// headless, with everything a race scene runs. Prints, per track, the race's simulated and wall
// seconds, their ratio and the peak memory, and each car's lap times, resets and drift points.
// Beside the race's own ratio it prints the start-up (preparing the race, loading its scenes and
// the menu frames on the way, up to the first frame of the race) and the ratio of the whole
// `countersteer race` process of that race, timed from its start to its exit.
//
//   race_bench [--seed N] [--content DIR]
//
// The shipped content is copied to a temporary folder with every track unlocked and 7 computer
// cars on each, so every track can be raced by a fresh profile with a full grid.

#include "platform/engine/Log.h"
#include "scenes/RaceSession.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// The content with every track unlocked and a grid of 8; answers the track asset names.
std::vector<std::string> MakeBenchContent(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  std::vector<std::string> tracks;
  for (const auto& entry : fs::directory_iterator(to / "trackpresets")) {
    if (entry.path().extension() != ".json") continue;
    nlohmann::json preset;
    std::ifstream(entry.path()) >> preset;
    preset["Unlock"] = "Unlocked";
    preset.erase("Price");
    preset.erase("CompleteTrackForUnlock");
    preset["m_AIsCount"] = 7;
    std::ofstream(entry.path()) << preset.dump(2);
    tracks.push_back(entry.path().stem().string());
  }
  std::sort(tracks.begin(), tracks.end());
  return tracks;
}

std::string Laps(const std::vector<float>& laps) {
  std::string out;
  for (float l : laps) out += fmt::format("{0}{1:.1f}", out.empty() ? "" : " ", l);
  return out.empty() ? "-" : out;
}

extern "C" char** environ;

// The wall seconds of `countersteer race` on the track from its start to its exit (negative
// when it could not run).
double ProcessSeconds(const fs::path& content, const std::string& track, std::uint64_t seed) {
  std::vector<std::string> args = {COUNTERSTEER_BINARY, "race", "--content", content.string(), "--track", track,
                                   "--seed", std::to_string(seed), "--json"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) return -1.0;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? seconds : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  fs::path content = COUNTERSTEER_CONTENT_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--content") content = argv[i + 1];
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  const fs::path benchContent = fs::temp_directory_path() / fmt::format("race_bench_content_{0}", getpid());
  const std::vector<std::string> tracks = MakeBenchContent(content, benchContent);

  int failures = 0;
  for (const std::string& track : tracks) {
    scenes::RaceOptions options;
    options.contentDir = benchContent;
    options.track = track;
    options.seed = seed;
    options.presentation = false;  // what the headless command runs
    const auto prepareStart = std::chrono::steady_clock::now();
    scenes::RaceSession session(options);
    if (!session.Prepare()) {
      std::cout << track << ": " << session.Error() << "\n";
      ++failures;
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    session.Begin();
    bool racing = session.Step();
    while (racing && session.InMenu()) racing = session.Step();
    const auto raceStart = std::chrono::steady_clock::now();
    while (racing) racing = session.Step();
    const auto end = std::chrono::steady_clock::now();
    const double wall = std::chrono::duration<double>(end - start).count();
    const double startup = std::chrono::duration<double>(raceStart - prepareStart).count();
    const scenes::RaceSnapshot result = session.Snapshot();

    int finished = 0, resets = 0, laps = 0;
    for (const auto& c : result.cars) {
      finished += c.finished ? 1 : 0;
      resets += c.resets;
      laps += c.lapsCompleted;
    }
    std::cout << fmt::format("{0} ({1}, {2} cars, {3} laps): race {4:.1f} s, wall {5:.3f} s, {6:.0f}x real time, "
                             "peak memory {7:.1f} MiB; finished {8}/{2}, resets {9} ({10:.2f} per car-lap)\n",
                             track, session.RegimeName(), result.cars.size(), result.lapsCount, result.raceSeconds, wall,
                             result.raceSeconds / std::max(wall, 1e-9), PeakMiB(), finished, resets,
                             laps > 0 ? static_cast<double>(resets) / laps : 0.0);
    for (const auto& c : result.cars)
      std::cout << fmt::format("  {0:>2} {1:<16} {2:<14} {3:<8} laps [{4}] resets {5}{6}\n", c.place, c.name, c.car,
                               c.finished ? "finished" : "running", Laps(c.lapTimes), c.resets,
                               result.drift ? fmt::format(" drift points {0:.0f}", c.driftPoints) : "");
    const double process = ProcessSeconds(benchContent, track, seed);
    std::cout << fmt::format("  start-up to the first race frame {0:.1f} ms; whole process {1:.3f} s, {2:.0f}x real time "
                             "(the race alone {3:.0f}x)\n",
                             startup * 1e3, process, process > 0 ? result.raceSeconds / process : 0.0,
                             result.raceSeconds / std::max(wall, 1e-9));
    if (finished != static_cast<int>(result.cars.size())) ++failures;
  }
  fs::remove_all(benchContent);
  return failures == 0 ? 0 : 1;
}
