#pragma once
// The online part of a race: makes this client's car through the networking service, collects
// every networked car into the race, tells the room when this client's car finished, and ends
// the race a fixed time after the first player finished.
//
// The race controller adds one to its own object in an online race, gives it its host
// (OnlineRaceHost) and calls Begin() at its online set-up; it forwards kit::RaceHost's
// SendFinishEvent to SendFinishEvent(). While the flow lives it is the race the networked cars
// register with (MultiplayerRace), and while it is enabled it hears the room's events.
//
// Contract:
// - Begin marks the local player loaded ({"il": true, "ir": false}) and starts the car
//   creation: once the race is loaded (IsLoaded: the loading screen's scenes are built and the
//   online wait for the other players is over), the own car is created for all players from
//   the player's car template, at the start position of this client's place among the room's
//   players ordered by actor number. No such position (more players than positions, or none):
//   an error is logged and no car is made.
// - IsLoaded is what the race controller waits for online before its countdown; LoadingText
//   is the loading screen's line meanwhile ("Wait other players...").
// - AddMultiplayerCar (every networked car, own or copy, once): a copy made from a template
//   that is no multiplayer car, or a second car of the same owner, is refused (logged and
//   destroyed); otherwise the car joins the host's cars (the own car as the player car), the
//   flow's MultiplayerCars and the race entity.
// - SendFinishEvent raises the finish event to every player, the sender included, at most once
//   per race.
// - A finish event starts the end-of-game countdown unless it runs already, and force-finishes
//   every registered car its sender owns (when the sender is still in the room). Other codes
//   are ignored.
// - The countdown shows EndGameTextPrefix with the seconds left from SecondsToEndGame down to
//   0, a second of game time each, while some car is unfinished. Then the own car, if there is
//   one and it has not finished, is force-finished (once: its finish sends the finish event and
//   the race-time call; the event coming back leaves it as it is). When no existing car is left
//   unfinished the panel is hidden and the end-of-game action raised, once.
// - LeaveRoom leaves the room of an online race, becoming inactive; nothing in a single race.
// - A lost connection takes the player to the main menu with the cause's message; the other
//   clients lose that player's car through the service and race on.

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "race/online/MultiplayerRace.h"
#include "race/online/OnlineLoadingWait.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace race {

class MultiplayerCarController;
class OnlineRaceHost;
class TextLabel;

class OnlineRaceFlow : public net::NetworkBehaviour, public MultiplayerRace {
 public:
  OnlineRaceFlow();
  ~OnlineRaceFlow() override;

  // The host must outlive the flow or clear itself with SetHost(nullptr) before it goes.
  void SetHost(OnlineRaceHost* host) { m_Host = host; }
  void Begin();

  // The race scene is loaded and every player of the room too, plus the extra wait.
  bool IsLoaded() const;
  // Only the wait for the other players and the extra time (what the loading screen adds to
  // its own scene loading; it reads nothing of the loading screen).
  bool OtherPlayersLoaded() const { return m_LoadingWait.Done(); }
  std::string LoadingText() const { return m_LoadingWait.Text(); }

  // The start position index of the local player among the room's players (ascending actor
  // number), or nullopt when the local player is not in the room.
  static std::optional<std::size_t> StartPlace(const net::Room& room, int localActor);

  void SendFinishEvent();
  static void LeaveRoom();

  // MultiplayerRace.
  void AddMultiplayerCar(MultiplayerCarController& car) override;
  kit::BaseRaceEntity* RaceEntity() const override;
  void AddAiDriver(engine::GameObject& car) override;

  // The networked cars that still exist, in order of registration.
  std::vector<MultiplayerCarController*> MultiplayerCars() const;
  bool CountdownStarted() const { return m_CountdownStarted; }
  bool EndGameRaised() const { return m_EndGameRaised; }
  bool OwnCarCreated() const { return m_OwnCarCreated; }
  // The countdown panel's copy while it is shown, its label's text.
  engine::GameObject* EndGameTimer() const { return m_TimerCopy.Get(); }
  std::string EndGameText() const;

  // net::Callbacks.
  void OnEvent(const net::EventData& event) override;
  void OnDisconnected(net::DisconnectCause cause) override;

  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine InstantiateMultiplayerCar();
  engine::Routine StartFinishRaceTimer();
  void CreateOwnCar();
  bool AcceptCar(MultiplayerCarController& car) const;
  void ForceFinishCarsOf(int actor);
  bool AnyCarUnfinished() const;
  void ForceFinishOwnCar();
  void ShowTimer();
  void SetTimerText(int seconds);
  void HideTimer();

  OnlineRaceHost* m_Host = nullptr;
  OnlineLoadingWait m_LoadingWait;
  std::unique_ptr<MultiplayerRaceRegistration> m_Registration;
  std::vector<engine::Ref<MultiplayerCarController>> m_MultiplayerCars;
  engine::RoutineHandle m_CarRoutine;
  engine::RoutineHandle FinishTimerRoutine;
  engine::Ref<engine::GameObject> m_TimerCopy;
  engine::Ref<TextLabel> m_TimerLabel;
  bool m_Begun = false;
  bool m_CountdownStarted = false;
  bool m_OwnCarCreated = false;
  bool m_FinishSent = false;
  bool m_EndGameRaised = false;
};

// Formats the countdown text: every "{0}" in prefix becomes seconds.
std::string FormatEndGameText(const std::string& prefix, int seconds);

}  // namespace race
