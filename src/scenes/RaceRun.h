#pragma once
// Running a chosen race, for any front end: loads the track and regime scenes through the
// loading screen, hands the player's car to the front end's driver, steps frames and says when
// the race is over. A headless command steps it as fast as it can, a window once per drawn
// frame; both see the same race.
//
// Contract:
// - Every call works on the current game context (an engine::ContextScope must be open); the
//   race must have been chosen (RaceChoice) and the race scenes registered.
// - Begin loads the chosen track's scene with its regime's scene. Step(seconds) runs one frame
//   of that much game time (0.02 s, one fixed step, by default) and answers false once the race
//   is over: every car has finished (in the race regime with its time settled: a networked
//   copy's time is its owner's, once it has arrived), or it ran past TimeLimit() (CalledOff():
//   some car had not finished), or (Error() set) the race
//   scene never came up or, online, the connection to the room was lost.
// - The driver (PlayerDriver.h) is attached to the player's car on the frame the car exists.
// - The race is followed from the frame the race controller is up (online: once the race is on
//   and every player of the room has a car here). TimeLimit() is then an average of 5 m/s
//   over every lap, plus a minute, of game time after the start.
// - A race scene loaded anew (the in-race menu's restart, or the results' "Race again") is a
//   new race: Rewatch(), called before each step, sees the new race controller and starts
//   over (the driver is attached to the new car, the race is followed and judged afresh, Over()
//   turns false again).
// - RaceSeconds() is game time since the start signal (0 before it); Started() says whether
//   it was given. Nothing here reads a wall clock; online races read it through the networking
//   service.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "scenes/MenuAutopilot.h"
#include "scenes/PlayerDriver.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace scenes {

class RaceRun {
 public:
  static constexpr float kFrameSeconds = 0.02f;

  RaceRun(std::shared_ptr<PlayerDriver> driver, bool online);

  void Begin();
  // With on, each race is followed as online or not as the loading flag marked it when its race
  // controller came up (kit::WorldLoading::IsMultiplayer: the lobby's start sets it, the
  // single-player menus clear it), so one session runs both kinds.
  void FollowLoadingFlag(bool on) { m_FollowLoadingFlag = on; }
  // The race whose scenes the lobby's start already asked the loading screen for: followed from
  // now on, nothing loaded again.
  void BeginLoaded() { m_Began = true; }
  // Begins at the main menu instead (its scene registered here): the menu autopilot presses
  // its way through the windows to the chosen race (Error() when it cannot: a locked choice it
  // may not buy, say); with no autopilot (`choice` none) the player does, and the race is
  // followed once its scene is up.
  void BeginAtMenu(std::optional<MenuChoice> choice);
  // True while the menus are up (before the race scene was asked for).
  bool InMenu() const { return m_InMenu; }
  // The menu autopilot while the menus are up (nullptr when none presses them).
  MenuAutopilot* MenuPilot() { return m_MenuPilot ? &*m_MenuPilot : nullptr; }
  bool Step(float seconds = kFrameSeconds);
  // Starts over when the race scene was loaded anew (see the contract); true when it did.
  void ResetFrames();
  bool Rewatch();
  bool Began() const { return m_Began; }
  bool Over() const { return m_Over; }
  const std::string& Error() const { return m_Error; }
  // Game seconds after which a race still running is called off (0 until the race is followed).
  double TimeLimit() const { return m_TimeLimit; }
  // Whether the race was stopped at TimeLimit() with a car still unfinished.
  bool CalledOff() const { return m_CalledOff; }
  bool Started() const { return m_StartTime >= 0.0; }
  double RaceSeconds() const;

 private:
  void AttachDriver();
  bool ReadyToFollow() const;
  void Follow();
  void Observe();
  void CheckConnection();
  bool StepMenu(float seconds);

  std::shared_ptr<PlayerDriver> m_Driver;
  bool m_Online;
  bool m_OnlineFixed;
  bool m_FollowLoadingFlag = false;
  std::string m_Error;
  double m_TimeLimit = 0.0;
  double m_StartTime = -1.0;
  bool m_Began = false;
  bool m_Following = false;
  bool m_DriverAttached = false;
  bool m_Over = false;
  bool m_CalledOff = false;
  int m_Frames = 0;
  std::chrono::steady_clock::time_point m_FramesSince = std::chrono::steady_clock::now();  // wall clock of m_Frames' 0
  engine::Ref<engine::Component> m_Controller;  // the race controller being followed
  bool m_SeenController = false;
  bool m_InMenu = false;
  std::string m_MenuScene;
  std::optional<MenuAutopilot> m_MenuPilot;
};

}  // namespace scenes
