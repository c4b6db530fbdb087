/*
 * Appends a car to the regime's list, then cleans that list in place.
 */
#include "settings/RegimeSettings.h"

#include "settings/CarPreset.h"

namespace GameBalance {

void RegimeSettings::AddAvailableCar(const AssetRef<CarPreset>& car) {
  m_AvailableCars.push_back(car);
  CleanList(m_AvailableCars);
}

}  // namespace GameBalance
