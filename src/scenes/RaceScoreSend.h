#pragma once
// Sends the score of a finished single-player race to the back-end's leaderboard: in the
// drift regime the player's drift points go to the "DriftScore" statistic, the one the main
// menu's leaderboard window shows. The back-end keeps the larger of the stored and the sent
// value, so a lower score never replaces a better one.
//
// Contract: Send works on the current game context, with the race's loading parameters still
// set. Nothing is sent for a snapshot without a finished player car, outside the drift
// regime, for no drift points, or before the player is logged in (no login is started from
// here: headless races never reach the back-end). It answers whether a score went out; the
// answer arrives later on the main thread and a failure is logged.

#include "scenes/RaceReport.h"

namespace scenes {

struct RaceScoreSend {
  static constexpr const char* kDriftStatistic = "DriftScore";
  static bool Send(const RaceSnapshot& snapshot);
};

}  // namespace scenes
