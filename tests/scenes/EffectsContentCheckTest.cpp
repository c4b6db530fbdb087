// The content check of what the car presentation divides by: a collision-sound multiplier, a
// maximum of revolutions or a full-tilt speed at or below 0 is a fault with its line.

#include "scenes/ContentChecks.h"

#include "settings/AssetDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the content check on a temporary copy of the content after one JSON edit and returns the
// faults as text, one per line. The test feeds it a table of edits that put a divisor at or below
// zero and looks for the expected line in the result. The folder is named after the process and
// cleared before and after use, so calls must follow one another. Warnings are left out of the
// returned text.
std::string FaultsAfter(const std::string& file, const std::function<void(json&)>& edit) {
  const fs::path dir = fs::temp_directory_path() / ("cs-effects-check-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  json doc = json::parse(std::ifstream(dir / file));
  edit(doc);
  std::ofstream(dir / file) << doc.dump(1);
  GameBalance::AssetDatabase assets;
  const auto report = scenes::CheckGameContent(dir, assets);
  fs::remove_all(dir);
  std::string all;
  for (const auto& f : report.faults) all += f.ToString() + "\n";
  return all;
}

TEST(EffectsContentCheck, DivisorsAtOrBelowZeroAreFaults) {
  struct Case {
    const char* file;
    std::function<void(json&)> spoil;
    const char* line;
  };
  // Both edges of the rule are tried: 0 for most values and -20 for one tilt speed. The MaxRPM
  // case matches only up to m_CarTemplate, so it leaves the rest of the wording open.
  const Case cases[] = {
      {"settings/SoundSettings.json", [](json& d) { d["m_CollisionSoundMultiplier"] = 0; },
       "settings/SoundSettings.json: m_CollisionSoundMultiplier: must be above 0"},
      {"cars/Hatch.json", [](json& d) { d["m_CarTemplate"]["presentation"]["MaxTiltOnSpeed"] = 0; },
       "cars/Hatch.json: m_CarTemplate.presentation.MaxTiltOnSpeed: must be above 0"},
      {"cars/GT.json", [](json& d) { d["m_CarTemplate"]["presentation"]["MaxTiltOnSpeed"] = -20; },
       "cars/GT.json: m_CarTemplate.presentation.MaxTiltOnSpeed: must be above 0"},
      {"cars/Coupe.json", [](json& d) { d["m_CarTemplate"]["config"]["MaxRPM"] = 0; }, "cars/Coupe.json: m_CarTemplate"},
  };
  for (const Case& c : cases) {
    const std::string faults = FaultsAfter(c.file, c.spoil);
    EXPECT_NE(faults.find(c.line), std::string::npos) << "expected \"" << c.line << "\", got\n" << faults;
  }
}

}  // namespace
