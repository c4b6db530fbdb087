/*
 * Keeps the player's progress as single entries in the context's preferences, so getters read the
 * store on each call and only the money event is held outside it. AddMoney and Buy both go through
 * SetMoney, which announces the change; Buy wraps that and the bought marker in one Batch. Entries
 * for a car, track or other asset get their names from Key, and both kinds of best time share
 * SubmitBest.
 */
#include "platform/kit/data/PlayerProfile.h"

#include "common/Random.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "settings/C.h"
#include "settings/CarPreset.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace kit {

using GameBalance::C;

namespace {

// The per-context part of the profile that is not stored.
struct ProfileEvents {
  engine::Event<int> moneyChanged;
};

engine::Prefs& Prefs() { return engine::Prefs::Current(); }

// The order of the parts differs by use: markers put the asset or track first, colour choices and
// best times put the prefix first. Swapping them would lose touch with values already stored.
std::string Key(std::string_view first, std::string_view second) { return fmt::format("{0}_{1}", first, second); }

bool SubmitBest(const std::string& key, float seconds) {
  // Written as a negation so that a NaN, for which seconds > 0 is false, is turned away too.
  if (!(seconds > 0)) return false;  // 0 (or less) is never a time
  const float best = Prefs().GetFloat(key, 0);
  // With 62.5 stored, 61.9 replaces it while another 62.5 is refused; a stored 0 skips this test,
  // so the first time is taken.
  if (best > 0 && best <= seconds) return false;
  Prefs().SetFloat(key, seconds);
  return true;
}

}  // namespace

int PlayerProfile::Money() { return Prefs().GetInt(C::Money, 0); }

// A listener that calls Money() still gets the old amount and has to use the event's argument. No
// range is enforced here; AddMoney clamps before it calls.
void PlayerProfile::SetMoney(int money) {
  if (money == Money()) return;
  OnMoneyChanged().Raise(money);  // listeners hear of it before it is stored
  Prefs().SetInt(C::Money, money);
}

int PlayerProfile::SaturatedMoney(long long a, long long b) {
  constexpr long long kTop = std::numeric_limits<int>::max();
  // Both come from ints or from a command line's 64-bit number: clamp before adding.
  const long long x = std::clamp(a, -kTop, kTop);
  // Two clamped terms sum to at most about 4.3 billion either way, well within 64 bits. So
  // 2147483000 + 1000 gives 2147483647, and 100 - 250 gives 0.
  const long long y = std::clamp(b, -kTop, kTop);
  return static_cast<int>(std::clamp(x + y, 0LL, kTop));
}

void PlayerProfile::AddMoney(long long delta) { SetMoney(SaturatedMoney(Money(), delta)); }

engine::Event<int>& PlayerProfile::OnMoneyChanged() { return engine::Context().Get<ProfileEvents>().moneyChanged; }

std::string PlayerProfile::NickName() {
  if (Prefs().HasKey(C::NickName)) return Prefs().GetString(C::NickName);
  const std::string name = fmt::format("Player {0}", common::Random::Current().Range(0, kNickNameNumberLimit));
  Prefs().SetString(C::NickName, name);
  return name;
}

void PlayerProfile::SetNickName(std::string_view nickName) { Prefs().SetString(C::NickName, nickName); }

std::string PlayerProfile::ServerToken() { return Prefs().GetString(C::ServerToken, ""); }

void PlayerProfile::SetServerToken(std::string_view token) { Prefs().SetString(C::ServerToken, token); }

std::string PlayerProfile::BoughtKey(std::string_view assetName) { return Key(assetName, C::Bought); }
std::string PlayerProfile::CompletedKey(std::string_view trackName) { return Key(trackName, C::Comleted); }

