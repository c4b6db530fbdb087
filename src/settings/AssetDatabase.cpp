/*
 * Keeps the assets in one vector and finds them by a linear scan for the exact, case-sensitive
 * name. Since Add refuses null and taken names, the scans can dereference each entry and stop at
 * the first match.
 */
#include "settings/AssetDatabase.h"

#include "platform/engine/GameContext.h"

#include <algorithm>

#ifndef COUNTERSTEER_CONTENT_DIR
#define COUNTERSTEER_CONTENT_DIR "content"
#endif

namespace GameBalance {

AssetDatabase::AssetDatabase() : m_ContentDir(DefaultContentDir()) {}

AssetDatabase& AssetDatabase::Current() { return engine::Context().Get<AssetDatabase>(); }

std::filesystem::path AssetDatabase::DefaultContentDir() { return COUNTERSTEER_CONTENT_DIR; }

void AssetDatabase::SetContentDir(std::filesystem::path dir) {
  m_ContentDir = std::move(dir);
  // B::Settings returns a root it finds here without loading, so the old folder's root has to go.
  Clear();
}

bool AssetDatabase::Add(std::shared_ptr<Asset> asset) {
  if (!asset || FindAsset(asset->name())) return false;
  m_Assets.push_back(std::move(asset));
  return true;
}

std::shared_ptr<Asset> AssetDatabase::FindAsset(std::string_view name) const {
  for (const auto& a : m_Assets)
    if (a->name() == name) return a;
  return nullptr;
}

bool AssetDatabase::Delete(std::string_view name) {
  auto it = std::find_if(m_Assets.begin(), m_Assets.end(), [&](const auto& a) { return a->name() == name; });
  if (it == m_Assets.end()) return false;
  m_Assets.erase(it);
  return true;
}

void AssetDatabase::Clear() {
  m_Assets.clear();
  m_Loaded = false;
  // B::Settings saves this flag before calling Clear and restores it afterwards.
  ReportedMissingRoot = false;
}

}  // namespace GameBalance
