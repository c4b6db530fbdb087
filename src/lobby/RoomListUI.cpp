/*
 * Drives the lobby panel from two sides: Update polls the network client each frame for the button
 * states, region caption and ping, while UpdateRoomList is handed room changes and turns them into
 * rows. Tokens runs parallel to the drop-down's entries and links a chosen index to the server
 * token to store. Timer is shared by OnEnable, OnServerChosen and Update; setting it to 0 makes
 * the next ready frame refresh the ping. Rows are copies of the RoomItemUIRef template and are
 * matched to rooms by name.
 */
#include "lobby/RoomListUI.h"

#include "lobby/LobbyManager.h"
#include "lobby/PingIndicator.h"
#include "lobby/RoomProtocol.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/NetworkService.h"
#include "settings/B.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <algorithm>

namespace lobby {
namespace {

// Null entries are skipped, and null comes back without settings or a match; UpdateRoomList then
// keeps the room hidden.
GameBalance::TrackPreset* MultiplayerTrack(const std::string& assetName) {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) return nullptr;
  for (const auto& track : settings->AvailableTracksForMultiplayer())
    if (track && track->name() == assetName) return track.get();
  return nullptr;
}

}  // namespace

void RoomListUI::Awake() {
  // The user's choice of a region, attached once for the panel's life.
  if (ServerList) ServerList->onUserChoice.SetListener([this](int index) { OnServerChosen(index); });
}

void RoomListUI::Start() {
  if (ConnectToRandomRoomButton) ConnectToRandomRoomButton->onClick.SetListener([this] { ConnectToRandomRoom(); });
  if (CreateRoomButton) CreateRoomButton->onClick.SetListener([this] { CreateRoom(); });
  if (RoomItemUIRef) RoomItemUIRef->gameObject().SetActive(false);
  if (CreateRoomButton) CreateRoomButton->interactable = false;
  if (loding) loding->SetActive(false);
}

// Rebuilding with no region caption puts the bare AutoText back in the first entry, which is the
// state Update looks for before it fills in the connected region.
void RoomListUI::OnEnable() {
  Timer = 0;
  if (ServerList) ServerList->Select();
  UpdateServerList("");
}

// Options and Tokens must grow in step, with the automatic choice at index 0 and the servers from
// index 1 on, because OnServerChosen uses the drop-down index directly in Tokens.
void RoomListUI::UpdateServerList(const std::string& autoRegion) {
  Tokens = {};
  std::vector<std::string> options;
  options.push_back(AutoText + autoRegion);
  Tokens.push_back("");
  if (const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings())
    for (const GameBalance::ServerName& server : settings->Servers()) {
      options.push_back(server.ServerCaption());
      Tokens.push_back(server.ServerToken());
    }
  const std::string stored = kit::PlayerProfile::ServerToken();
  int selected = 0;
  // With no stored token, or one that no longer matches a server, the selection stays on the
  // automatic entry.
  if (!stored.empty())
    if (const auto it = std::find(Tokens.begin(), Tokens.end(), stored); it != Tokens.end())
      selected = static_cast<int>(it - Tokens.begin());
  if (!ServerList) return;
  ServerList->SetOptions(std::move(options));
  // Not a choice of the user: it acts on nothing.
  ServerList->SetValueWithoutNotify(selected);
}

void RoomListUI::OnServerChosen(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Tokens.size()) return;
  // The token is stored before reconnecting, so that it is already the current choice when
  // ConnectToServer runs.
  kit::PlayerProfile::SetServerToken(Tokens[static_cast<std::size_t>(index)]);
  LobbyManager::ConnectToServer();
  Timer = 0;
}

void RoomListUI::Update() {
  net::Client& client = net::NetworkService::Current();
  const bool ready = client.IsConnectedAndReady() && client.InLobby();
  if (ConnectToRandomRoomButton) ConnectToRandomRoomButton->interactable = ready;
  if (CreateRoomButton) CreateRoomButton->interactable = ready;
  if (loding) loding->SetActive(!ready);
  Connected = ready;
  if (ready) {
    // True only while the first entry is still the bare AutoText and is the selected one. Once a
    // caption is added, say "(Auto) Europe", the comparison fails and the list is not rebuilt
    // every frame, which would disturb an open drop-down.
    if (ServerList && !ServerList->options().empty() && ServerList->options().front() == AutoText &&
        ServerList->value() == 0) {
      std::string caption;
      if (const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings())
        for (const GameBalance::ServerName& server : settings->Servers())
          if (server.ServerToken() == client.CurrentRegion()) {
            caption = server.ServerCaption();
            break;
          }
      UpdateServerList(caption);
    }
    if (Timer <= 0) {
      UpdatePing();
      const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
      Timer = settings ? settings->PingUpdateSettings() : 1.0f;
    }
  }
  // Runs down even while the client is not ready, so after a wait longer than the interval the
  // first ready frame refreshes the ping.
  Timer -= engine::Time::deltaTime();
}

