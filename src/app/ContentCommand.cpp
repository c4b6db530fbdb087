// `countersteer content`: loads and checks every settings asset and track file of a content
// folder and prints the tracks and cars it offers; any fault is one line (file: field: what is
// wrong) and exit 2.

#include "app/Command.h"
#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/data/LockedContent.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "settings/ContentCheck.h"
#include "settings/ContentLoader.h"
#include "settings/MultiplayerSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace app {
namespace {

namespace fs = std::filesystem;

// Every track preset names a scene with a track file, and every track file is sound.
void CheckTrackFiles(const fs::path& dir, GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report) {
  const fs::path folder = dir / GameBalance::kTrackGeometryFolder;
  for (const auto& track : assets.AllOf<GameBalance::TrackPreset>()) {
    if (track->SceneName().empty()) continue;
    const std::string file = std::string(GameBalance::kTrackGeometryFolder) + "/" + track->SceneName() + ".json";
    if (kit::TrackFilePath(dir, track->SceneName()).empty())
      report.Fault(track->file(), "m_SceneName", "scene \"" + track->SceneName() + "\" is not a plain scene name");
    else if (!fs::exists(dir / file))
      report.Fault(track->file(), "m_SceneName", "scene \"" + track->SceneName() + "\" has no track file " + file);
  }
  if (!fs::is_directory(folder)) return;  // each preset above already names what is missing
  for (const std::string& line : kit::CheckTrackFolder(folder)) {
    // Lines read "<file>: <fault>"; files are shown relative to the content folder.
    const auto colon = line.find(": ");
    std::string file = colon == std::string::npos ? std::string(GameBalance::kTrackGeometryFolder) : line.substr(0, colon);
    const std::string fault = colon == std::string::npos ? line : line.substr(colon + 2);
    std::error_code ec;
    const fs::path relative = fs::relative(file, dir, ec);
    if (!ec && !relative.empty() && relative.native().rfind("..", 0) != 0) file = relative.generic_string();
    else if (fs::path(file).parent_path().empty()) file = std::string(GameBalance::kTrackGeometryFolder) + "/" + file;
    report.Fault(file, "", fault);
  }
}

std::string UnlockRule(const kit::LockedContent& content) {
  switch (content.GetUnlockType()) {
    case kit::UnlockType::Unlocked: return "unlocked";
    case kit::UnlockType::UnlockByMoney: return fmt::format("buy for {0}", content.GetPrice());
    case kit::UnlockType::UnlockByTrackComleted: {
      const auto* track = content.GetCompleteTrackForUnlock();
      return fmt::format("complete {0}", track ? track->name() : std::string("?"));
    }
  }
  return "?";
}

void PrintTracks(const GameBalance::AssetDatabase& assets) {
  std::cout << "Tracks\n";
  std::cout << fmt::format("  {:<16} {:<24} {:<18} {:<8} {:>4} {:>13}  {}\n", "name", "caption", "scene", "regime",
                           "laps", "computer cars", "unlock");
  for (const auto& t : assets.AllOf<GameBalance::TrackPreset>()) {
    const auto* regime = t->RegimeSettings();
    std::cout << fmt::format("  {:<16} {:<24} {:<18} {:<8} {:>4} {:>13}  {}\n", t->name(), t->TrackName(),
                             t->SceneName(), regime ? regime->RegimeCaption() : "?", t->LapsCount(), t->AIsCount(),
                             UnlockRule(*t));
  }
}

void PrintCars(const GameBalance::AssetDatabase& assets) {
  std::cout << "Cars\n";
  std::cout << fmt::format("  {:<16} {:<20} {:>6} {:>7}  {}\n", "name", "caption", "price", "colours", "unlock");
  for (const auto& c : assets.AllOf<GameBalance::CarPreset>()) {
    const bool bought = c->GetUnlockType() == kit::UnlockType::UnlockByMoney;
    std::cout << fmt::format("  {:<16} {:<20} {:>6} {:>7}  {}\n", c->name(), c->CarCaption(),
                             bought ? std::to_string(c->GetPrice()) : std::string("-"), c->AvailibleColors().size(),
                             UnlockRule(*c));
  }
}

// A room's players each start from a position of their own: every multiplayer track has at least
// as many start positions as a room holds players.
void CheckRoomStarts(const fs::path& dir, GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report) {
  for (const auto& multiplayer : assets.AllOf<GameBalance::MultiplayerSettings>()) {
    const int players = multiplayer->MaxPlayersInRoom();
    for (const auto& ref : multiplayer->AvailableTracksForMultiplayer()) {
      const GameBalance::TrackPreset* track = ref.get();
      const fs::path file = kit::TrackFilePath(dir, track->SceneName());
      if (file.empty() || !fs::is_regular_file(file)) continue;  // faulted by the track checks
      const kit::TrackLoadResult loaded = kit::LoadTrackFile(file);
      if (!loaded.Track) continue;
      const int starts = static_cast<int>(loaded.Track->StartPositions.size());
      if (starts < players)
        report.Fault(multiplayer->file(), "m_MaxPlayersInRoom",
                     fmt::format("a room holds {0} players but track \"{1}\" has {2} start positions", players,
                                 track->name(), starts));
    }
  }
}

const CommandRegistration registration(10, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("content", "Load and check every settings asset, track and car; list them");
  auto dir = std::make_shared<std::string>(GameBalance::AssetDatabase::DefaultContentDir().string());
  cmd->add_option("--dir", *dir, "Content folder to check")->capture_default_str();
  return [dir]() {
    GameBalance::AssetDatabase assets;
    const GameBalance::ContentReport report = GameBalance::CheckContent(*dir, assets, {CheckTrackFiles, CheckRoomStarts});
    for (const auto& w : report.warnings) std::cerr << "warning: " << w.ToString() << "\n";
    if (!report.Ok()) {
      for (const auto& f : report.faults) std::cerr << "error: " << f.ToString() << "\n";
      std::cerr << fmt::format("{0}: {1} fault(s) found\n", *dir, report.faults.size());
      return kExitBadInput;
    }
    PrintTracks(assets);
    std::cout << "\n";
    PrintCars(assets);
    return kExitOk;
  };
});

}  // namespace
}  // namespace app
