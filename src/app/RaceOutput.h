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
void PrintResult(const scenes::RaceSession& session, const scenes::RaceSnapshot& snap);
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

}  // namespace app
