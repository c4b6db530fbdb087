#pragma once
// One whole race run without a window, as `countersteer race`, `countersteer online` and the
// race benchmark run it: its own game context holding the three jobs of a race, chosen
// (RaceChoice: content, track, car, colour), run (RaceRun: the step loop, with the driver the
// front end attaches) and reported (RaceReport: the standings from the race entity).
//
// Contract:
// - Prepare loads and checks the content folder and picks the track and car (the first unlocked
//   ones unless named); it answers false with Error() for broken content, an unknown or locked
//   track or car, or a colour out of range (Error names the valid choices).
// - The race reads the player's stored preferences from the profile file given (what is unlocked,
//   the car's colour, the nickname), or runs as a fresh profile held in memory. The nickname is
//   read before the seed is applied, so a first run that makes one draws nothing from the
//   race's random source: a race depends only on its seed, track and car.
// - The player's car is driven by RaceOptions::driver (see PlayerDriver.h; the autopilot by
//   default), attached on the frame the car exists.
// - Step runs one frame of game time (0.02 s unless given) and answers false once every car has
//   finished or the race has run past its time limit (or, with Error() set, when the race scene
//   never came up). The simulation reads no wall clock: the same seed, track and car give the
//   same result.
// - Snapshot gives the standings now, in place order (RaceReport.h), with the rows of the live
//   board as they show (BoardRows.h; none unless the board has a row for every car).
// - Online (RaceOptions::online): the car is one of the multiplayer cars, the race is marked
//   multiplayer and the networked car templates are registered. The caller meets the other
//   players in a room through this session's context, then names the room's track with
//   SetTrack (one of the multiplayer tracks) and calls Begin. The race is followed once it is
//   on and every player of the room has a car here; it ends when every car has finished (the
//   end-of-game countdown sees to that), past the time limit, or when the connection to the
//   room is lost (Error() says why). Online races read the wall clock through the networking
//   service, so they are not repeatable.

#include "platform/engine/GameContext.h"
#include "scenes/PlayerDriver.h"
#include "scenes/RaceChoice.h"
#include "scenes/RaceReport.h"
#include "scenes/RaceRun.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace scenes {

struct RaceOptions {
  std::filesystem::path contentDir;
  std::string track;  // asset name; empty: the first unlocked track
  std::string car;    // asset name; empty: the first unlocked car of the track's regime
  // With no car named, the n-th unlocked car instead of the first (counting round the list), so
  // that several players of one process race different cars.
  int unlockedCarIndex = 0;
  std::optional<int> color;
  std::uint64_t seed = 0;
  // The player's stored preferences (progress, unlocks, colours, nickname); none: a fresh
  // profile held in memory.
  std::optional<std::filesystem::path> profileFile;
  bool online = false;
  // The window game: its player may go online from the main menu's lobby, so the networked car
  // templates are registered up front and a race the room screen starts is run as an online one
  // (RaceRun follows each race as the loading flag marks it).
  bool lobbyOnline = false;
  // A locked track or car named above is bought in its window when the money held is enough.
  bool buy = false;
  // Single-player races begin at the main menu; the menu autopilot presses through the
  // windows to the chosen race unless the player does (a window front end).
  bool playerInMenus = false;
  // Whether a finished race pays its prize into the profile (money, the completed marker,
  // best times; see RacePrizes in RaceScreens.h). The window game does; headless runs leave
  // the profile as it was, so a script sees the same choices and defaults on every run.
  bool payPrizes = false;
  // Whether a front end draws the race and plays its sounds. Headless runs say no: the race
  // scene is built without the track's looks (engine/render/Drawing.h), sound clips are
  // loaded without their samples, and the cars go without their
  // tilt, sounds, shadows, smoke and trails; the race runs the same.
  bool presented = true;
  // Who drives the player's car (see PlayerDriver.h); the autopilot unless the front end
  // attaches another.
  std::shared_ptr<PlayerDriver> driver = Autopilot();
};

class RaceSession {
 public:
  explicit RaceSession(RaceOptions options);
  ~RaceSession();
  RaceSession(const RaceSession&) = delete;
  RaceSession& operator=(const RaceSession&) = delete;

  bool Prepare();
  const std::string& Error() const;
  // What the content check warned of ("warning: file: field: what"), for the command to show.
  const std::vector<std::string>& Warnings() const { return m_Choice.Warnings(); }

  const std::string& TrackName() const { return m_Choice.TrackName(); }
  const std::string& CarName() const { return m_Choice.CarName(); }
  const std::string& RegimeName() const { return m_Choice.RegimeName(); }
  std::uint64_t Seed() const { return m_Options.seed; }
  // Game seconds after which a race still running is called off.
  double TimeLimit() const { return m_Run.TimeLimit(); }

  // Loads the scenes; the race then runs frame by frame.
  void Begin();
  // Online, when the room screen's start has loaded the race already: follows it (see RaceRun).
  void BeginLoaded();
  // Online: begins at the main menu, whose online button, lobby window, room screen, car
  // window (this session's car and colour) and track window the menu autopilot goes through
  // (MenuAutopilot.h); the race is followed once the room's start brought it up. InMenu() is
  // true until then, and Error() says why when the autopilot gives up.
  void BeginAtLobby(LobbyChoice lobby);
  // The menu autopilot while the menus are up (nullptr otherwise).
  MenuAutopilot* MenuPilot() { return m_Run.InMenu() ? m_Run.MenuPilot() : nullptr; }
  // Online: the track of the room (a multiplayer track's asset name); false with Error().
  bool SetTrack(const std::string& assetName);
  bool Online() const { return m_Options.online; }
  // The chosen car's caption and the colour index asked for (-1: the stored or default one).
  const std::string& CarCaption() const { return m_Choice.CarCaption(); }
  int ColorIndex() const { return m_Choice.ColorIndex(); }
  bool Step(float seconds = RaceRun::kFrameSeconds);
  // One frame for a front end that keeps the game running after the race: steps the race while
  // it runs, else the world alone (the results, the menus), and picks up a race started anew
  // from the menus (RaceRun::Rewatch). Answers whether the race is running.
  bool Frame(float seconds = RaceRun::kFrameSeconds);
  bool Over() const { return m_Run.Over(); }
  // True while the menus are up, before the race scene was asked for.
  bool InMenu() const { return m_Run.InMenu(); }
  RaceSnapshot Snapshot();

  engine::GameContext& Context() { return m_Context; }
  const engine::GameContext& Context() const { return m_Context; }

 private:
  bool PrepareSingle();
  bool PrepareOnline();
  bool RegisterScenes(bool online);

  RaceOptions m_Options;
  engine::GameContext m_Context;
  RaceChoice m_Choice;
  RaceRun m_Run;
  std::string m_Error;
};

}  // namespace scenes
