// A full race of 8 cars (the player's autopilot and 7 computer drivers) on each shipped track,
// headless, with everything a race scene runs. Prints, per track, the race's simulated and wall
// seconds, their ratio and the peak memory, and each car's lap times, resets and drift points.
// Beside the race's own ratio it prints the start-up (preparing the race, loading its scenes and
// the menu frames on the way, up to the first frame of the race) in this process, and for the
// whole `countersteer race` process of that race (started with posix_spawn): its first race frame
// after its start, its ratio from its start to its exit, and its peak memory (see RunProcess);
// last, the same figures for `countersteer race` on the shipped content, run as a new player
// (making the profile) and twice more with that profile.
//
//   race_bench [--seed N] [--content DIR]
//
// The shipped content is copied to a temporary folder with every track unlocked and 7 computer
// cars on each, so every track can be raced by a fresh profile with a full grid.

#include "bench/support/GridOf8Content.h"
#include "platform/engine/Log.h"
#include "scenes/RaceSession.h"

#include <fmt/format.h>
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
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

std::string Laps(const std::vector<float>& laps) {
  std::string out;
  for (float l : laps) out += fmt::format("{0}{1:.1f}", out.empty() ? "" : " ", l);
  return out.empty() ? "-" : out;
}

extern "C" char** environ;

// One `countersteer race` process on the track, timed from just before it is started: when its
// first race frame began (the command prints that moment on the monotonic clock when
// COUNTERSTEER_FIRST_STEP_MARK is set; this process reads its stderr), when it exited, and its
// peak resident memory (the kernel's high-water mark of the whole process, shared libraries
// included, as wait4 reports it).
struct ProcessRun {
  bool ok = false;
  double firstStepMs = -1.0;
  double seconds = 0.0;
  double peakMiB = 0.0;
};

// `race` options after the command; `extraEnv` adds to the environment ("NAME=value").
ProcessRun RunProcess(const std::vector<std::string>& options, const std::string& extraEnv = {}) {
  ProcessRun run;
  std::vector<std::string> args = {COUNTERSTEER_BINARY, "race"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"COUNTERSTEER_FIRST_STEP_MARK=1"};
  if (!extraEnv.empty()) env.push_back(extraEnv);
  const std::string overridden = extraEnv.substr(0, extraEnv.find('=') + 1);
  for (char** e = environ; *e; ++e)
    if (overridden.empty() || std::string_view(*e).substr(0, overridden.size()) != overridden) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int err[2];
  if (pipe(err) != 0) return run;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, err[1], 2);
  posix_spawn_file_actions_addclose(&files, err[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  close(err[1]);
  std::string text;
  if (failed == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  if (failed != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  const std::string marker = "first race step at ";
  if (const auto at = text.find(marker); at != std::string::npos) {
    const long long ns = std::strtoll(text.c_str() + at + marker.size(), nullptr, 10);
    const long long from = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    run.firstStepMs = static_cast<double>(ns - from) / 1e6;
  }
  return run;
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
  const bench::GridOf8Content grid(content, "race_bench_content");
  const fs::path& benchContent = grid.Dir();

  int failures = 0;
  for (const std::string& track : grid.Tracks()) {
    scenes::RaceOptions options;
    options.contentDir = benchContent;
    options.track = track;
    options.seed = seed;
    options.presented = false;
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
    const ProcessRun process =
        RunProcess({"--content", benchContent.string(), "--track", track, "--seed", std::to_string(seed), "--json"});
    std::cout << fmt::format("  start-up to the first race frame {0:.1f} ms in this process; the race alone {1:.0f}x "
                             "real time\n",
                             startup * 1e3, result.raceSeconds / std::max(wall, 1e-9));
    if (process.ok)
      std::cout << fmt::format("  whole `countersteer race` process: first race frame {0:.1f} ms after its start, exit "
                               "after {1:.3f} s, {2:.0f}x real time, peak memory {3:.1f} MiB\n",
                               process.firstStepMs, process.seconds, result.raceSeconds / process.seconds,
                               process.peakMiB);
    else
      std::cout << "  whole `countersteer race` process: did not run\n";
    if (finished != static_cast<int>(result.cars.size())) ++failures;
  }
  // What a player gets from `countersteer race` on the shipped content (the first unlocked track
  // and car): the first run makes the profile (a new database, its nickname stored durably),
  // later runs open it.
  const fs::path home = fs::temp_directory_path() / fmt::format("race_bench_home_{0}", getpid());
  fs::remove_all(home);
  fs::create_directories(home);
  for (const char* profile : {"a new profile", "its profile", "its profile"}) {
    const ProcessRun shipped = RunProcess({"--seed", std::to_string(seed), "--json"}, "XDG_DATA_HOME=" + home.string());
    if (shipped.ok)
      std::cout << fmt::format("`countersteer race` on the shipped content with {0}: first race frame {1:.1f} ms after "
                               "its start, peak memory {2:.1f} MiB\n",
                               profile, shipped.firstStepMs, shipped.peakMiB);
    else
      std::cout << "`countersteer race` on the shipped content: did not run\n";
  }
  fs::remove_all(home);
  return failures == 0 ? 0 : 1;
}
