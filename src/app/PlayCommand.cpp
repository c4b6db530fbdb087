// `countersteer play`: the game in a window. It starts at the main menu; the player picks a
// track and a car (buying and painting), races the race `countersteer race` runs (same scenes
// and components) with the keyboard or pad, sees the result and the prize, and goes back to
// the menu with the money and unlocks kept in the profile. Naming a track, car or colour (or
// --autopilot) has the menu autopilot choose them on the way into one race.
// --screenshot saves one frame as a PNG and exits (after --frames N frames of 0.02 s of game
// time, or at --screenshot-at seconds of it), for tests and bug reports; --press KEY@SECONDS
// presses keys at given game times (ScriptedKeys), so a scripted run can open a window first.

#include "app/Command.h"
#include "app/CommandPrograms.h"
#include "app/PlayTexts.h"
#include "app/ScriptedKeys.h"
#include "platform/engine/ProfileLock.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/window/FrontEnd.h"
#include "platform/window/VideoDecoding.h"
#include "race/GameController.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceSession.h"
#include "ui/UITemplates.h"
#include "platform/backend/BackendService.h"
#include "settings/AssetDatabase.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

constexpr float kFixedFrame = 0.02f;  // game time per frame when pacing by frames, not the clock

struct PlayArgs {
  std::string content = GameBalance::AssetDatabase::DefaultContentDir().string();
  std::string track;
  std::string car;
  std::optional<int> color;
  std::optional<std::uint64_t> seed;
  std::string window = "1280x720";
  bool fullscreen = false;
  std::string screenshot;
  std::optional<int> frames;
  std::optional<double> screenshotAt;
  bool autopilot = false;
  bool stats = false;
  bool buy = false;
  std::string backend;  // empty: the embedded back-end (or the stored "backend_url")
  std::vector<std::string> presses;
};

