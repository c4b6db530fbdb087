#pragma once
// InRoomUI: the room screen. One row per player (PlayerItemInRoomUI), the car choice through
// the car window, the track chosen by the master client (normal room) or voted by everyone
// (random room), the ready toggle, kicking by the master client of a normal room, and the
// start: when at least MinimumPlayersForStart players are in and all are ready, the master
// client raises the start event and every client loads the race.
//
// Contract:
// - The lobby window holds two of these (normal and random rooms); the one whose object the
//   lobby switched on (UpdateHolders) is the one in charge.
// - In-room notifications are handled while enabled; every enable rebuilds the rows. The start
//   event is handled from creation to destruction whenever this screen is the one in charge,
//   also while the car or track window hides it, so a ready player in the car window starts
//   with the others.
// - The start event counts only when its sender is the room's master client. A start that
//   finds no "tn" in the room, or a "tn" that names no track (logged), resets the local
//   readiness and loads nothing; WaitStartGame is then cleared so the master can start again.
// - The master client closes and hides the room just before raising the start event.
// - The car and track windows: SelectCarMenuUI and SelectTrackUI are opened through the window
//   system; the scene that holds them sets SetOnSelectCarAction / SetOnSelectTrackAction to put
//   the screen's handler into the window's on-select action (OnSelectCarAction,
//   OnSelectTrackAction) after it opened.
// - Empty lists (available cars, multiplayer tracks) log an error and change nothing; no start
//   follows in a random room without multiplayer tracks.

#include "lobby/PlayerItemInRoomUI.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ColorBlock.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/Callbacks.h"
#include "platform/net/Client.h"
#include "platform/net/Room.h"
#include "ui/Window.h"

#include <functional>
#include <map>
#include <memory>

namespace GameBalance {
class CarPreset;
class TrackPreset;
}  // namespace GameBalance

namespace lobby {

class InRoomUI : public engine::Component, public net::Callbacks {
 public:
  InRoomUI();
  InRoomUI(const InRoomUI& other);
  ~InRoomUI() override;

  engine::Ref<PlayerItemInRoomUI> PlayerItemUIRef;
  engine::Ref<engine::Button> SelectCarButton;
  engine::Ref<engine::Button> SelectTrackButton;
  engine::Ref<engine::Image> SelectedTrackIcon;
  engine::Ref<engine::Image> RegimeIcon;
  engine::Ref<engine::Text> SelectedTrackText;
  engine::Ref<ui::Window> SelectTrackUI;
  engine::Ref<ui::Window> SelectCarMenuUI;
  int MinimumPlayersForStart = 2;
  engine::Ref<engine::Button> ReadyButton;
  engine::ColorBlock ReadyColors;
  engine::ColorBlock NotReadyColors;
  // Rows by the player's actor number.
  std::map<int, engine::Ref<PlayerItemInRoomUI>> Players;
  bool WaitStartGame = false;

  std::function<void(std::function<void(GameBalance::CarPreset*)>)> SetOnSelectCarAction;
  std::function<void(std::function<void(GameBalance::TrackPreset*)>)> SetOnSelectTrackAction;

  const net::Room* CurrentRoom() const;
  bool IsMaster() const;
  bool IsRandomRoom() const;
  const net::Player* LocalPlayer() const;

  void OnSelectCar(GameBalance::CarPreset* selectedCar);
  void OnSelectTrack(GameBalance::TrackPreset* selectedTrack);
  void OnReadyClick();
  void TryUpdateOrCreatePlayerItem(const net::Player& targetPlayer);
  void RemoveAllPlayers();
  void UpdateCustomProperties();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // net::Callbacks (while enabled).
  void OnRoomPropertiesUpdate(const net::PropertyTable& changed) override;
  void OnPlayerPropertiesUpdate(const net::Player& player, const net::PropertyTable& changed) override;
  void OnPlayerEnteredRoom(const net::Player& player) override;
  void OnPlayerLeftRoom(const net::Player& player) override;
  void OnMasterClientSwitched(const net::Player& newMaster) override;
  // Events reach the screen through its start listener (from creation to destruction, see the
  // contract), not through these in-room notifications.
  void HandleEvent(const net::EventData& event);

 private:
  class StartListener;
  void OpenCarWindow();
  void OpenTrackWindow();
  void ShowTrackButton();
  void StartGameIfReady();
  void DestroyRows();

  std::unique_ptr<StartListener> m_StartListener;
  std::weak_ptr<net::Client> m_RegisteredWith;
};

}  // namespace lobby
