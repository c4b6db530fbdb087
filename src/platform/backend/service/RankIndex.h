#pragma once
// An order-statistic index of one board: a player's position is a tree lookup (O(log n)),
// never a count over the scores, and a page walks from its first entry.
//
// Order: value largest first, then account number smallest first. Not thread-safe: the store
// guards it.

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace backend {

class RankIndex {
 public:
  // Sets the player's value (replacing any earlier one).
  void Set(std::int64_t account, std::int64_t value);
  std::optional<std::int64_t> ValueOf(std::int64_t account) const;
  std::optional<std::int64_t> Position(std::int64_t account) const;
  // (account, value) pairs from `start`, at most `max`.
  std::vector<std::pair<std::int64_t, std::int64_t>> Range(std::int64_t start, std::int64_t max) const;
  std::int64_t Size() const { return static_cast<std::int64_t>(m_Values.size()); }

 private:
  using Key = std::pair<std::int64_t, std::int64_t>;  // (-value, account)
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  Tree m_Tree;
  std::unordered_map<std::int64_t, std::int64_t> m_Values;
};

}  // namespace backend
