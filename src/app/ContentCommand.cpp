// `countersteer content`: loads and checks every settings asset and track file of a content
// folder and prints the tracks and cars it offers; any fault is one line (file: field: what is
// wrong) and exit 2.
// With --suggest-zones TRACK it prints the speed-limit zones the track's corners call for (JSON to
// paste into the track file); with --preview TRACK FILE.png it draws the track to a picture.
// TRACK is a track preset's name, a scene name or a track file's path.

#include "app/Command.h"
#include "app/TrackPreview.h"
#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/ZoneSuggestion.h"
#include "scenes/ContentChecks.h"
#include "platform/kit/data/LockedContent.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "settings/ContentLoader.h"
#include "settings/ContentLoader.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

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

struct ContentArgs {
  std::string dir = GameBalance::AssetDatabase::DefaultContentDir().string();
  std::string suggestTrack;
  std::vector<std::string> preview;  // TRACK FILE.png
};

// The track a designer names, with the preset that uses it when there is one.
struct NamedTrack {
  std::filesystem::path file;
  const GameBalance::TrackPreset* preset = nullptr;
};

std::optional<NamedTrack> FindTrack(const GameBalance::AssetDatabase& assets, const std::string& dir,
                                    const std::string& name) {
  namespace fs = std::filesystem;
  for (const auto& t : assets.AllOf<GameBalance::TrackPreset>())
    if (t->name() == name) return NamedTrack{kit::TrackFilePath(dir, t->SceneName()), t.get()};
  if (kit::IsPlainSceneName(name)) {
    NamedTrack found{kit::TrackFilePath(dir, name), nullptr};
    for (const auto& t : assets.AllOf<GameBalance::TrackPreset>())
      if (t->SceneName() == name) found.preset = t.get();
    std::error_code ec;
    if (fs::exists(found.file, ec)) return found;
  }
  std::error_code ec;
  if (fs::path(name).extension() == ".json" && fs::exists(name, ec)) return NamedTrack{name, nullptr};
  return std::nullopt;
}

// The grip and top speed zones are worked out for: the least gripping car that may race the
// track, and the fastest computer drivers of its regime (or of any regime).
kit::ZoneSuggestionInputs ZoneInputs(const GameBalance::AssetDatabase& assets, const GameBalance::TrackPreset* preset) {
  kit::ZoneSuggestionInputs in;
  float grip = 0.0f, top = 0.0f;
  for (const auto& car : assets.AllOf<GameBalance::CarPreset>())
    grip = grip == 0.0f ? car->CarTemplate().body.TyreGrip : std::min(grip, car->CarTemplate().body.TyreGrip);
  if (preset && preset->RegimeSettings()) {
    top = preset->RegimeSettings()->GetAiConfig().MaxSpeed;
  } else {
    for (const auto& regime : assets.AllOf<GameBalance::RegimeSettings>()) top = std::max(top, regime->GetAiConfig().MaxSpeed);
  }
  if (grip > 0.0f) in.grip = grip;
  if (top > 0.0f) in.topSpeedKph = top;
  return in;
}

// --suggest-zones (png empty) or --preview: one track of the folder, whether or not the rest is
// sound.
int RunTrackTool(const std::string& dir, const std::string& name, const std::string& png) {
  GameBalance::AssetDatabase assets;
  (void)GameBalance::LoadContent(dir, assets);  // for the presets, cars and regimes; faults are `content`'s
  const std::optional<NamedTrack> track = FindTrack(assets, dir, name);
  if (!track) {
    std::cerr << fmt::format("error: no track \"{0}\": name a track preset, a scene with a file under {1}/tracks, or "
                             "a track file\n",
                             name, dir);
    return kExitBadInput;
  }
  const kit::TrackLoadResult loaded = kit::LoadTrackFile(track->file);
  if (!loaded.Track) {
    std::cerr << "error: " << loaded.Error << "\n";
    return kExitBadInput;
  }
  for (const auto& fault : kit::CheckTrack(*loaded.Track, track->file.string()))
    std::cerr << "warning: " << fault << "\n";
  if (png.empty()) {
    const kit::ZoneSuggestionInputs in = ZoneInputs(assets, track->preset);
    const auto zones = kit::SuggestSpeedLimitZones(*loaded.Track, in);
    std::cerr << fmt::format("{0}: {1} zone(s) for a tyre grip of {2:.2f} and computer drivers at {3:.0f} km/h; "
                             "replace the file's \"speedLimitZones\" with:\n",
                             track->file.string(), zones.size(), in.grip, in.topSpeedKph);
    std::cout << kit::SpeedLimitZonesToJson(zones) << "\n";
    return kExitOk;
  }
  const std::string error = DrawTrackPreview(*loaded.Track, png);
  if (!error.empty()) {
    std::cerr << "error: " << error << "\n";
    return kExitFailure;
  }
  std::cerr << "drew " << track->file.string() << " to " << png << "\n";
  return kExitOk;
}

// The check: every fault and warning, and with none the tracks and cars on offer.
int RunCheck(const std::string& dir) {
  GameBalance::AssetDatabase assets;
  const GameBalance::ContentReport report = scenes::CheckGameContent(dir, assets);
  for (const auto& w : report.warnings) std::cerr << "warning: " << w.ToString() << "\n";
  if (!report.Ok()) {
    for (const auto& f : report.faults) std::cerr << "error: " << f.ToString() << "\n";
    std::cerr << fmt::format("{0}: {1} fault(s) found\n", dir, report.faults.size());
    return kExitBadInput;
  }
  PrintTracks(assets);
  std::cout << "\n";
  PrintCars(assets);
  return kExitOk;
}

const CommandRegistration registration(10, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand(
      "content", "Load and check every settings asset, track and car; list them (exit 2 on any fault). TRACK is a "
                 "track preset's name, a scene name or a track file's path; content/README.md tells how to add a track");
  auto args = std::make_shared<ContentArgs>();
  cmd->add_option("--dir", args->dir, "Content folder to check")->capture_default_str();
  cmd->add_option("--suggest-zones", args->suggestTrack,
                  "Print speed-limit zones for TRACK's corners (from the route's curvature and the cars' grip) as JSON")
      ->option_text("TRACK");
  cmd->add_option("--preview", args->preview, "Draw TRACK's walls, route, zones and start grid to FILE.png")
      ->expected(2)
      ->option_text("TRACK FILE.png");
  return [args]() {
    if (args->suggestTrack.empty() && args->preview.empty()) return RunCheck(args->dir);
    if (!args->suggestTrack.empty()) {
      if (const int code = RunTrackTool(args->dir, args->suggestTrack, ""); code != kExitOk) return code;
    }
    if (!args->preview.empty()) return RunTrackTool(args->dir, args->preview[0], args->preview[1]);
    return kExitOk;
  };
});

}  // namespace
}  // namespace app
