#pragma once
// The rating rule shared by the race entities: the list stays as it is while no entry is
// strictly ahead of the one before it; otherwise it is replaced by a stable sort from the
// largest key to the smallest, so equal keys keep their previous order.

#include <algorithm>
#include <vector>

namespace kit::detail {

// Returns true when the list was re-sorted.
template <class T, class KeyOf>
bool SortIfOvertaken(std::vector<T>& list, KeyOf keyOf) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (keyOf(list[i]) > keyOf(list[i - 1])) {
      std::vector<T> sorted = list;
      std::stable_sort(sorted.begin(), sorted.end(),
                       [&](const T& a, const T& b) { return keyOf(a) > keyOf(b); });
      list = std::move(sorted);
      return true;
    }
  }
  return false;
}

}  // namespace kit::detail
