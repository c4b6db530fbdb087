#pragma once
// What the kit's rating board and end-of-game screens ask of the game's result rows. The rows
// are the game's components (a race row with name, place and the car's picture, a drift row
// with name and score); the kit copies a row template and finds these interfaces on the copy.
//
// Contract:
// - CarPicture is the car's picture as a row shows it: the statistic's sprite (may be none) and
//   the car's paint; a row without a sprite shows a badge of the paint.
// - IRaceRatingRow::UpdateDaa(name, place, picture): the live board's call, place counted from 1.
//   UpdateData(name, place, car): the end-of-game screen's call, with the car's object (may be
//   none once the car is gone). SetResult(time, best lap, money): the race result's further
//   columns as shown texts (empty: nothing to show). SetIsPlayer marks the player's own row.
// - IDriftRatingRow::UpdateData(name, score): the drift board's and drift end screen's call.

#include "platform/engine/Color.h"
#include "settings/NamedRef.h"

#include <string>

namespace engine {
class GameObject;
}

namespace kit {

class CarController;
class CarStatistic;

struct CarPicture {
  GameBalance::Sprite sprite;
  engine::Color paint{0.6f, 0.6f, 0.6f, 1.0f};
};

// The picture of a statistic's car: its sprite and its current paint (grey when unpainted or gone).
CarPicture PictureOf(const CarStatistic& statistic);

class IRaceRatingRow {
 public:
  virtual ~IRaceRatingRow() = default;
  virtual void UpdateDaa(const std::string& playerName, int position, const CarPicture& picture) = 0;
  virtual void UpdateData(const std::string& playerName, int position, engine::GameObject* car) = 0;
  virtual void SetResult(const std::string& time, const std::string& bestLap, const std::string& money) = 0;
  // Whether the row stands for the car driven on this device (a row may mark it).
  virtual void SetIsPlayer(bool isPlayer) { (void)isPlayer; }
};

class IDriftRatingRow {
 public:
  virtual ~IDriftRatingRow() = default;
  virtual void UpdateData(const std::string& playerName, int score) = 0;
};

}  // namespace kit

namespace kit {

// A score as the rows show it: rounded to the nearest integer with halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4); NaN reads 0 and values beyond int's range are clamped to it.
int RoundScore(float score);

}  // namespace kit
