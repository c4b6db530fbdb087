#pragma once
// The settings assets of one game context, by asset name.
//
// Contract:
// - One database per GameContext (AssetDatabase::Current()); two contexts never share assets.
// - The database owns its assets; deleting one makes every AssetRef to it read as none (lists
//   of presets then drop it on their next read).
// - ContentDir is where B loads from: by default the game's shipped content folder, settable
//   (tests, `--content DIR`) before the first load.
// - While the database holds no "Settings" root, each read through B reloads the whole folder
//   into it, replacing whatever it held.

#include "settings/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GameBalance {

class AssetDatabase {
 public:
  AssetDatabase();

  static AssetDatabase& Current();

  // The shipped content folder this build was made with.
  static std::filesystem::path DefaultContentDir();
  const std::filesystem::path& ContentDir() const { return m_ContentDir; }
  // Also forgets what was loaded, so the next read through B loads from the new folder.
  void SetContentDir(std::filesystem::path dir);

  // Adds an asset; answers false (and keeps the old one) when the name is taken.
  bool Add(std::shared_ptr<Asset> asset);
  std::shared_ptr<Asset> FindAsset(std::string_view name) const;
  template <class T>
  std::shared_ptr<T> Find(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(FindAsset(name));
  }
  // Every asset of type T (or derived from it), in the order they were added.
  template <class T>
  std::vector<std::shared_ptr<T>> AllOf() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& a : m_Assets)
      if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(t);
    return out;
  }
  const std::vector<std::shared_ptr<Asset>>& All() const { return m_Assets; }

  // Deletes the asset at run time; answers whether there was one.
  bool Delete(std::string_view name);
  void Clear();

  // Whether B has loaded the content folder into this database.
  bool Loaded() const { return m_Loaded; }
  void SetLoaded(bool loaded) { m_Loaded = loaded; }
  // Set once the missing root was reported, so it is reported once per context.
  bool ReportedMissingRoot = false;

 private:
  std::filesystem::path m_ContentDir;
  std::vector<std::shared_ptr<Asset>> m_Assets;
  bool m_Loaded = false;
};

}  // namespace GameBalance
