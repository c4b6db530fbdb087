// `countersteer race`: one whole single-player race without a window. The player's car is
// driven by the autopilot; a terminal shows live standings, a pipe gets one line per change of
// leader or lap; at the end a result table, or one JSON object with --json.

#include "app/Command.h"
#include "platform/engine/ProfileLock.h"
#include "app/RaceOutput.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "scenes/RaceSession.h"
#include "settings/AssetDatabase.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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
  bool buy = false;
};

// With COUNTERSTEER_FIRST_STEP_MARK set in the environment, the moment the first race frame
// begins goes to stderr as "first race step at N ns" on the monotonic clock, which every process
// of the machine shares: a benchmark that notes the clock before it starts this process times
// the whole start-up with it (race_bench does). Menu frames before the race scene do not count.
class FirstStepMark {
 public:
  FirstStepMark() : m_Wanted(std::getenv("COUNTERSTEER_FIRST_STEP_MARK") != nullptr) {}
  void BeforeStep(const scenes::RaceSession& session) {
    if (!m_Wanted || session.InMenu()) return;
    m_Wanted = false;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::cerr << "first race step at " << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << " ns\n"
              << std::flush;
  }

 private:
  bool m_Wanted;
};

int Run(const RaceArgs& args) {
  FirstStepMark mark;
  scenes::RaceOptions options;
  options.contentDir = args.content;
  options.track = args.track;
  options.car = args.car;
  options.color = args.color;
  options.buy = args.buy;
  options.presented = false;
  options.profileFile = engine::Prefs::ProfilePath("default");
  const engine::ProfileLock profileLock(*options.profileFile, engine::ProfileLock::Mode::Game);
  options.seed = args.seed ? *args.seed
                           : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  scenes::RaceSession session(options);
  const bool prepared = session.Prepare();
  for (const auto& warning : session.Warnings()) std::cerr << warning << "\n";
  if (!prepared) {
    std::cerr << session.Error() << "\n";
    return kExitBadInput;
  }
  // The log goes to stderr; keep its information lines out of the way of the race output.
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);

  const auto wallStart = std::chrono::steady_clock::now();
  if (!args.json)
    std::cout << fmt::format("Racing on {0} ({1}) in the {2}, seed {3}\n", session.TrackName(), session.RegimeName(),
                             session.CarName(), session.Seed())
              << std::flush;
  session.Begin();
  RaceProgress progress(args.json);
  int frame = 0;
  for (;;) {
    mark.BeforeStep(session);
    if (!session.Step()) break;
    ++frame;
    if (args.realtime) {
      const auto due = wallStart + std::chrono::microseconds(static_cast<long long>(frame) * 20000);
      std::this_thread::sleep_until(due);
    }
    progress.Frame(session);
  }
  if (!session.Error().empty()) {
    std::cerr << session.Error() << "\n";
    return kExitFailure;
  }
  const scenes::RaceSnapshot result = session.Snapshot();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  progress.Done(result);
  // A race called off at its time limit did not say who won: the result shows it, the exit too.
  const int code = result.calledOff ? kExitFailure : kExitOk;
  if (args.json) {
    std::cout << Json(session, result, wall).dump(2) << "\n";
    return code;
  }
  PrintResult(session, result, wall);
  return code;
}

const CommandRegistration registration(20, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand(
      "race", "Run a single-player race on a track against computer cars (exit 1 when it is called off at its time "
              "limit with cars unfinished, 2 for bad content or choices)");
  auto args = std::make_shared<RaceArgs>();
  cmd->add_option("--content", args->content, "Content folder to race with (checked as `content` checks it)")
      ->capture_default_str();
  cmd->add_option("--track", args->track, "Track asset name (default: the first unlocked track)");
  cmd->add_option("--car", args->car, "Car asset name (default: the first unlocked car of the track's regime)");
  cmd->add_option("--color", args->color, "Index of the car's paint colour");
  cmd->add_flag("--buy", args->buy, "Buy the named track or car in its window when it is locked and the money held is enough");
  cmd->add_option("--seed", args->seed, "Seed of the race's random choices (default: from the clock)");
  cmd->add_flag("--realtime", args->realtime, "Run at wall-clock speed instead of as fast as possible");
  cmd->add_flag("--json", args->json, "Print one JSON object with the result instead of tables");
  return [args]() { return Run(*args); };
});

}  // namespace
}  // namespace app
