/*
 * Answers each settings read from the root asset in the current context's database, loading the
 * content folder when no root is found there. The sub-asset accessors go through Settings(), so
 * any of them can trigger that load, and each must check for a null root before asking it for its
 * part.
 */
#include "settings/B.h"

#include "platform/engine/Log.h"
#include "settings/AssetDatabase.h"
#include "settings/ContentLoader.h"
#include "settings/GameSettings.h"
#include "settings/GraphicsSettings.h"
#include "settings/LayerSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/ResourcesSettings.h"
#include "settings/SoundSettings.h"

namespace GameBalance {

namespace {

void LogReport(const ContentReport& report) {
  for (const auto& w : report.warnings) engine::Log::Warning("Content: {0}", w.ToString());
  for (const auto& f : report.faults) engine::Log::Error("Content: {0}", f.ToString());
}

}  // namespace

Settings* B::Settings() {
  AssetDatabase& db = AssetDatabase::Current();
  if (auto root = db.Find<GameBalance::Settings>(Settings::kAssetName)) return root.get();
  // Not loaded yet, or the root was missing last time: (re)load the whole folder.
  const bool firstTry = !db.ReportedMissingRoot;
  // Assets left by an earlier load without a root would make the same files count as duplicates,
  // so they go first. Clear also resets ReportedMissingRoot, which is why its value was copied
  // above and is put back below.
  db.Clear();
  db.ReportedMissingRoot = !firstTry;
  ContentReport report = LoadContent(db.ContentDir(), db);
  db.SetLoaded(true);
  // Only the first try writes its report; while the root stays missing, later reads reload without
  // filling the log.
  if (firstTry) LogReport(report);
  // Find casts to the asked type, so an asset named "Settings" of another type counts as missing
  // too.
  if (auto root = db.Find<GameBalance::Settings>(Settings::kAssetName)) return root.get();
  if (firstTry) {
    engine::Log::Error("Settings asset \"{0}\" not found in {1}: the game runs without settings",
                       Settings::kAssetName, db.ContentDir().string());
    db.ReportedMissingRoot = true;
  }
  return nullptr;
}

GameBalance::GameSettings* B::GameSettings() {
  GameBalance::Settings* root = Settings();
  return root ? root->GameSettings() : nullptr;
}

GameBalance::GraphicsSettings* B::GraphicsSettings() {
  GameBalance::Settings* root = Settings();
  return root ? root->GraphicsSettings() : nullptr;
}

GameBalance::LayerSettings* B::LayerSettings() {
  GameBalance::Settings* root = Settings();
  return root ? root->LayerSettings() : nullptr;
}

GameBalance::SoundSettings* B::SoundSettings() {
  GameBalance::Settings* root = Settings();
  return root ? root->SoundSettings() : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings() {
  GameBalance::Settings* root = Settings();
  return root ? root->ResourcesSettings() : nullptr;
}

GameBalance::MultiplayerSettings* B::MultiplayerSettings() {
  GameBalance::Settings* root = Settings();
  return root ? root->MultiplayerSettings() : nullptr;
}

}  // namespace GameBalance
