/*
 * Holds each account's value in a hash map and the same entry, with the value negated, in an
 * ordered tree. Both must change together, since the tree key is rebuilt from the map.
 */
#include "platform/backend/service/RankIndex.h"

namespace backend {

void RankIndex::Set(std::int64_t account, std::int64_t value) {
  auto [it, inserted] = m_Values.try_emplace(account, value);
  if (!inserted) {
    if (it->second == value) return;
    // Erase while the map still holds the old value, or the account would stay in the tree twice.
    m_Tree.erase(Key{-it->second, account});
    it->second = value;
  }
  m_Tree.insert(Key{-value, account});
}

std::optional<std::int64_t> RankIndex::ValueOf(std::int64_t account) const {
  auto it = m_Values.find(account);
  if (it == m_Values.end()) return std::nullopt;
  return it->second;
}

std::optional<std::int64_t> RankIndex::Position(std::int64_t account) const {
  auto it = m_Values.find(account);
  if (it == m_Values.end()) return std::nullopt;
  // Counts the keys sorting before this one, so the best entry has position 0.
  return static_cast<std::int64_t>(m_Tree.order_of_key(Key{-it->second, account}));
}

std::vector<std::pair<std::int64_t, std::int64_t>> RankIndex::Range(std::int64_t start, std::int64_t max) const {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  if (start < 0 || max <= 0 || start >= Size()) return out;
  out.reserve(static_cast<std::size_t>(std::min(max, Size() - start)));
  for (auto it = m_Tree.find_by_order(static_cast<std::size_t>(start));
       it != m_Tree.end() && static_cast<std::int64_t>(out.size()) < max; ++it)
    out.emplace_back(it->second, -it->first);
  return out;
}

}  // namespace backend
