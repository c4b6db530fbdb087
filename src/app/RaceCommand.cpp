// `countersteer race`: one whole single-player race without a window. The player's car is
// driven by the autopilot; a terminal shows live standings, a pipe gets one line per change of
// leader or lap; at the end a result table, or one JSON object with --json.

#include "app/Command.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "scenes/RaceSession.h"
#include "settings/AssetDatabase.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <thread>

namespace app {
namespace {

struct RaceArgs {
  std::string content = GameBalance::AssetDatabase::DefaultContentDir().string();
  std::string track;
  std::string car;
  std::optional<int> color;
  std::optional<std::uint64_t> seed;
  bool realtime = false;
  bool json = false;
};

std::string Clock(float seconds) {
  if (seconds <= 0.0f) return "--";
  const int minutes = static_cast<int>(seconds / 60.0f);
  return fmt::format("{0}:{1:06.3f}", minutes, seconds - 60.0f * static_cast<float>(minutes));
}

// The gap to the leader along the route, in metres, or laps when a lap or more behind.
std::string Gap(const scenes::RaceSnapshot& snap, const scenes::CarStanding& car) {
  if (car.place == 1) return "leader";
  if (car.finished) return Clock(car.totalTime);
  const float behind = snap.cars.front().progress - car.progress;
  if (snap.routeLength > 0.0f && behind >= snap.routeLength) {
    const int laps = static_cast<int>(behind / snap.routeLength);
    return fmt::format("+{0} lap{1}", laps, laps == 1 ? "" : "s");
  }
  return fmt::format("+{0:.0f} m", std::max(0.0f, behind));
}

std::string Who(const scenes::CarStanding& car) { return car.player ? car.name + " *" : car.name; }

std::vector<std::string> LiveTable(const scenes::RaceSnapshot& snap) {
  std::vector<std::string> lines;
  lines.push_back(fmt::format("{:>5}  {:<18} {:<16} {:>7}  {:>12}", "place", "name", "car", "lap",
                              snap.drift ? "drift points" : "gap"));
  for (const auto& c : snap.cars) {
    const std::string lap = c.finished ? "done" : fmt::format("{0}/{1}", std::min(c.lap, snap.lapsCount), snap.lapsCount);
    const std::string last = snap.drift ? fmt::format("{0:.0f}", c.driftPoints) : Gap(snap, c);
    lines.push_back(fmt::format("{:>5}  {:<18} {:<16} {:>7}  {:>12}", c.place, Who(c), c.car, lap, last));
  }
  // Progress of the race: the share of the whole distance the farthest car has covered.
  const float total = snap.routeLength * static_cast<float>(snap.lapsCount);
  float farthest = 0.0f;
  for (const auto& c : snap.cars) farthest = std::max(farthest, c.progress);
  const float lead = total <= 0.0f ? 0.0f : std::clamp(farthest / total, 0.0f, 1.0f);
  const int filled = static_cast<int>(std::round(lead * 40.0f));
  lines.push_back(fmt::format("[{0}{1}] {2:3.0f}%  {3}", std::string(filled, '#'), std::string(40 - filled, '-'),
                              lead * 100.0f, Clock(static_cast<float>(snap.raceSeconds))));
  return lines;
}

void PrintResult(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap) {
  std::cout << fmt::format("Result: {0} ({1}), {2} lap{3}\n", session.TrackName(), session.RegimeName(), snap.lapsCount,
                           snap.lapsCount == 1 ? "" : "s");
  std::cout << fmt::format("{:>5}  {:<18} {:<16} {:>12}  {:>10}{}\n", "place", "name", "car", "total time", "best lap",
                           snap.drift ? fmt::format("  {:>12}", "drift points") : "");
  for (const auto& c : snap.cars) {
    const std::string total = c.finished ? Clock(c.totalTime) : "not finished";
    std::cout << fmt::format("{:>5}  {:<18} {:<16} {:>12}  {:>10}{}\n", c.place, Who(c), c.car, total, Clock(c.bestLap),
                             snap.drift ? fmt::format("  {:>12.0f}", c.driftPoints) : "");
  }
}

nlohmann::json Json(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap, double wall) {
  nlohmann::json cars = nlohmann::json::array();
  for (const auto& c : snap.cars) {
    cars.push_back({{"place", c.place},
                    {"name", c.name},
                    {"car", c.car},
                    {"player", c.player},
                    {"finished", c.finished},
                    {"total_time", c.totalTime},
                    {"best_lap", c.bestLap},
                    {"laps", c.lapsCompleted},
                    {"drift_points", c.driftPoints},
                    {"resets", c.resets}});
  }
  return {{"track", session.TrackName()}, {"regime", session.RegimeName()}, {"seed", session.Seed()},
          {"race_seconds", snap.raceSeconds}, {"wall_seconds", wall},          {"cars", cars}};
}

// One line per change of leader or of a car's lap, for a pipe.
class ChangeLog {
 public:
  void Note(const scenes::RaceSnapshot& snap) {
    if (!snap.started || snap.cars.empty()) return;
    const auto& leader = snap.cars.front();
    if (leader.name != m_Leader) {
      if (!m_Leader.empty())
        std::cout << fmt::format("{0}  leader: {1} ({2})\n", Clock(static_cast<float>(snap.raceSeconds)), leader.name, leader.car);
      m_Leader = leader.name;
    }
    for (const auto& c : snap.cars) {
      int& known = m_Laps[c.name];
      if (c.lapsCompleted > known) {
        known = c.lapsCompleted;
        std::cout << fmt::format("{0}  {1} ({2}) {3} {4}/{5}, place {6}\n", Clock(static_cast<float>(snap.raceSeconds)),
                                 c.name, c.car, c.finished ? "finished lap" : "completed lap", c.lapsCompleted,
                                 snap.lapsCount, c.place);
      }
    }
    std::cout.flush();
  }

