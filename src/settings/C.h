/*
 * Gathers string keys and speed factors as compile-time constants, so users need only this header
 * and no object. Code should use the constant and not retype its text, because the two do not
 * always match: BestRaceTimePrefName holds "RaceTime" and BestLapTimePrefName holds "LapTime".
 */
#pragma once
// Constants of the game: stored-preference keys, animator triggers, tags and network property
// keys. The texts are stored data and wire vocabulary; they never change.

namespace GameBalance {

struct C {
  static constexpr const char* VersionPrefix = "Demo version";
  static constexpr const char* ResetDriftTag = "ResetDriftCollision";
  static constexpr const char* ResetCarTriggerTag = "ResetCarTrigger";

  static constexpr const char* MutePrefName = "Mute";
  static constexpr const char* EnableAIName = "EnableAI";
  static constexpr const char* QualityPrefName = "Quality";
  static constexpr const char* ControlPrefName = "Control";
  static constexpr const char* CameraIndexPrefName = "CameraIndex";
  static constexpr const char* ArrowControlPrefName = "ArrowControl";
  static constexpr const char* SteerControlPrefName = "SteerControl";
  static constexpr const char* AccelerometrControlPrefName = "AccelerometrControl";
  static constexpr const char* TotalScorePrefName = "TotalScore";
  static constexpr const char* BestScorePrefName = "BestScore";
  static constexpr const char* TimeInRacePrefName = "TimeInRace";
  static constexpr const char* BestRaceTimePrefName = "RaceTime";
  static constexpr const char* BestLapTimePrefName = "LapTime";
  static constexpr const char* TotalDistance = "TotalDistance";
  static constexpr const char* Money = "Money";
  static constexpr const char* Bought = "Bought";
  static constexpr const char* Comleted = "Comleted";

  static constexpr const char* ShowTrigger = "Show";
  static constexpr const char* HideTrigger = "Hide";

  // The short keys from here on differ from one another; a new one must as well, or two values
  // kept in one property table would overwrite each other.
  static constexpr const char* CarColorIndex = "cci";
  // Factor from metres per second to miles per hour: 10 m/s gives about 22.4.
  static constexpr float MPHMult = 2.236936f;
  // Factor from metres per second to kilometres per hour: 10 m/s gives 36.
  // B::SpeedInHourMultiplier() returns the same number, so the two must stay equal.
  static constexpr float KPHMult = 3.6f;
  static constexpr const char* NickName = "nn";
  static constexpr const char* CarName = "cn";
  static constexpr const char* IsReady = "ir";
  static constexpr const char* IsLoaded = "il";
  static constexpr const char* RoomCreator = "rc";
  static constexpr const char* TrackName = "tn";
  static constexpr const char* ServerToken = "st";
  static constexpr const char* PlayerPing = "pt";
  static constexpr const char* RandomRoom = "rr";
};

}  // namespace GameBalance
