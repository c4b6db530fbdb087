#pragma once
// Reporting a race: the standings and the result, read from the race entity and the kit's
// statistics alone, so that every front end (the race commands, a window, the result screens)
// shows the same thing.
//
// Contract:
// - Standings(entity, clock) gives one CarStanding per line of the entity's standings, in its
//   rating order (place 1 first): the name, lap, laps, times and best lap from the car's
//   CarStatistic, the drift points from its drift statistic (drift regime), the progress the
//   statistic last saw. A car's caption is its preset's (by the car template's name), else the
//   object's name; `player` marks the car driven on this device. `byCountdown` marks a car an
//   online race's end-of-game countdown finished (its laps are the ones it drove); `resets`
//   are those during its race, `resetsAfterFinish` those after it.
// - Times are the statistic's: seconds of fixed steps counted from the start signal (for a
//   networked copy, the race time its owner measured, once it has arrived). Laps beyond the
//   race's lap count are not laps of the race and do not appear.
// - No entity: no cars. The clock's values are passed through as they are (calledOff: the run
//   stopped the race at its time limit with cars unfinished).

#include <string>
#include <vector>

namespace kit {
class BaseRaceEntity;
}

namespace scenes {

struct CarStanding {
  int place = 0;
  std::string name;
  std::string car;
  bool player = false;
  bool finished = false;
  bool byCountdown = false;  // finished by the online end-of-game countdown, not at the line
  int lap = 1;             // the lap being driven (laps count once finished)
  int lapsCompleted = 0;
  float progress = 0.0f;   // metres over all laps
  float totalTime = 0.0f;  // seconds from the start to the finish (or so far)
  float bestLap = 0.0f;    // 0: no lap completed
  std::vector<float> lapTimes;
  float driftPoints = 0.0f;
  int resets = 0;             // during its race
  int resetsAfterFinish = 0;  // once it had finished
};

// One row of the live board as it shows: its place and name texts (the drift board's
// "place:name" split at the colon) and, on the drift board, the score text.
struct BoardRow {
  std::string place;
  std::string name;
  std::string score;
};

struct RaceSnapshot {
  double raceSeconds = 0.0;  // game time since the start signal
  bool started = false;
  bool drift = false;
  bool calledOff = false;  // stopped at the time limit with cars unfinished
  double timeLimit = 0.0;
  int lapsCount = 0;
  float routeLength = 0.0f;
  std::vector<CarStanding> cars;  // in place order
  // What the live board shows, row by row in place order (empty with no board, or a hidden one).
  std::vector<BoardRow> board;
};

// Where the race stands in time and on the track (the run knows it; the entity does not).
struct RaceClock {
  double raceSeconds = 0.0;
  bool started = false;
  bool calledOff = false;
  double timeLimit = 0.0;
  int lapsCount = 0;
  float routeLength = 0.0f;
};

RaceSnapshot Standings(const kit::BaseRaceEntity* entity, const RaceClock& clock);

}  // namespace scenes
