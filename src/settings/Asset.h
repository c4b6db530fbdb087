#pragma once
// Settings assets and the references between them.
//
// An asset is one content file; its name is the file's stem ("Coastline" for
// trackpresets/Coastline.json) and is unique across the whole content folder. The asset
// database of the game context owns every asset; everything else holds an AssetRef, which
// reads as none once its asset was deleted from the database. Lists of references are cleaned
// of such entries by the accessors that return them (CleanList).

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GameBalance {

namespace detail {
struct AssetParsers;  // the content loader; it alone fills the private fields of assets
}

class Asset {
 public:
  virtual ~Asset() = default;

  // The object name of the asset: its file stem.
  const std::string& name() const { return m_Name; }
  // The content file it was read from (empty for assets made in code).
  const std::string& file() const { return m_File; }

  void SetOrigin(std::string name, std::string file) {
    m_Name = std::move(name);
    m_File = std::move(file);
  }

 private:
  std::string m_Name;
  std::string m_File;
};

// A weak reference to an asset of type T.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(const std::shared_ptr<T>& asset) : m_Asset(asset) {}  // NOLINT: implicit on purpose

  // The asset, or nullptr once it no longer exists. The pointer stays valid while the asset
  // lives in its database.
  T* get() const { return m_Asset.lock().get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool Missing() const { return m_Asset.expired(); }

  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.get() == b.get(); }
  friend bool operator==(const AssetRef& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<T> m_Asset;
};

// Removes, in place, every entry whose asset no longer exists, keeping the others' order.
template <class T>
std::vector<AssetRef<T>>& CleanList(std::vector<AssetRef<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const AssetRef<T>& r) { return r.Missing(); }), list.end());
  return list;
}

}  // namespace GameBalance
