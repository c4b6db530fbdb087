#pragma once
// Fills each kind of settings asset from its content file. The asset classes befriend this
// struct, so their fields stay private to everybody else.

#include "settings/Asset.h"
#include "settings/detail/FieldReader.h"

#include <memory>
#include <string>

namespace GameBalance {
class AssetDatabase;
}

namespace GameBalance::detail {

struct AssetParsers {
  // Makes the asset of the named type and reads its fields; nullptr for an unknown type.
  static std::shared_ptr<Asset> Create(const std::string& type);
  static void Read(Asset& asset, const std::string& type, FieldReader& in);

  // Checks that need the whole set of assets (references resolved).
  static void CheckAll(const AssetDatabase& db, ContentReport& report);
};

}  // namespace GameBalance::detail
