/*
 * Keeps properties in a flat vector searched from the front, so lookups are linear and insertion
 * order survives. Keys stay unique because the constructor and Merge add through Set.
 */
#include "platform/net/PropertyTable.h"

#include <algorithm>

namespace net {

PropertyTable::PropertyTable(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) Set(key, value);
}

void PropertyTable::Set(std::string key, Value value) {
  // A replaced key keeps its position: setting a, b, then a again leaves a, b.
  for (auto& entry : m_Entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  m_Entries.emplace_back(std::move(key), std::move(value));
}

bool PropertyTable::Remove(std::string_view key) {
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.first == key; });
  if (it == m_Entries.end()) return false;
  m_Entries.erase(it);
  return true;
}

const Value* PropertyTable::Find(std::string_view key) const {
  for (const auto& entry : m_Entries)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

void PropertyTable::Merge(const PropertyTable& other) {
  for (const auto& [key, value] : other) {
    // Nil deletes only here; Set would store it. Merging {a: nil, b: 2} into {a: 1} leaves {b: 2}.
    if (value.IsNil())
      Remove(key);
    else
      Set(key, value);
  }
}

std::vector<std::string> PropertyTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(m_Entries.size());
  for (const auto& entry : m_Entries) keys.push_back(entry.first);
  return keys;
}

PropertyTable PropertyTable::Only(const std::vector<std::string>& keys) const {
  PropertyTable out;
  // Walking this table, not keys, keeps its order and ignores repeated or unknown names.
  for (const auto& entry : m_Entries)
    if (std::find(keys.begin(), keys.end(), entry.first) != keys.end()) out.m_Entries.push_back(entry);
  return out;
}

bool PropertyTable::Matches(const PropertyTable& filter) const {
  // An empty filter matches any table.
  for (const auto& [key, value] : filter) {
    const Value* mine = Find(key);
    if (!mine || !(*mine == value)) return false;
  }
  return true;
}

}  // namespace net