bool PlayerProfile::IsBought(std::string_view assetName) { return Prefs().HasKey(BoughtKey(assetName)); }
void PlayerProfile::SetBought(std::string_view assetName) { Prefs().SetInt(BoughtKey(assetName), 0); }
bool PlayerProfile::IsCompleted(std::string_view trackName) { return Prefs().HasKey(CompletedKey(trackName)); }
void PlayerProfile::SetCompleted(std::string_view trackName) { Prefs().SetInt(CompletedKey(trackName), 0); }

// Does not look for an existing marker: a second purchase would charge again, which
// LockedContent::TryUnlock prevents by asking CanUnlock first.
bool PlayerProfile::Buy(std::string_view assetName, int price) {
  bool announced = false;
  const bool bought = Prefs().Batch([&] {
    const int money = Money();
    if (money < price) return false;
    // A price of 0 leaves the money equal, so SetMoney raises nothing and there is nothing to take
    // back.
    announced = price != 0;
    SetMoney(money - price);
    SetBought(assetName);
    return true;
  });
  // The lowered money was announced inside the transaction; when it did not land, listeners
  // hear the money that is really stored.
  if (!bought && announced) OnMoneyChanged().Raise(Money());
  return bought;
}

int PlayerProfile::GetCarColorIndex(const GameBalance::CarPreset& car) {
  return Prefs().GetInt(Key(C::CarColorIndex, car.name()), 0);
}

void PlayerProfile::SetCarColor(const GameBalance::CarPreset& car, const GameBalance::CarColorPreset& color) {
  // Only the position in the car's list is stored, so reordering that list changes the paint an
  // old choice selects.
  const int index = car.IndexOfColor(color);
  if (index < 0) {
    engine::Log::Warning("Car {0} offers no such colour; the colour choice is not stored", car.name());
    return;
  }
  Prefs().SetInt(Key(C::CarColorIndex, car.name()), index);
}

std::optional<GameBalance::CarColorPreset> PlayerProfile::GetCarColor(const GameBalance::CarPreset& car) {
  return car.ColorAt(GetCarColorIndex(car));
}

float PlayerProfile::BestRaceTime(std::string_view trackName) {
  return Prefs().GetFloat(Key(C::BestRaceTimePrefName, trackName), 0);
}
float PlayerProfile::BestLapTime(std::string_view trackName) {
  return Prefs().GetFloat(Key(C::BestLapTimePrefName, trackName), 0);
}
bool PlayerProfile::SubmitRaceTime(std::string_view trackName, float seconds) {
  return SubmitBest(Key(C::BestRaceTimePrefName, trackName), seconds);
}
bool PlayerProfile::SubmitLapTime(std::string_view trackName, float seconds) {
  return SubmitBest(Key(C::BestLapTimePrefName, trackName), seconds);
}

int PlayerProfile::TotalScore() { return Prefs().GetInt(C::TotalScorePrefName, 0); }
void PlayerProfile::SetTotalScore(int score) { Prefs().SetInt(C::TotalScorePrefName, score); }
int PlayerProfile::BestScore() { return Prefs().GetInt(C::BestScorePrefName, 0); }
// Stores whatever it is given, even a lower score; unlike SubmitBest, the comparison is left to
// the caller.
void PlayerProfile::SetBestScore(int score) { Prefs().SetInt(C::BestScorePrefName, score); }
std::string PlayerProfile::BestScoreCar() { return Prefs().GetString(BestScoreCarKey, "--"); }
void PlayerProfile::SetBestScoreCar(std::string_view caption) { Prefs().SetString(BestScoreCarKey, caption); }
float PlayerProfile::TimeInRace() { return Prefs().GetFloat(C::TimeInRacePrefName, 0); }
void PlayerProfile::SetTimeInRace(float seconds) { Prefs().SetFloat(C::TimeInRacePrefName, seconds); }
float PlayerProfile::TotalDistance() { return Prefs().GetFloat(C::TotalDistance, 0); }
void PlayerProfile::SetTotalDistance(float metres) { Prefs().SetFloat(C::TotalDistance, metres); }

}  // namespace kit
