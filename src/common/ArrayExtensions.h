#pragma once
// RandomChoice picks a uniformly random element of a list, drawing from the current game
// context's Random. For a list that is none (nullptr) or empty it logs "List is null or empty"
// and answers T's default (none for references, a colour of all zeroes); callers skip it then.

#include "common/Random.h"
#include "platform/engine/Log.h"

#include <vector>

namespace ArrayExtensions {

template <class T>
T RandomChoice(const std::vector<T>* list) {
  if (!list || list->empty()) {
    engine::Log::Error("List is null or empty");
    return T{};
  }
  const int count = static_cast<int>(list->size());
  return (*list)[static_cast<std::size_t>(common::Random::Current().Range(0, count))];
}

template <class T>
T RandomChoice(const std::vector<T>& list) {
  return RandomChoice(&list);
}

}  // namespace ArrayExtensions
