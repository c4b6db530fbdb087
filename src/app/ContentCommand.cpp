// `countersteer content`: loads and checks every settings asset and track file of a content
// folder and prints the tracks and cars it offers; any fault is one line (file: field: what is
// wrong) and exit 2.

#include "app/Command.h"
#include "scenes/ContentChecks.h"
#include "platform/kit/data/LockedContent.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "settings/ContentLoader.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace app {
namespace {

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

const CommandRegistration registration(10, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("content", "Load and check every settings asset, track and car; list them");
  auto dir = std::make_shared<std::string>(GameBalance::AssetDatabase::DefaultContentDir().string());
  cmd->add_option("--dir", *dir, "Content folder to check")->capture_default_str();
  return [dir]() {
    GameBalance::AssetDatabase assets;
    const GameBalance::ContentReport report = scenes::CheckGameContent(*dir, assets);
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
