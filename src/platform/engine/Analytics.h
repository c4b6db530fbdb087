#pragma once
// The engine's usage analytics and performance reporting switches, per game context.
//
// This engine collects nothing and sends nothing anywhere: the switches exist because the game
// turns them off at start-up, and a front end or tool can show what they say. The defaults are
// what an engine with those services would start with (all on); IAPManageer turns them off.

namespace engine {

struct AnalyticsState {
  bool initializeOnStartup = true;
  bool enabled = true;
  bool limitUserTracking = false;
  bool deviceStatsEnabled = true;
  bool performanceReportingEnabled = true;
};

struct Analytics {
  static AnalyticsState& Current();  // the current context's
  static void SetInitializeOnStartup(bool on) { Current().initializeOnStartup = on; }
  static void SetEnabled(bool on) { Current().enabled = on; }
  static void SetLimitUserTracking(bool on) { Current().limitUserTracking = on; }
  static void SetDeviceStatsEnabled(bool on) { Current().deviceStatsEnabled = on; }
};

struct PerformanceReporting {
  static bool enabled() { return Analytics::Current().performanceReportingEnabled; }
  static void SetEnabled(bool on) { Analytics::Current().performanceReportingEnabled = on; }
};

}  // namespace engine
