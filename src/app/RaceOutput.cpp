#include "app/RaceOutput.h"

#include "platform/engine/Prefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include <unistd.h>

namespace app {
namespace {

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

// How a car's race ended: at the line, by the online countdown, called off, or not yet.
std::string Status(const scenes::RaceSnapshot& snap, const scenes::CarStanding& car) {
  if (car.finished) return car.byCountdown ? "finished by the countdown" : "finished";
  return snap.calledOff ? "called off" : "racing";
}

std::string Resets(const scenes::CarStanding& car) {
  return car.resetsAfterFinish > 0 ? fmt::format("{0} (+{1} after)", car.resets, car.resetsAfterFinish)
                                   : std::to_string(car.resets);
}

}  // namespace

std::string Clock(float seconds) {
  if (seconds <= 0.0f) return "--";
  const int minutes = static_cast<int>(seconds / 60.0f);
  return fmt::format("{0}:{1:06.3f}", minutes, seconds - 60.0f * static_cast<float>(minutes));
}

std::vector<std::string> LiveTable(const scenes::RaceSnapshot& snap) {
  std::vector<std::string> lines;
  lines.push_back(fmt::format("{:>5}  {:<18} {:<16} {:>7}  {:>12}", "place", "name", "car", "lap",
                              snap.drift ? "drift points" : "gap"));
  // Place, name and drift points as the live board shows them (the same rows a player sees).
  const bool fromBoard = snap.board.size() == snap.cars.size();
  for (std::size_t i = 0; i < snap.cars.size(); ++i) {
    const scenes::CarStanding& c = snap.cars[i];
    const std::string lap = c.finished ? "done" : fmt::format("{0}/{1}", std::min(c.lap, snap.lapsCount), snap.lapsCount);
    std::string last = snap.drift ? fmt::format("{0:.0f}", c.driftPoints) : Gap(snap, c);
    std::string place = std::to_string(c.place), who = Who(c);
    if (fromBoard) {
      const scenes::BoardRow& row = snap.board[i];
      place = row.place;
      who = c.player ? row.name + " *" : row.name;
      if (snap.drift && !row.score.empty()) last = row.score;
    }
    lines.push_back(fmt::format("{:>5}  {:<18} {:<16} {:>7}  {:>12}", place, who, c.car, lap, last));
  }
  // Progress of the race: the share of the whole distance the farthest car has covered.
  const float total = snap.routeLength * static_cast<float>(snap.lapsCount);
  float farthest = 0.0f;
  for (const auto& c : snap.cars) farthest = std::max(farthest, c.progress);
  const float lead = total <= 0.0f ? 0.0f : std::clamp(farthest / total, 0.0f, 1.0f);
  const auto filled = static_cast<std::size_t>(std::round(lead * 40.0f));  // lead is within [0, 1]
  lines.push_back(fmt::format("[{0}{1}] {2:3.0f}%  {3}", std::string(filled, '#'), std::string(40 - filled, '-'),
                              lead * 100.0f, Clock(static_cast<float>(snap.raceSeconds))));
  return lines;
}

void PrintResult(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap, double wall) {
  std::cout << fmt::format("Result: {0} ({1}), {2} lap{3}\n", session.TrackName(), session.RegimeName(), snap.lapsCount,
                           snap.lapsCount == 1 ? "" : "s");
  std::string header = fmt::format("{:>5}  {:<18} {:<16} {:>12}  {:>10}  {:>5}  {:<14}{}", "place", "name", "car",
                                   "total time", "best lap", "laps", "resets",
                                   snap.drift ? fmt::format("  {:>12}", "drift points") : "");
  header.erase(header.find_last_not_of(' ') + 1);
  std::cout << header << "\n";
  int unfinished = 0, byCountdown = 0;
  for (const auto& c : snap.cars) {
    std::string total = c.finished ? Clock(c.totalTime) : (snap.calledOff ? "called off" : "not finished");
    if (c.byCountdown) total = "countdown";
    if (!c.finished) ++unfinished;
    if (c.byCountdown) ++byCountdown;
    std::string line = fmt::format("{:>5}  {:<18} {:<16} {:>12}  {:>10}  {:>5}  {:<14}{}", c.place, Who(c), c.car, total,
                                   Clock(c.bestLap), fmt::format("{0}/{1}", c.lapsCompleted, snap.lapsCount), Resets(c),
                                   snap.drift ? fmt::format("  {:>12.0f}", c.driftPoints) : "");
    line.erase(line.find_last_not_of(' ') + 1);
    std::cout << line << "\n";
  }
  if (byCountdown > 0)
    std::cout << fmt::format("{0} car{1} finished by the end-of-game countdown, with the laps shown\n", byCountdown,
                             byCountdown == 1 ? "" : "s");
  if (snap.calledOff)
    std::cout << fmt::format("Called off at the time limit of {0:.0f} s: {1} car{2} did not finish\n", snap.timeLimit,
                             unfinished, unfinished == 1 ? "" : "s");
  std::cout << fmt::format("{0:.1f} s of racing in {1:.2f} s\n", snap.raceSeconds, wall);
}

// Times are kept in float seconds of fixed steps; printed as such they show the float's noise
// (93.18000030517578). Round to the millisecond and drift points to the hundredth.
namespace {
double Rounded(double value, double unit) { return std::round(value / unit) * unit; }
}  // namespace

// Where the player's stored preferences lived during the race: "file" when they were saved as
// usual; "reset" when the profile was corrupt and started again from defaults; "read-only" or
// "memory-only" when nothing of this run was saved.
std::string ProfileStorage(const scenes::RaceSession& session) {
  const engine::Prefs* prefs = session.Context().Find<engine::Prefs>();
  return engine::Prefs::StorageName(prefs ? prefs->Status() : engine::Prefs::Storage::Memory);
}

nlohmann::json Json(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap, double wall) {
  nlohmann::json cars = nlohmann::json::array();
  for (const auto& c : snap.cars) {
    cars.push_back({{"place", c.place},
                    {"name", c.name},
                    {"car", c.car},
                    {"player", c.player},
                    {"finished", c.finished},
                    {"status", Status(snap, c)},
                    {"finished_by_countdown", c.byCountdown},
                    {"total_time", Rounded(c.totalTime, 0.001)},
                    {"best_lap", Rounded(c.bestLap, 0.001)},
                    {"laps", c.lapsCompleted},
                    {"drift_points", Rounded(c.driftPoints, 0.01)},
                    {"resets", c.resets},
                    {"resets_after_finish", c.resetsAfterFinish}});
  }
  return {{"track", session.TrackName()}, {"regime", session.RegimeName()}, {"seed", session.Seed()},
          {"race_seconds", Rounded(snap.raceSeconds, 0.001)}, {"wall_seconds", wall},
          {"called_off", snap.calledOff}, {"cars", cars}, {"profile", ProfileStorage(session)}};
}

// When a car completed its latest lap: the sum of its lap times, or its total time once it
// finished, rather than the moment the change was noticed (a few frames later).
float LapStamp(const scenes::CarStanding& c, double now) {
  if (c.finished && c.totalTime > 0.0f) return c.totalTime;
  const std::size_t laps = static_cast<std::size_t>(c.lapsCompleted);
  if (laps == 0 || c.lapTimes.size() < laps) return static_cast<float>(now);
  float sum = 0.0f;
  for (std::size_t i = 0; i < laps; ++i) sum += c.lapTimes[i];
  return sum;
}

void ChangeLog::Note(const scenes::RaceSnapshot& snap) {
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
      std::cout << fmt::format("{0}  {1} ({2}) {3} {4}/{5}, place {6}\n", Clock(LapStamp(c, snap.raceSeconds)), c.name,
                               c.car, c.finished ? "finished lap" : "completed lap", c.lapsCompleted, snap.lapsCount,
                               c.place);
    }
  }
  std::cout.flush();
}

void LiveView::Draw(const scenes::RaceSnapshot& snap) {
  const std::vector<std::string> lines = LiveTable(snap);
  if (m_Drawn) std::cout << fmt::format("\x1b[{0}F", m_Drawn);
  for (const auto& l : lines) std::cout << l << "\x1b[K\n";
  std::cout.flush();
  m_Drawn = lines.size();
}

RaceProgress::RaceProgress(bool json) : m_Json(json), m_Terminal(!json && isatty(STDOUT_FILENO)) {}

void RaceProgress::Frame(scenes::RaceSession& session) {
  if (m_Json || ++m_Frame % 5 != 0) return;
  if (m_Terminal)
    m_Live.Draw(session.Snapshot());
  else
    m_Changes.Note(session.Snapshot());
}

void RaceProgress::Done(const scenes::RaceSnapshot& result) {
  if (!m_Json && !m_Terminal) m_Changes.Note(result);
}

}  // namespace app
