/*
 * Moves a random entry out of the pool and erases its slot; a name listed twice can be drawn twice
 * per refill.
 */
#include "platform/kit/detail/BotNamePool.h"

namespace kit::detail {

std::string BotNamePool::Take(const std::vector<std::string>& allNames, common::Random& random) {
  if (m_Free.empty()) m_Free = allNames;
  if (m_Free.empty()) return {};
  const auto index = static_cast<std::size_t>(random.Range(0, static_cast<int>(m_Free.size())));
  std::string name = std::move(m_Free[index]);
  m_Free.erase(m_Free.begin() + static_cast<std::ptrdiff_t>(index));
  return name;
}

}  // namespace kit::detail
