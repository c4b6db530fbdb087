#pragma once
// Who drives the player's car in a race run: the front end decides and attaches it.
//
// Contract:
// - A race run (RaceRun, or RaceSession which holds one) calls Attach exactly once per race,
//   with the car driven on this device, on the first frame after the race controller has made
//   that car (single-player: the frame the race scene comes up; online: the frame this
//   client's own networked car has registered). That is always before the countdown ends, so a
//   driver never misses a step of the race. A race in which this device gets no car never
//   calls Attach.
// - The car arrives as the race controller made it: with the kit's player input (UserControl)
//   enabled and no AI driver. A driver changes only the car it is given, on the frame it gets
//   it; the run keeps the driver alive for the whole race.
// - The three drivers the game ships:
//   * Autopilot(): the computer driver takes the wheel and the player input steps aside (what a
//     headless run uses; the default of RaceOptions).
//   * PlayerInput(): nothing changes; the car's UserControl reads the engine's input (the axes
//     "Horizontal" and "Vertical", the hand-brake button "Jump"), which the front end feeds
//     every frame through engine::Input before it steps the run.
//   * ScriptedInput(script): the script is asked once per physics step, as the car reads its
//     input, what to steer, given the seconds of game time since the race started (negative
//     before the start signal); its answer goes through the car's UserControl as an on-screen
//     panel would, so the car sees it exactly as player input. For tests.
// - Nothing here reads a wall clock.

#include <functional>
#include <memory>

namespace kit {
class CarController;
}

namespace scenes {

class PlayerDriver {
 public:
  virtual ~PlayerDriver() = default;
  virtual void Attach(kit::CarController& car) = 0;
};

// One physics step's worth of what a scripted driver asks of the car.
struct DriveInput {
  float steer = 0.0f;     // -1 full left .. +1 full right
  float throttle = 0.0f;  // +1 full throttle .. -1 brake or reverse
  bool handBrake = false;
};

// Asked on every physics step with the seconds since the start signal (negative before it).
using DriveScript = std::function<DriveInput(double raceSeconds)>;

std::shared_ptr<PlayerDriver> Autopilot();
std::shared_ptr<PlayerDriver> PlayerInput();
std::shared_ptr<PlayerDriver> ScriptedInput(DriveScript script);

}  // namespace scenes
