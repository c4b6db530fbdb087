/*
 * Prepares values for the result rows: a car's picture from its statistic, and a float score as an
 * int.
 */
#include "platform/kit/RatingRows.h"

#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"

namespace kit {

CarPicture PictureOf(const CarStatistic& statistic) {
  CarPicture picture;
  picture.sprite = statistic.Carimage();
  // The default paint stays when the car is gone or has no current colour.
  if (const CarController* car = statistic.Car())
    if (car->CurrentColor()) picture.paint = car->CurrentColor()->Color();
  return picture;
}

}  // namespace kit

#include <cmath>
#include <limits>

namespace kit {

int RoundScore(float score) {
  if (std::isnan(score)) return 0;
  const double rounded = std::nearbyint(static_cast<double>(score));
  // A double holds both int limits exactly, so the comparisons are exact and infinities clamp too;
  // casting an out-of-range value would be undefined.
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (rounded <= lo) return std::numeric_limits<int>::min();
  if (rounded >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

}  // namespace kit
