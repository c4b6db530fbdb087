/*
 * Turns a content folder into connected assets in two stages: LoadContent walks the folder and
 * reads the texts, then LoadContentTexts parses them, adds the assets to the database and resolves
 * their references. ReadFile builds one asset per text, while the references found on the way
 * gather in a shared LoadState. They are resolved only after the last file, so files may refer to
 * each other in any order. A fault in one file is recorded and the others still load; only a
 * folder that cannot be walked ends the load early.
 */
#include "settings/ContentLoader.h"

#include "settings/detail/AssetParsers.h"
#include "settings/detail/FieldReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace GameBalance {

std::string ContentFault::ToString() const {
  return field.empty() ? file + ": " + message : file + ": " + field + ": " + message;
}

namespace {

struct Loaded {
  std::shared_ptr<Asset> asset;
  std::string type;
};

std::string Stem(const std::string& relativePath) { return std::filesystem::path(relativePath).stem().string(); }

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Parses one file; adds its asset to `loaded` unless it cannot be read at all.
void ReadFile(const std::string& file, const std::string& text, detail::LoadState& state,
              std::map<std::string, Loaded>& loaded, std::vector<std::string>& order) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
    state.report.Fault(file, "", "malformed JSON: " + what);  // the parser's text names line and column
    return;
  }
  if (!root.is_object()) return state.report.Fault(file, "", "must hold one JSON object");
  auto type = root.find("type");
  if (type == root.end()) return state.report.Fault(file, "type", "required field is missing");
  if (!type->is_string()) return state.report.Fault(file, "type", "must be a string");
  const std::string typeName = type->get<std::string>();
  std::shared_ptr<Asset> asset = detail::AssetParsers::Create(typeName);
  if (!asset) return state.report.Fault(file, "type", "unknown asset type \"" + typeName + "\"");

  const std::string name = Stem(file);
  // The first holder of a name keeps it. A later file is dropped before its fields are read, so
  // its own field faults do not show until the name is changed.
  if (auto other = loaded.find(name); other != loaded.end()) {
    return state.report.Fault(file, "", "asset name \"" + name + "\" is already used by " +
                                            other->second.asset->file() +
                                            " (asset names are unique across all content)");
  }
  // Names that differ only in case would be one file on a case-blind file system.
  for (const auto& [otherName, other] : loaded)
    if (Lower(otherName) == Lower(name))
      return state.report.Fault(file, "", "asset name \"" + name + "\" differs only in case from \"" + otherName +
                                              "\" (" + other.asset->file() + "); asset names must differ in more than case");
  asset->SetOrigin(name, file);
  {
    detail::FieldReader in(root, file, "", state);
    detail::AssetParsers::Read(*asset, typeName, in);
  }
  // Reached even when Read reported field faults, so references to a partly read asset still
  // resolve and cause no further faults.
  loaded.emplace(name, Loaded{asset, typeName});
  order.push_back(name);
}

void ResolveReferences(detail::LoadState& state, const std::map<std::string, Loaded>& loaded) {
  for (const auto& ref : state.refs) {
    auto it = loaded.find(ref.target);
    if (it == loaded.end()) {
      state.report.Fault(ref.file, ref.field, "references missing asset \"" + ref.target + "\" (a " + ref.expected + ")");
      continue;
    }
    if (!ref.assign(it->second.asset))
      state.report.Fault(ref.file, ref.field, "\"" + ref.target + "\" is a " + it->second.type + ", not a " + ref.expected);
  }
}

}  // namespace

ContentReport LoadContentTexts(const std::vector<std::pair<std::string, std::string>>& files, AssetDatabase& into) {
  detail::LoadState state;
  std::map<std::string, Loaded> loaded;
  std::vector<std::string> order;
  // Assets already in the database take part in the name checks and can be referenced by the new
  // files. They are not put in `order`, so they are not added again, and a fault about a wrong
  // kind calls them just "asset".
  for (const auto& asset : into.All()) loaded.emplace(asset->name(), Loaded{asset, "asset"});
  for (const auto& [file, text] : files) ReadFile(file, text, state, loaded, order);
  // Added before references resolve, so the database owns every asset the references point at.
  for (const auto& name : order) into.Add(loaded.at(name).asset);
  ResolveReferences(state, loaded);
  detail::AssetParsers::CheckAll(into, state.report);
  return state.report;
}

ContentReport LoadContent(const std::filesystem::path& dir, AssetDatabase& into) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    ContentReport report;
    report.Fault(dir.string(), "", "content folder not found");
    return report;
  }
  std::vector<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from `ec`, which ends the walk: trouble with one entry must not stop the others
    // from being visited.
    std::error_code entryError;
    const fs::path relative = fs::relative(it->path(), dir, entryError);
    // Depth 0 limits this to the folder directly under the root; the files in "cars/tracks" would
    // still be read as assets.
    if (it->is_directory(entryError) && it.depth() == 0 && relative == kTrackGeometryFolder) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(entryError) && it->path().extension() == ".json")
      paths.push_back(relative.generic_string());
  }
  // A walk that broke off loads nothing, since half a folder would produce false faults about
  // missing assets.
  if (ec) {
    ContentReport report;
    report.Fault(dir.string(), "", "content folder cannot be read: " + ec.message());
    return report;
  }
  // Directory order is unspecified. Sorting fixes which file wins a duplicate name on every
  // machine: "a/X.json" is read before "b/X.json", so the second is the one reported.
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::string>> files;
  ContentReport unreadable;
  for (const auto& relative : paths) {
    std::error_code sizeError;
    // A file of exactly 1024 KiB still passes. If the size cannot be read, the open below decides.
    if (const auto size = fs::file_size(dir / relative, sizeError); !sizeError && size > kMaxAssetFileBytes) {
      unreadable.Fault(relative, "", "is " + std::to_string(size / 1024) + " KiB; a settings asset may be at most " +
                                         std::to_string(kMaxAssetFileBytes / 1024) + " KiB");
      continue;
    }
    std::ifstream in(dir / relative, std::ios::binary);
    if (!in.is_open()) {
      unreadable.Fault(relative, "", "cannot be read");
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    files.emplace_back(relative, text.str());
  }
  ContentReport report = LoadContentTexts(files, into);
  // Faults of files that never reached the parser come first in the answer.
  unreadable.Append(report);
  return unreadable;
}

}  // namespace GameBalance