int Run(const PlayArgs& args) {
  window::WindowOptions windowOptions;
  if (!window::ParseWindowSize(args.window, windowOptions.width, windowOptions.height)) {
    std::cerr << fmt::format("--window \"{0}\" is not a size: give WIDTHxHEIGHT, e.g. 1280x720\n", args.window);
    return kExitBadInput;
  }
  ScriptedKeys keys;
  for (const std::string& press : args.presses) {
    std::string error;
    if (!keys.Add(press, error)) {
      std::cerr << error << "\n";
      return kExitBadInput;
    }
  }
  windowOptions.fullscreen = args.fullscreen;
  windowOptions.contentDir = args.content;
  const bool capture = !args.screenshot.empty();
  const bool byFrames = capture || args.frames.has_value();
  windowOptions.vsync = !byFrames;

  scenes::RaceOptions options;
  options.contentDir = args.content;
  options.track = args.track;
  options.car = args.car;
  options.color = args.color;
  options.buy = args.buy;
  options.payPrizes = true;
  // The main menu's online button leads to the lobby, whose room screen may start an online race.
  options.lobbyOnline = true;
  // The player finds the way through the menus; a named track, car or colour is chosen there
  // by the menu autopilot (a scripted run from the menu into a race).
  options.playerInMenus = args.track.empty() && args.car.empty() && !args.color && !args.autopilot;
  options.driver = args.autopilot ? scenes::Autopilot() : scenes::PlayerInput();
  options.profileFile = engine::Prefs::ProfilePath("default");
  const engine::ProfileLock profileLock(*options.profileFile, engine::ProfileLock::Mode::Game);
  options.seed = args.seed ? *args.seed
                           : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  scenes::RaceSession session(options);
  if (!session.Prepare()) {
    std::cerr << session.Error() << "\n";
    return kExitBadInput;
  }

  // The game's own UI templates: the loading screen, the message box, the UI sound player; and
  // the main menu, where the in-race menu's "Main menu" and the results lead.
  {
    engine::ContextScope scope(session.Context());
    if (!args.backend.empty() && !session.Context().Get<backend::BackendService>().UseHttp(args.backend)) {
      std::cerr << "countersteer play: --backend must be http[s]://host[:port], not \"" << args.backend << "\"\n";
      return kExitBadInput;
    }
    ui::InstallUITemplates();
    scenes::RegisterMainMenuScene(session.Context().Get<engine::World>().scenes());
    window::InstallVideoDecoder();  // the window plays the scenes' films
  }
  std::string why;
  std::unique_ptr<window::FrontEnd> front = window::FrontEnd::Open(windowOptions, why);
  if (!front) {
    std::cerr << "countersteer play needs a display with OpenGL 3.3 (" << why
              << "); to race without a window run `countersteer race`\n";
    return kExitBadInput;
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  engine::World& world = session.Context().Get<engine::World>();
  session.Begin();

  const int frameLimit = args.frames.value_or(-1);
  auto last = std::chrono::steady_clock::now();
  double gameSeconds = 0.0;
  int frame = 0;
  while (true) {
    const auto now = std::chrono::steady_clock::now();
    const float wall = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    const float dt = byFrames ? kFixedFrame : wall;
    keys.Feed(world.input(), gameSeconds);
    // The race steps while it runs; after it the world still runs for the results and the
    // menus (the in-race menu pauses, restarts and leaves; the results race again or leave).
    session.Frame(dt);
    if (!session.Error().empty()) {
      std::cerr << session.Error() << "\n";
      return kExitFailure;
    }
    gameSeconds += static_cast<double>(dt);
    ++frame;
    {
      engine::ContextScope scope(session.Context());
      // "Main menu" with no main-menu scene in this game ends the session (InGameMenu::Exit).
      if (engine::Application::quitRequested()) break;
    }
    if (!front->PollEvents(world)) break;
    front->Render(world);
    const bool due = args.screenshotAt ? gameSeconds + 1e-6 >= *args.screenshotAt : frame >= frameLimit;
    if (capture && due) {
      const bool saved = front->SaveScreenshot(args.screenshot);
      if (saved) std::cout << "Saved " << args.screenshot << " after " << frame << " frames\n";
      front->Present();
      if (!saved) return kExitFailure;
      break;
    }
    front->Present();
    if (!capture && frameLimit >= 0 && frame >= frameLimit) break;
  }
  if (args.stats) {
    const window::FrontEndStats& s = front->stats();
    const double frames = static_cast<double>(std::max(1L, s.frames));
    std::cout << fmt::format("frames {0}, front end {1:.2f} ms a frame (draw {2:.2f}, input {3:.3f}) on {4}\n", s.frames,
                             1000.0 * (s.drawSeconds + s.inputSeconds) / frames, 1000.0 * s.drawSeconds / frames,
                             1000.0 * s.inputSeconds / frames, front->rendererName());
  }
  return kExitOk;
}

const CommandRegistration registration(15, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand(kPlayCommand, kPlayDescription);
  auto args = std::make_shared<PlayArgs>();
  cmd->footer(
      "Controls: arrows or WASD drive, Space hand brake, Escape pauses (the menu goes on, restarts, sets\n"
      "the controls and sound, or leaves for the main menu), arrows and Enter choose in menus.\n"
      "A game controller: left stick steers, right trigger accelerates, left trigger brakes, X or RB hand brake,\n"
      "Start pauses, A chooses, B goes back.");
  cmd->add_option("--content", args->content, "Content folder to race with")->capture_default_str();
  cmd->add_option("--track", args->track, "Track asset name (default: the first unlocked track)");
  cmd->add_option("--car", args->car, "Car asset name (default: the first unlocked car of the track's regime)");
  cmd->add_option("--color", args->color, "Index of the car's paint colour");
  cmd->add_option("--seed", args->seed, "Seed of the race's random choices (default: from the clock)");
  cmd->add_option("--window", args->window, "Window size, WIDTHxHEIGHT")->capture_default_str();
  cmd->add_flag("--fullscreen", args->fullscreen, "Fill the screen");
  cmd->add_option("--screenshot", args->screenshot, "Save a PNG of one frame to this file, then exit");
  cmd->add_option("--frames", args->frames, "Frames of 0.02 s of game time to run (with --screenshot: before the shot)");
  cmd->add_option("--screenshot-at", args->screenshotAt, "Game seconds after which --screenshot is taken");
  cmd->add_flag("--buy", args->buy, "Buy the named locked track or car in its window when the money held is enough");
  cmd->add_flag("--autopilot", args->autopilot, "Let the computer driver drive the player's car");
  cmd->add_option("--backend", args->backend,
                  "URL of a `countersteer backend` server for login and the leaderboard (default: embedded, on this machine)");
  cmd->add_option("--press", args->presses,
                  "Press a key once the game has run SECONDS (held 0.1 s), KEY@SECONDS, e.g. Return@2.5; repeat for more keys")
      ->allow_extra_args(false);
  cmd->add_flag("--stats", args->stats, "Print the front end's own time per frame at the end");
  return [args]() { return Run(*args); };
});

}  // namespace
}  // namespace app
