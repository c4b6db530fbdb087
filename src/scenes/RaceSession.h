#pragma once
// One whole single-player race run without a window, as `countersteer race` and the race
// benchmark run it: its own game context, content checked as `countersteer content` checks it,
// the race-loading parameters filled as the menus would, the track and regime scenes loaded
// through the loading screen, the player's car driven by the driver the front end attaches (the autopilot by default), frames stepped at the
// fixed step until every car has finished.
//
// Contract:
// - Prepare loads and checks the content folder and picks the track and car (the first unlocked
//   ones unless named); it answers false with Error() for broken content, an unknown or locked
//   track or car, or a colour out of range (Error names the valid choices).
// - The race reads the player's stored preferences from the profile file given (what is unlocked,
//   the car's colour, the nickname), or runs as a fresh profile held in memory. The nickname is
//   read before the seed is applied, so a first run that makes one draws nothing from the
//   race's random source: a race depends only on its seed, track and car.
// - Step runs one frame of 0.02 s of game time and answers false once every car has finished
//   or the race has run past its time limit (or, with Error() set, when the race scene never
//   came up). The simulation reads no wall clock: the same
//   seed, track and car give the same result.
// - Snapshot gives the standings now, in place order.
// - Online (RaceOptions::online): the car is one of the multiplayer cars, the race is marked
//   multiplayer and the networked car templates are registered. The caller meets the other
//   players in a room through this session's context, then names the room's track with
//   SetTrack (one of the multiplayer tracks) and calls Begin. The standings are taken once the
//   race is on and every player of the room has a car here; the race ends when every car has
//   finished (the end-of-game countdown sees to that) or past the time limit. Online races
//   read the wall clock through the networking service, so they are not repeatable.

#include "platform/engine/Event.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Ref.h"
#include "scenes/PlayerDriver.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
class Component;
}
namespace GameBalance {
class TrackPreset;
class CarPreset;
}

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
  // Who drives the player's car (see PlayerDriver.h); the autopilot unless the front end
  // attaches another.
  std::shared_ptr<PlayerDriver> driver = Autopilot();
};

struct CarStanding {
  int place = 0;
  std::string name;
  std::string car;
  bool player = false;
  bool finished = false;
  int lap = 1;             // the lap being driven (laps count once finished)
  int lapsCompleted = 0;
  float progress = 0.0f;   // metres over all laps
  float totalTime = 0.0f;  // seconds from the start to the finish (or so far)
  float bestLap = 0.0f;    // 0: no lap completed
  std::vector<float> lapTimes;
  float driftPoints = 0.0f;
  int resets = 0;
};

struct RaceSnapshot {
  double raceSeconds = 0.0;  // game time since the start signal
  bool started = false;
  bool drift = false;
  int lapsCount = 0;
  float routeLength = 0.0f;
  std::vector<CarStanding> cars;  // in place order
};

class RaceSession {
 public:
  explicit RaceSession(RaceOptions options);
  ~RaceSession();
  RaceSession(const RaceSession&) = delete;
  RaceSession& operator=(const RaceSession&) = delete;

  bool Prepare();
  const std::string& Error() const { return m_Error; }

  const std::string& TrackName() const { return m_TrackName; }
  const std::string& CarName() const { return m_CarName; }
  const std::string& RegimeName() const { return m_RegimeName; }
  std::uint64_t Seed() const { return m_Options.seed; }
  // Game seconds after which a race still running is called off.
  double TimeLimit() const { return m_TimeLimit; }

  // Loads the scenes; the race then runs frame by frame.
  void Begin();
  // Online: the track of the room (a multiplayer track's asset name); false with Error().
  bool SetTrack(const std::string& assetName);
  bool Online() const { return m_Options.online; }
  // The chosen car's caption and the colour index asked for (-1: the stored or default one).
  const std::string& CarCaption() const { return m_CarCaption; }
  int ColorIndex() const { return m_ColorIndex; }
  bool Step();
  bool Over() const { return m_Over; }
  RaceSnapshot Snapshot();

  engine::GameContext& Context() { return m_Context; }

 private:
  void CheckConnection();
  struct TrackedCar;

  void AttachDriver();
  void Track();
  void Observe();

  RaceOptions m_Options;
  engine::GameContext m_Context;
  std::string m_Error;
  bool PrepareOnline();
  bool ReadyToTrack() const;

  std::string m_TrackName, m_CarName, m_RegimeName, m_CarCaption;
  int m_ColorIndex = -1;
  double m_TimeLimit = 0.0;
  double m_StartTime = -1.0;
  bool m_Began = false;
  bool m_Tracking = false;
  bool m_DriverAttached = false;
  bool m_Over = false;
  int m_Frames = 0;
  std::vector<std::unique_ptr<TrackedCar>> m_Cars;
};

}  // namespace scenes
