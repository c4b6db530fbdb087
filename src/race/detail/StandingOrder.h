#pragma once
// The order of the race standings: finished cars first, by race time (each car's own, measured
// where it is driven: the same figure on every client), equal times by the lower tie key (the
// owner's actor number online; 0 for every car of a single race), then the order they finished
// here; then the others by progress, largest first. A car whose object is gone keeps its last
// known entry. Every client of an online race thus ranks the finishers the same way.
//
// The list is re-sorted only when some entry is strictly ahead of the one before it, and then
// by a stable sort, so entries that are level keep their previous order (at the start: the
// start order) and a list already in order is never touched.

#include <algorithm>
#include <vector>

namespace race::detail {

struct StandingKey {
  bool finished = false;
  int finishOrder = 0;  // 1 for the first car over the line here; meaningful when finished
  float progress = 0.0f;
  float raceTime = 0.0f;  // meaningful when finished
  int tieKey = 0;
};

// Whether a ranks strictly ahead of b.
inline bool Ahead(const StandingKey& a, const StandingKey& b) {
  if (a.finished != b.finished) return a.finished;
  if (a.finished) {
    if (a.raceTime != b.raceTime) return a.raceTime < b.raceTime;
    if (a.tieKey != b.tieKey) return a.tieKey < b.tieKey;
    return a.finishOrder < b.finishOrder;
  }
  return a.progress > b.progress;
}

// Returns true when the list was re-sorted.
template <class T, class KeyOf>
bool SortStandings(std::vector<T>& list, KeyOf keyOf) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (Ahead(keyOf(list[i]), keyOf(list[i - 1]))) {
      std::vector<T> sorted = list;
      std::stable_sort(sorted.begin(), sorted.end(), [&](const T& a, const T& b) { return Ahead(keyOf(a), keyOf(b)); });
      list = std::move(sorted);
      return true;
    }
  }
  return false;
}

}  // namespace race::detail
