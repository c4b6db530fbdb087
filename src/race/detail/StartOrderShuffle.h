#pragma once
// The shuffle of the start order: for each index i from the first to the last, swap entry i
// with an entry drawn uniformly from the whole list (possibly itself). Exactly n swaps for n
// entries, each partner drawn from all n; so any car, the player's too, may start anywhere.

#include "common/Random.h"

#include <utility>
#include <vector>

namespace race::detail {

template <class T>
void ShuffleStartOrder(std::vector<T>& list, common::Random& random) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    const int j = random.Range(0, n);
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
  }
}

}  // namespace race::detail
