/*
 * Runs the waiting room before a race: it mirrors the room's players and track on screen and
 * starts the race once everybody is ready. Clicks do not redraw the rows or the track directly;
 * they write player or room properties, and the callbacks for those changes refresh the screen.
 * Refreshing a complete row ends in the start check, which only the master client passes. The
 * start event it raises reaches HandleEvent, which loads the track. The screen's own callbacks are
 * registered from OnEnable to OnDisable, the start listener's from Awake to OnDestroy.
 */
#include "lobby/InRoomUI.h"

#include "lobby/CustomPropertyExtentions.h"
#include "lobby/RoomProtocol.h"
#include "lobby/TrackVote.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/NetworkService.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/GameSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"
#include "ui/WindowsController.h"

#include <fmt/format.h>

#include <algorithm>

namespace lobby {
namespace {

net::Client& Service() { return net::NetworkService::Current(); }

// The first track of GameSettings.Tracks with that asset name, or nullptr.
std::shared_ptr<GameBalance::TrackPreset> GameTrack(const std::string& assetName) {
  // The name can come from another player, so it must be in the game's own list before the
  // database is asked. A track that only the database knows gives nullptr; callers must expect
  // that.
  GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  if (!game) return nullptr;
  for (const auto& track : game->Tracks())
    if (track && track->name() == assetName)
      return GameBalance::AssetDatabase::Current().Find<GameBalance::TrackPreset>(assetName);
  return nullptr;
}

// Line breaks of peer text become blanks, so one log entry stays one line.
std::string OneLine(std::string text) {
  // Each character is replaced by itself, so the length stays the same: "a\r\nb" becomes "a", two
  // blanks, "b".
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

}  // namespace

// Hands the start event to the screen from creation to destruction, whenever the screen is the
// one the lobby switched on (its own object active), even while the car or track window hides
// the lobby window.
class InRoomUI::StartListener final : public net::Callbacks {
 public:
  explicit StartListener(InRoomUI& owner) : m_Owner(&owner) {}
  void OnEvent(const net::EventData& event) override {
    // activeSelf leaves the parents out of account: it stays true when only a window above this
    // object is switched off.
    if (m_Owner->gameObject().activeSelf()) m_Owner->HandleEvent(event);
  }

