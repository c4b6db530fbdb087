#pragma once
// What the racing commands print: the live standings table, the change lines for a pipe, the
// result table and the JSON result. Shared by `countersteer race` and `countersteer online`.

#include "scenes/RaceSession.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace app {

// m:ss.mmm, or "--" for no time.
std::string Clock(float seconds);
// The standings as table lines with a progress bar under them.
std::vector<std::string> LiveTable(const scenes::RaceSnapshot& snap);
// The result table, then how long the race took in race and in wall seconds.
void PrintResult(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap, double wall);
nlohmann::json Json(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap, double wall);

// One line per change of leader or of a car's lap, for a pipe.
class ChangeLog {
 public:
  void Note(const scenes::RaceSnapshot& snap);

 private:
  std::string m_Leader;
  std::map<std::string, int> m_Laps;
};

// Redraws the live table in place on a terminal.
class LiveView {
 public:
  void Draw(const scenes::RaceSnapshot& snap);

 private:
  std::size_t m_Drawn = 0;
};

// What a running race shows, about 10 times a second of race time: change lines in a pipe, the
// live table on a terminal, nothing for --json.
class RaceProgress {
 public:
  explicit RaceProgress(bool json);
  // One frame of the race has run.
  void Frame(scenes::RaceSession& session);
  // The race is over: the last change lines.
  void Done(const scenes::RaceSnapshot& result);
  bool Json() const { return m_Json; }

 private:
  bool m_Json;
  bool m_Terminal;
  int m_Frame = 0;
  ChangeLog m_Changes;
  LiveView m_Live;
};

}  // namespace app
