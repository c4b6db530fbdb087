#include "platform/kit/detail/BotNamePool.h"

namespace kit::detail {

std::string BotNamePool::Take(const std::vector<std::string>& allNames, std::mt19937& random) {
  if (m_Free.empty()) m_Free = allNames;
  if (m_Free.empty()) return {};
  std::uniform_int_distribution<std::size_t> pick(0, m_Free.size() - 1);
  const std::size_t index = pick(random);
  std::string name = std::move(m_Free[index]);
  m_Free.erase(m_Free.begin() + static_cast<std::ptrdiff_t>(index));
  return name;
}

}  // namespace kit::detail