 private:
  // Not owned. The screen owns this listener and takes it off the client in OnDestroy, so the
  // pointer holds for as long as events can arrive.
  InRoomUI* m_Owner;
};

// Defined here, like the destructor, because m_StartListener points to a class that is complete
// only in this file.
InRoomUI::InRoomUI() = default;

// Copies the settings only. Fields left out, such as Players and m_StartListener, start at their
// defaults, so a copy shares neither rows nor listener with its source and Awake gives it a
// listener of its own. A new setting has to be added to this list, or copies lose it.
InRoomUI::InRoomUI(const InRoomUI& other)
    : engine::Component(other),
      net::Callbacks(),
      PlayerItemUIRef(other.PlayerItemUIRef),
      SelectCarButton(other.SelectCarButton),
      SelectTrackButton(other.SelectTrackButton),
      SelectedTrackIcon(other.SelectedTrackIcon),
      RegimeIcon(other.RegimeIcon),
      SelectedTrackText(other.SelectedTrackText),
      SelectTrackUI(other.SelectTrackUI),
      SelectCarMenuUI(other.SelectCarMenuUI),
      MinimumPlayersForStart(other.MinimumPlayersForStart),
      ReadyButton(other.ReadyButton),
      ReadyColors(other.ReadyColors),
      NotReadyColors(other.NotReadyColors) {}

InRoomUI::~InRoomUI() = default;

const net::Room* InRoomUI::CurrentRoom() const { return Service().CurrentRoom(); }
bool InRoomUI::IsMaster() const { return Service().IsMasterClient(); }
// False outside a room as well, so callers that treat "not random" as an ordinary room must check
// for the room or the master themselves.
bool InRoomUI::IsRandomRoom() const {
  const net::Room* room = CurrentRoom();
  return room && RoomProtocol::IsRandomRoom(room->customProperties);
}
const net::Player* InRoomUI::LocalPlayer() const { return Service().LocalPlayer(); }

void InRoomUI::Awake() {
  m_StartListener = std::make_unique<StartListener>(*this);
  std::shared_ptr<net::Client> handle = engine::Context().Get<net::NetworkService>().Handle().lock();
  if (handle) handle->AddCallbackTarget(m_StartListener.get());
  m_RegisteredWith = handle;

  OpenCarWindow();
  // This row is the template that TryUpdateOrCreatePlayerItem copies. It stays hidden itself; the
  // copies are switched on one by one when their player's data is complete.
  if (PlayerItemUIRef) PlayerItemUIRef->gameObject().SetActive(false);
  if (SelectTrackButton) SelectTrackButton->onClick.SetListener([this] { OpenTrackWindow(); });
  if (SelectCarButton) SelectCarButton->onClick.SetListener([this] { OpenCarWindow(); });
  if (ReadyButton) ReadyButton->onClick.SetListener([this] { OnReadyClick(); });
}

void InRoomUI::OnDestroy() {
  // Taken off the client it was added to in Awake, which need not be the current one any more. The
  // client was given a plain pointer, so this must happen before the listener is freed with the
  // screen.
  if (auto client = m_RegisteredWith.lock(); client && m_StartListener) client->RemoveCallbackTarget(m_StartListener.get());
  if (auto client = engine::Context().Get<net::NetworkService>().Handle().lock()) client->RemoveCallbackTarget(this);
}

// Without the window or the controller nothing happens, and the selection callback is not set
// either.
void InRoomUI::OpenCarWindow() {
  ui::WindowsController* windows = ui::WindowsController::Instance();
  if (!SelectCarMenuUI || !windows) return;
  windows->OpenWindow(SelectCarMenuUI.Get());
  if (SetOnSelectCarAction) SetOnSelectCarAction([this](GameBalance::CarPreset* car) { OnSelectCar(car); });
}

void InRoomUI::OpenTrackWindow() {
  ui::WindowsController* windows = ui::WindowsController::Instance();
  if (!SelectTrackUI || !windows) return;
  windows->OpenWindow(SelectTrackUI.Get());
  if (SetOnSelectTrackAction) SetOnSelectTrackAction([this](GameBalance::TrackPreset* track) { OnSelectTrack(track); });
}

void InRoomUI::ShowTrackButton() {
  // In a random room each player votes for a track, so everyone gets the button; in other rooms
  // only the master's choice counts.
  if (SelectTrackButton) SelectTrackButton->gameObject().SetActive(IsMaster() || IsRandomRoom());
}

void InRoomUI::OnEnable() {
  Service().AddCallbackTarget(this);
  const net::Room* room = CurrentRoom();
  if (!room) return;
  ShowTrackButton();
  // The full property table is passed as if all of it had just changed, which shows the track
  // already chosen.
  OnRoomPropertiesUpdate(room->customProperties);
  // While the screen was off it got no callbacks, so players may have come or gone; the rows are
  // rebuilt from the room instead of being patched.
  DestroyRows();
  // Copies: a row refresh may set properties, and the room's map is the client's.
  const std::map<int, net::Player> players = room->players;
  for (const auto& [actor, player] : players) TryUpdateOrCreatePlayerItem(player);

  const net::Player* local = LocalPlayer();
  // Gives the player the first available car when none is chosen yet or the room has not been told
  // of one. Name and ready flag are sent together because a row stays hidden until both exist.
  if (local && (!kit::WorldLoading::PlayerCar() || !RoomProtocol::GetCarName(*local))) {
    auto& cars = kit::WorldLoading::AvailableCars();
    if (cars.empty() || !cars.front()) {
      engine::Log::Error("No cars are available for the room: choose a regime with cars");
    } else {
      GameBalance::CarPreset& first = *cars.front();
      kit::WorldLoading::SetPlayerCar(cars.front());
      CustomPropertyExtentions::SetCustomProperties(
          Service(), *local,
          {RoomProtocol::CarNameValue(first.CarCaption()),
           RoomProtocol::CarColorIndexValue(kit::PlayerProfile::GetCarColorIndex(first)),
           RoomProtocol::IsReadyValue(false)});
    }
  }
  // Fetched again, since the property calls above go through the client that owns the room.
  room = CurrentRoom();
  // Only the master fills in a missing track, so the clients do not write competing defaults. The
  // others see it through OnRoomPropertiesUpdate.
  if (room && IsMaster() && !room->customProperties.Contains(RoomProtocol::TrackName)) {
    GameBalance::GameSettings* game = GameBalance::B::GameSettings();
    if (!game || game->Tracks().empty() || !game->Tracks().front())
      engine::Log::Error("The game has no tracks: the room gets none");
    else
      Service().SetRoomProperties({{RoomProtocol::TrackName, game->Tracks().front()->name()}});
  }
  if (ReadyButton) ReadyButton->Select();
}

void InRoomUI::OnDisable() { Service().RemoveCallbackTarget(this); }

void InRoomUI::OnRoomPropertiesUpdate(const net::PropertyTable& changed) {
  // An update without a track name, such as one that only changes RoomCreator, leaves the picture
  // and text as they are.
  const std::optional<std::string> name = RoomProtocol::String(changed, RoomProtocol::TrackName);
  if (!name) return;
  const std::shared_ptr<GameBalance::TrackPreset> track = GameTrack(*name);
  if (!track) {
    // A name no track has: nothing to show.
    engine::Log::Warning("The room's track \"{0}\" is not a track of the game", OneLine(*name));
    if (SelectedTrackIcon) SelectedTrackIcon->sprite.clear();
    if (RegimeIcon) RegimeIcon->sprite.clear();
    if (SelectedTrackText) SelectedTrackText->text.clear();
    return;
  }
  GameBalance::RegimeSettings* regime = track->RegimeSettings();
  if (SelectedTrackIcon) SelectedTrackIcon->sprite = track->TrackIcon().name;
  if (RegimeIcon) RegimeIcon->sprite = regime ? regime->RegimeImage().name : std::string();
  if (SelectedTrackText)
    SelectedTrackText->text = fmt::format("{0}: {1}", track->TrackName(), regime ? regime->RegimeCaption() : std::string());
}

void InRoomUI::TryUpdateOrCreatePlayerItem(const net::Player& targetPlayer) {
  // Creates an empty slot for an unknown actor number. A slot whose row is gone also tests false,
  // so both cases get a fresh copy below.
  engine::Ref<PlayerItemInRoomUI>& slot = Players[targetPlayer.actorNumber];
  if (!slot) {
    if (!PlayerItemUIRef) return;
    engine::GameObject& copy = world().Instantiate(PlayerItemUIRef->gameObject(), PlayerItemUIRef->transform().parent());
    slot = engine::Ref<PlayerItemInRoomUI>(copy.GetComponent<PlayerItemInRoomUI>());
  }
  PlayerItemInRoomUI* row = slot.Get();
  // A player who has just joined may not have sent both values yet. The row waits hidden, and the
  // next property update tries again.
  if (!RoomProtocol::GetCarName(targetPlayer) || !RoomProtocol::GetIsReady(targetPlayer)) {
    row->gameObject().SetActive(false);
    return;
  }
  const bool ready = *RoomProtocol::GetIsReady(targetPlayer);
  // Stays empty unless this client is the master of an ordinary room, so only such a master gets a
  // kick action.
  std::function<void()> kick;
  if (IsMaster() && !IsRandomRoom()) {
    // The number is captured instead of the player, because targetPlayer is a reference that need
    // not outlive this call, while the row keeps the action.
    const int actor = targetPlayer.actorNumber;
    kick = [actor] { Service().CloseConnection(actor); };
  }
  row->gameObject().SetActive(true);
  row->UpdateProperties(targetPlayer, kick);
  if (targetPlayer.isLocal && ReadyButton) ReadyButton->colors = ready ? ReadyColors : NotReadyColors;
  // Checked after each complete row, so the update that makes the last player ready is also the
  // one that starts the race.
  StartGameIfReady();
}

void InRoomUI::StartGameIfReady() {
  // WaitStartGame keeps later row refreshes from raising the event a second time.
  if (!IsMaster() || WaitStartGame) return;
  const net::Room* room = CurrentRoom();
  if (!room || room->PlayerCount() < MinimumPlayersForStart) return;
  for (const auto& [actor, player] : room->players)
    if (!RoomProtocol::GetIsReady(player).value_or(false)) return;
  // The master alone counts the votes and publishes the result as the room's track, so clients
  // read one answer instead of each working it out.
  if (IsRandomRoom()) {
    GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
    std::vector<std::string> tracks;
    if (settings)
      for (const auto& track : settings->AvailableTracksForMultiplayer())
        if (track) tracks.push_back(track->name());
    // Leaves before the room is closed, so it stays open and a later refresh can try again.
    if (tracks.empty()) {
      engine::Log::Error("No multiplayer tracks to vote on: the race cannot start");
      return;
    }
    std::vector<std::string> votes;
    // One entry per player, with an empty string for a player who has not voted: three players of
    // whom one voted for X give X and two empty strings.
    for (const auto& [actor, player] : room->players) votes.push_back(RoomProtocol::GetTrackVote(player).value_or(""));
    Service().SetRoomProperties({{RoomProtocol::TrackName, TrackVote::Winner(tracks, votes)}});
  }
  // Closed and hidden before the event leaves, so nobody joins a race that is starting.
  Service().SetRoomOpen(false);
  Service().SetRoomVisible(false);
  if (RoomProtocol::RaiseStartGame(Service())) WaitStartGame = true;
}

void InRoomUI::OnSelectCar(GameBalance::CarPreset* selectedCar) {
  if (ui::WindowsController* windows = ui::WindowsController::Instance()) windows->OnBack();
  if (!selectedCar) return;
  // The window hands over a plain pointer, so the shared one that SetPlayerCar takes is looked up
  // by asset name. The room is told the caption instead; the two names are not interchangeable.
  const std::shared_ptr<GameBalance::CarPreset> car =
      GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>(selectedCar->name());
  if (car) kit::WorldLoading::SetPlayerCar(car);
  const net::Player* local = LocalPlayer();
  if (!local) return;
  // The ready flag is not in the list, so changing cars leaves it as it was.
  CustomPropertyExtentions::SetCustomProperties(
      Service(), *local,
      {RoomProtocol::CarNameValue(selectedCar->CarCaption()),
       RoomProtocol::CarColorIndexValue(kit::PlayerProfile::GetCarColorIndex(*selectedCar))});
}

void InRoomUI::OnSelectTrack(GameBalance::TrackPreset* selectedTrack) {
  if (ui::WindowsController* windows = ui::WindowsController::Instance()) windows->OnBack();
  if (!selectedTrack) return;
  const net::Player* local = LocalPlayer();
  // The same key serves two tables: on the player it is a vote, on the room it is the track to
  // race. In an ordinary room a choice by anyone but the master is dropped.
  if (IsRandomRoom()) {
    if (local)
      CustomPropertyExtentions::SetCustomProperties(Service(), *local, RoomProtocol::TrackName, selectedTrack->name());
  } else if (IsMaster()) {
    Service().SetRoomProperties({{RoomProtocol::TrackName, selectedTrack->name()}});
  }
}

void InRoomUI::OnReadyClick() {
  const net::Player* local = LocalPlayer();
  GameBalance::CarPreset* car = kit::WorldLoading::PlayerCar();
  if (!local) return;
  // The current state is read from the player's property, not from a flag kept here. A missing
  // value counts as not ready, so the first click makes the player ready. The button's colours
  // follow when the row is refreshed.
  const bool ready = RoomProtocol::GetIsReady(*local).value_or(false);
  CustomPropertyExtentions::SetCustomProperties(
      Service(), *local,
      {RoomProtocol::IsReadyValue(!ready),
       RoomProtocol::CarColorIndexValue(car ? kit::PlayerProfile::GetCarColorIndex(*car) : 0)});
}

void InRoomUI::OnPlayerPropertiesUpdate(const net::Player& player, const net::PropertyTable&) {
  TryUpdateOrCreatePlayerItem(player);
}

void InRoomUI::OnPlayerEnteredRoom(const net::Player& player) {
  TryUpdateOrCreatePlayerItem(player);
  UpdateCustomProperties();
}

void InRoomUI::OnPlayerLeftRoom(const net::Player& player) {
  if (auto it = Players.find(player.actorNumber); it != Players.end()) {
    // The row may be gone already; the entry is erased either way.
    if (it->second) world().Destroy(it->second->gameObject());
    Players.erase(it);
  }
  UpdateCustomProperties();
}

void InRoomUI::OnMasterClientSwitched(const net::Player& newMaster) {
  engine::Log::Info("New master is player [{0}]", OneLine(newMaster.nickName));
  ShowTrackButton();
  if (const net::Room* room = CurrentRoom()) {
    const std::map<int, net::Player> players = room->players;
    // The kick action depends on who is master, so all rows are refreshed. This also lets a new
    // master run the start check at once.
    for (const auto& [actor, player] : players) TryUpdateOrCreatePlayerItem(player);
  }
  UpdateCustomProperties();
}

void InRoomUI::UpdateCustomProperties() {
  // RoomCreator therefore follows the current master's nickname, not that of the player who first
  // made the room.
  if (IsMaster()) Service().SetRoomProperties({{RoomProtocol::RoomCreator, kit::PlayerProfile::NickName()}});
}

void InRoomUI::DestroyRows() {
  for (auto& [actor, row] : Players)
    if (row) world().Destroy(row->gameObject());
  Players.clear();
}

void InRoomUI::RemoveAllPlayers() { DestroyRows(); }

void InRoomUI::HandleEvent(const net::EventData& event) {
  if (event.code != RoomProtocol::StartGame) return;
  const net::Room* room = CurrentRoom();
  if (!room) return;
  // Only the master may start the race; an event from another player changes nothing here.
  if (event.sender != room->masterClientId) {
    engine::Log::Warning("A start event from player {0}, who is not the room's master client, was ignored", event.sender);
    return;
  }
  kit::WorldLoading::SetIsMultiplayer(true);
  // Clears the ready flag and the vote, so neither carries over to the next race in this room, and
  // marks the player as not yet loaded before loading begins.
  if (const net::Player* local = LocalPlayer())
    CustomPropertyExtentions::SetCustomProperties(
        Service(), *local,
        {RoomProtocol::IsReadyValue(false), RoomProtocol::IsLoadedValue(false), RoomProtocol::TrackNameValue("")});
  room = CurrentRoom();
  const std::optional<std::string> name = room ? RoomProtocol::GetRoomTrack(room->customProperties) : std::nullopt;
  const std::shared_ptr<GameBalance::TrackPreset> track = name ? GameTrack(*name) : nullptr;
  if (!track) {
    if (name) engine::Log::Warning("The room's track \"{0}\" is not a track of the game: nothing to load", OneLine(*name));
    WaitStartGame = false;  // nothing was loaded: the master may start again
    return;
  }
  // Set before the scene load is requested, so the track is known by the time loading starts.
  kit::WorldLoading::SetLoadingTrack(track);
  GameBalance::RegimeSettings* regime = track->RegimeSettings();
  kit::LoadingScreenUI::LoadScene(track->SceneName(), regime ? regime->RegimeSceneName() : std::string());
  // StartGameIfReady has already asked for both; they are sent again only if the room still reads
  // as open or visible.
  if (IsMaster() && room && (room->isOpen || room->isVisible)) {
    Service().SetRoomOpen(false);
    Service().SetRoomVisible(false);
  }
}

}  // namespace lobby
