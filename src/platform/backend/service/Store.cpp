/*
 * Computes the first position of a page centred on one entry; position 98 of 100 with max 10 gives
 * 94, pulled back to 90.
 */
#include "platform/backend/service/Store.h"

#include <algorithm>

namespace backend {

std::int64_t AroundStart(std::int64_t position, std::int64_t boardSize, int max) {
  std::int64_t start = position - (max - 1) / 2;
  start = std::min(start, boardSize - max);
  // Comes last because a board shorter than `max` makes the line above negative.
  return std::max<std::int64_t>(start, 0);
}

}  // namespace backend