void RoomListUI::UpdatePing() {
  const int ping = net::NetworkService::Current().Ping();
  if (PingText) PingText->text = std::to_string(ping);
  if (const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings(); settings && PingIndicatorImage)
    PingIndicatorImage->sprite = PingIndicator::SpriteFor(ping, *settings).name;
}

// The filter asks for the same property that CreateRandomRoom puts on its rooms, so rooms made
// there can be matched here.
void RoomListUI::ConnectToRandomRoom() {
  net::NetworkService::Current().JoinRandomRoom(RoomProtocol::RandomRoomFilter(), 0);
}

void RoomListUI::CreateRandomRoom() {
  const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) return;
  net::NetworkService::Current().CreateRoom(RoomProtocol::NewRoomName(), RoomProtocol::RandomRoomOptions(*settings));
}

void RoomListUI::CreateRoom() {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) return;
  net::Client& client = net::NetworkService::Current();
  // No multiplayer track: the options are refused with an error line and no room is made.
  const std::optional<net::RoomOptions> options = RoomProtocol::NormalRoomOptions(client.NickName(), *settings);
  if (!options) return;
  client.CreateRoom(TypedRoomName().value_or(RoomProtocol::NewRoomName()), *options);
}

std::optional<std::string> RoomListUI::TypedRoomName() const {
  if (!RoomNameField) return std::nullopt;
  const std::string& name = RoomNameField->text();  // one line: the field takes no line breaks
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  // Only blanks at the ends go: for "  my room " first is 2 and the last non-blank is at 8, which
  // gives 7 characters, "my room".
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

void RoomListUI::JoinRoom(const std::string& name) { net::NetworkService::Current().JoinRoom(name); }

void RoomListUI::UpdateRoomList(const std::vector<net::RoomInfo>& rooms) {
  // A row still without a room was created for one that could not be shown. Destroyed rows must
  // leave RoomItems before the matching below.
  for (const engine::Ref<RoomItemUI>& row : RoomItems)
    if (row && !row->Room) row->world().Destroy(row->gameObject());
  std::erase_if(RoomItems, [](const engine::Ref<RoomItemUI>& row) { return !row || row->gameObject().IsDestroying(); });

  for (const net::RoomInfo& room : rooms) {
    // The key alone decides here, whatever its value.
    if (room.customProperties.Contains(RoomProtocol::RandomRoom))
      continue;
    RoomItemUI* row = nullptr;
    for (const engine::Ref<RoomItemUI>& r : RoomItems)
      if (r && r->Room && r->Room->name == room.name) {
        row = r.Get();
        break;
      }
    if (!row) {
      if (!RoomItemUIRef) return;
      engine::GameObject& copy = world().Instantiate(RoomItemUIRef->gameObject(), RoomItemUIRef->transform().parent());
      row = copy.GetComponent<RoomItemUI>();
      RoomItems.push_back(engine::Ref<RoomItemUI>(row));
    }
    const std::optional<std::string> host = RoomProtocol::GetRoomCreator(room.customProperties);
    const std::optional<std::string> trackName = RoomProtocol::GetRoomTrack(room.customProperties);
    GameBalance::TrackPreset* track = trackName ? MultiplayerTrack(*trackName) : nullptr;
    // A room with no players is hidden anyway, so its unknown track is not worth a warning.
    if (trackName && !track && room.playerCount != 0)
      engine::Log::Warning("Room {0} races on \"{1}\", which is no multiplayer track: not listed", room.name, *trackName);
    const bool shown = !room.customProperties.Empty() && room.playerCount != 0 && room.isOpen && host && track;
    // UpdateInfo is skipped for a hidden room. A row filled earlier keeps its Room and is found
    // and shown again if the room returns; a new one stays without a Room and is destroyed on the
    // next call.
    if (!shown) {
      row->gameObject().SetActive(false);
      continue;
    }
    GameBalance::RegimeSettings* regime = track->RegimeSettings();
    // The button's action outlives this loop, so it captures its own copy of the name rather than
    // a reference into rooms.
    const std::string name = room.name;
    row->UpdateInfo(room, track->TrackIcon().name, regime ? regime->RegimeImage().name : std::string(), *host,
                    track->TrackName(), fmt::format("{0}/{1}", room.playerCount, room.maxPlayers),
                    [this, name] { JoinRoom(name); });
    row->gameObject().SetActive(true);
  }
}

}  // namespace lobby
