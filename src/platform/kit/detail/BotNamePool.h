#pragma once
// Names for computer drivers that do not repeat until every name has been used once: the pool
// is refilled from the full list whenever it runs empty, and each name is drawn uniformly from
// what is left.

#include "common/Random.h"

#include <string>
#include <vector>

namespace kit::detail {

class BotNamePool {
 public:
  // An empty list gives an empty name.
  std::string Take(const std::vector<std::string>& allNames, common::Random& random);
  std::size_t Left() const { return m_Free.size(); }

 private:
  std::vector<std::string> m_Free;
};

}  // namespace kit::detail
