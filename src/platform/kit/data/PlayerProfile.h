#pragma once
// The player's stored profile: money, nickname, server region, bought and completed markers,
// colour choices, best times and the running totals of the end-of-race screens. Every value
// lives in the current context's stored preferences under the game's keys; the money-changed
// event lives in the context too.
//
// Contract:
// - SetMoney with a value other than the stored one raises OnMoneyChanged with the new value
//   first, then stores it; the same value does nothing.
// - NickName: when none is stored, "Player {0}" with a random number in 0..99998 is stored and
//   returned; later reads return the same name.
// - Bought and completed markers store 0: presence is the flag.
// - Buy lowers the money and sets the bought marker in one stored transaction.
// - A stored best time of 0 is "no record"; a new time is kept when there is no record or it is
//   shorter.

#include "platform/engine/Event.h"
#include "settings/CarColorPreset.h"

#include <optional>
#include <string>
#include <string_view>

namespace GameBalance {
class CarPreset;
}

namespace kit {

class PlayerProfile {
 public:
  static int Money();
  static void SetMoney(int money);
  static engine::Event<int>& OnMoneyChanged();
  // Adds (or with a negative delta takes) money, saturating at 0 and at the int range's top.
  static void AddMoney(long long delta);
  // a + b held in 0 .. INT_MAX.
  static int SaturatedMoney(long long a, long long b);

  static std::string NickName();
  static void SetNickName(std::string_view nickName);

  // The chosen server region; "" means the best region.
  static std::string ServerToken();
  static void SetServerToken(std::string_view token);

  // "<asset>_Bought" and "<track>_Comleted".
  static std::string BoughtKey(std::string_view assetName);
  static std::string CompletedKey(std::string_view trackName);
  static bool IsBought(std::string_view assetName);
  static void SetBought(std::string_view assetName);
  static bool IsCompleted(std::string_view trackName);
  static void SetCompleted(std::string_view trackName);

  // Lowers the money by price and marks the asset bought, both or neither. Answers false (and
  // changes nothing) when the money is short or the store fails.
  static bool Buy(std::string_view assetName, int price);

  // "cci_<car>": the index of the chosen colour; 0 when none is stored.
  static int GetCarColorIndex(const GameBalance::CarPreset& car);
  // Stores the index of the first entry equal to the colour; a colour the car does not offer
  // stores nothing (and is logged as a warning).
  static void SetCarColor(const GameBalance::CarPreset& car, const GameBalance::CarColorPreset& color);
  // The chosen paint: entry 0 when the stored index is out of the list, none for a car without
  // colours. The stored index itself is left as it is.
  static std::optional<GameBalance::CarColorPreset> GetCarColor(const GameBalance::CarPreset& car);

  // "RaceTime_<track>" and "LapTime_<track>"; 0 is "no record".
  static float BestRaceTime(std::string_view trackName);
  static float BestLapTime(std::string_view trackName);
  // Keeps the time when it beats the record (or there is none); answers whether it did.
  static bool SubmitRaceTime(std::string_view trackName, float seconds);
  static bool SubmitLapTime(std::string_view trackName, float seconds);

  static int TotalScore();
  static void SetTotalScore(int score);
  static int BestScore();
  static void SetBestScore(int score);
  static std::string BestScoreCar();  // "--" when none
  static void SetBestScoreCar(std::string_view caption);
  static float TimeInRace();
  static void SetTimeInRace(float seconds);
  static float TotalDistance();
  static void SetTotalDistance(float metres);

  static constexpr const char* BestScoreCarKey = "BestScore_car";
  static constexpr int kNickNameNumberLimit = 99999;  // drawn from 0 up to but not including this
};

}  // namespace kit
