/*
 * Turns off analytics startup, collection, device statistics and performance reporting, and limits
 * user tracking, all in Awake.
 */
#include "services/IAPManageer.h"

#include "platform/engine/Analytics.h"

void IAPManageer::Awake() {
  engine::Analytics::SetInitializeOnStartup(false);
  engine::Analytics::SetEnabled(false);
  engine::Analytics::SetLimitUserTracking(true);
  engine::Analytics::SetDeviceStatsEnabled(false);
  engine::PerformanceReporting::SetEnabled(false);
}
