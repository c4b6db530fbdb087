#pragma once
// A table of custom properties: string keys to values, kept in the order of insertion.
//
// Order matters: a table set in one call reaches the other players as one change with all keys
// in the order they were given. Setting a key that is already present replaces its value in
// place. Merging a table into another sets each of its keys in turn; a nil value removes the key.

#include "platform/net/Value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class PropertyTable {
 public:
  using Entry = std::pair<std::string, Value>;

  PropertyTable() = default;
  PropertyTable(std::initializer_list<Entry> entries);

  void Set(std::string key, Value value);
  bool Remove(std::string_view key);
  // The value under key, nullptr when absent.
  const Value* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The value under key when it has type T; nullptr when absent or of another type.
  template <class T>
  const T* Get(std::string_view key) const {
    const Value* v = Find(key);
    return v ? v->As<T>() : nullptr;
  }

  // Sets every entry of other into this table; nil values remove their key.
  void Merge(const PropertyTable& other);
  // The keys of this table, in order.
  std::vector<std::string> Keys() const;
  // The entries of this table whose keys are in keys.
  PropertyTable Only(const std::vector<std::string>& keys) const;
  // True when every entry of filter is present here with an equal value.
  bool Matches(const PropertyTable& filter) const;

  std::size_t Size() const { return m_Entries.size(); }
  bool Empty() const { return m_Entries.empty(); }
  auto begin() const { return m_Entries.begin(); }
  auto end() const { return m_Entries.end(); }
  bool operator==(const PropertyTable& other) const { return m_Entries == other.m_Entries; }

 private:
  std::vector<Entry> m_Entries;
};

}  // namespace net
