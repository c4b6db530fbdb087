#pragma once
// GridOf8Content: the race benchmarks' copy of a content folder, in a temporary folder of its
// own that is removed with the object: every track unlocked (no price, no track to complete)
// with a grid of 8, the player and 7 computer drivers, so each benchmark races the same field.

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

class GridOf8Content {
 public:
  // Copies `from` to <temp>/<name>_<pid>.
  GridOf8Content(const std::filesystem::path& from, const std::string& name)
      : m_Dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    namespace fs = std::filesystem;
    fs::remove_all(m_Dir);
    fs::copy(from, m_Dir, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(m_Dir / "trackpresets")) {
      if (entry.path().extension() != ".json") continue;
      nlohmann::json preset;
      std::ifstream(entry.path()) >> preset;
      preset["Unlock"] = "Unlocked";
      preset.erase("Price");
      preset.erase("CompleteTrackForUnlock");
      preset["m_AIsCount"] = 7;
      std::ofstream(entry.path()) << preset.dump(2);
      m_Tracks.push_back(entry.path().stem().string());
    }
    std::sort(m_Tracks.begin(), m_Tracks.end());
  }
  ~GridOf8Content() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Dir, ignored);
  }
  GridOf8Content(const GridOf8Content&) = delete;
  GridOf8Content& operator=(const GridOf8Content&) = delete;

  const std::filesystem::path& Dir() const { return m_Dir; }
  // The track asset names, sorted.
  const std::vector<std::string>& Tracks() const { return m_Tracks; }

 private:
  std::filesystem::path m_Dir;
  std::vector<std::string> m_Tracks;
};

}  // namespace bench