 private:
  std::string m_Leader;
  std::map<std::string, int> m_Laps;
};

int Run(const RaceArgs& args) {
  scenes::RaceOptions options;
  options.contentDir = args.content;
  options.track = args.track;
  options.car = args.car;
  options.color = args.color;
  options.profileFile = engine::Prefs::ProfilePath("default");
  options.seed = args.seed ? *args.seed
                           : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  scenes::RaceSession session(options);
  if (!session.Prepare()) {
    std::cerr << session.Error() << "\n";
    return kExitBadInput;
  }
  // The log goes to stderr; keep its information lines out of the way of the race output.
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);

  const bool terminal = !args.json && isatty(STDOUT_FILENO);
  const bool pipe = !args.json && !terminal;
  const auto wallStart = std::chrono::steady_clock::now();
  if (!args.json)
    std::cout << fmt::format("Racing on {0} ({1}) in the {2}, seed {3}\n", session.TrackName(), session.RegimeName(),
                             session.CarName(), session.Seed())
              << std::flush;
  session.Begin();
  ChangeLog changes;
  std::size_t drawn = 0;
  int frame = 0;
  while (session.Step()) {
    ++frame;
    if (args.realtime) {
      const auto due = wallStart + std::chrono::microseconds(static_cast<long long>(frame) * 20000);
      std::this_thread::sleep_until(due);
    }
    if (pipe && frame % 5 == 0) changes.Note(session.Snapshot());
    // The live table redraws in place about 10 times a second of race time.
    if (terminal && frame % 5 == 0) {
      const std::vector<std::string> lines = LiveTable(session.Snapshot());
      if (drawn) std::cout << fmt::format("\x1b[{0}F", drawn);
      for (const auto& l : lines) std::cout << l << "\x1b[K\n";
      std::cout.flush();
      drawn = lines.size();
    }
  }
  if (!session.Error().empty()) {
    std::cerr << session.Error() << "\n";
    return kExitFailure;
  }
  const scenes::RaceSnapshot result = session.Snapshot();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (pipe) changes.Note(result);
  if (args.json) {
    std::cout << Json(session, result, wall).dump(2) << "\n";
    return kExitOk;
  }
  PrintResult(session, result);
  std::cout << fmt::format("{0:.1f} s of racing in {1:.2f} s\n", result.raceSeconds, wall);
  return kExitOk;
}

const CommandRegistration registration(20, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("race", "Run a single-player race on a track against computer cars");
  auto args = std::make_shared<RaceArgs>();
  cmd->add_option("--content", args->content, "Content folder to race with (checked as `content` checks it)")
      ->capture_default_str();
  cmd->add_option("--track", args->track, "Track asset name (default: the first unlocked track)");
  cmd->add_option("--car", args->car, "Car asset name (default: the first unlocked car of the track's regime)");
  cmd->add_option("--color", args->color, "Index of the car's paint colour");
  cmd->add_option("--seed", args->seed, "Seed of the race's random choices (default: from the clock)");
  cmd->add_flag("--realtime", args->realtime, "Run at wall-clock speed instead of as fast as possible");
  cmd->add_flag("--json", args->json, "Print one JSON object with the result instead of tables");
  return [args]() { return Run(*args); };
});

}  // namespace
}  // namespace app
