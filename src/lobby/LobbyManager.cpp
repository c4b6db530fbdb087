/*
 * Drives the lobby window as a chain of reactions to the networking client. ConnectedAndReady
 * connects or joins the lobby and registers the window as a callback target; after that the
 * client's notifications carry things on, with OnConnectedToMaster joining the lobby and
 * OnJoinedRoom and OnLeftRoom swapping panels through UpdateHolders. Connection and room state is
 * asked of the current client, not stored here. What is remembered is m_RegisteredWith, the client
 * holding the registration, so that it can be undone on disable or destroy.
 */
#include "lobby/LobbyManager.h"

#include "lobby/LobbyServers.h"
#include "lobby/RoomProtocol.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/NetworkService.h"
#include "settings/B.h"
#include "settings/MultiplayerSettings.h"
#include "ui/MessageBox.h"
#include "ui/WindowsController.h"

#include <cstdint>

namespace lobby {
namespace {

constexpr std::uint32_t kDisconnectTimeoutMs = 5000;

// Looked up on each use, so a replaced client is picked up without a stale reference.
net::Client& Service() { return net::NetworkService::Current(); }

}  // namespace

bool LobbyManager::InRoom() const {
  const net::Client& client = Service();
  return client.IsConnectedAndReady() && client.InRoom();
}

// Static, as it needs only the stored profile and the server settings. A connection that is ready
// is dropped first, so a newly chosen region takes effect.
void LobbyManager::ConnectToServer() {
  net::Client& client = Service();
  if (client.IsConnectedAndReady()) client.Disconnect();
  net::ConnectionSettings settings = LobbyServers::Settings();
  settings.fixedRegion = kit::PlayerProfile::ServerToken();
  settings.disconnectTimeoutMs = kDisconnectTimeoutMs;
  client.Connect(settings);
  client.SetDisconnectTimeout(kDisconnectTimeoutMs);
}

void LobbyManager::ConnectedAndReady() {
  net::Client& client = Service();
  const std::string nick = kit::PlayerProfile::NickName();
  if (client.NickName() != nick) client.SetNickName(nick);
  if (!client.IsConnectedAndReady())
    ConnectToServer();
  else if (client.State() == net::ClientState::ConnectedToMaster)  // in no lobby and in no room
    client.JoinLobby();
  // Once per client: registering again changes nothing.
  std::shared_ptr<net::Client> handle = engine::Context().Get<net::NetworkService>().Handle().lock();
  // The handles are compared, not just tested: if the service now has another client, the old one
  // is released and the new one registered. An expired handle locks to null and so also counts as
  // different.
  if (handle && m_RegisteredWith.lock() != handle) {
    Unregister();
    handle->AddCallbackTarget(this);
    m_RegisteredWith = handle;
  }
  UpdateHolders();
}

void LobbyManager::Disconnect() { Service().Disconnect(); }

void LobbyManager::UpdateHolders() {
  const net::Client& client = Service();
  const bool inRoom = client.InRoom();
  const net::Room* room = client.CurrentRoom();
  // A missing room counts as not random, so the three conditions below stay mutually exclusive: no
  // room gives (on, off, off), a normal room (off, on, off), a random room (off, off, on).
  const bool random = inRoom && room && RoomProtocol::IsRandomRoom(room->customProperties);
  if (RoomListHolder) RoomListHolder->gameObject().SetActive(!inRoom);
  if (InRoomHolder) InRoomHolder->gameObject().SetActive(inRoom && !random);
  if (InRandomRoomHolder) InRandomRoomHolder->gameObject().SetActive(random);
}

void LobbyManager::CheckCurrentConnection() {
  if (!InRoom()) return;
  if (ui::WindowsController* windows = ui::WindowsController::Instance()) windows->OpenWindow(this);
  net::Client& client = Service();
  // InRoomUI closes and hides the room before a start, so a master coming back in the same room
  // must undo both before others can find and join it.
  if (client.IsMasterClient()) {
    client.SetRoomOpen(true);
    client.SetRoomVisible(true);
  }
}

void LobbyManager::Start() {
  CustomBackAction = [this] { OnBackPressed(); };
}

void LobbyManager::OnBackPressed() {
  ui::WindowsController* windows = ui::WindowsController::Instance();
  const net::Client& client = Service();
  if (!client.IsConnected() || !client.InRoom()) {
    if (windows) windows->OnBack(true);
    return;
  }
  if (ui::MessageBox::HasActiveMessageBox()) return;
  // The Yes action captures nothing and looks the client up when pressed, so it does not depend on
  // this window still existing.
  ui::MessageBox::Show(
      LeaveRoomMessage, [] { Service().LeaveRoom(true); }, [] {}, "Yes", "Cancel");
}

void LobbyManager::OnDisable() {
  ui::WindowWithShowHideAnimators::OnDisable();
  Unregister();
}

// May follow OnDisable; the second Unregister then finds an empty handle and does nothing.
void LobbyManager::OnDestroy() { Unregister(); }

void LobbyManager::Unregister() {
  if (auto client = m_RegisteredWith.lock()) client->RemoveCallbackTarget(this);
  m_RegisteredWith.reset();
}

void LobbyManager::OnConnected() { engine::Log::Info("On connected to server"); }

void LobbyManager::OnConnectedToMaster() {
  engine::Log::Info("Connected to master");
  net::Client& client = Service();
  // The state is checked again so that a client already in a lobby, in a room or on its way
  // elsewhere is not asked to join.
  if (client.State() == net::ClientState::ConnectedToMaster) client.JoinLobby();
}

void LobbyManager::OnJoinedLobby() { engine::Log::Info("On joined lobby"); }

void LobbyManager::OnLeftLobby() { engine::Log::Info("On left lobby"); }

void LobbyManager::OnCreatedRoom() { engine::Log::Info("Room is created"); }

void LobbyManager::OnJoinedRoom() {
  engine::Log::Info("On joined room");
  UpdateHolders();
}

void LobbyManager::OnLeftRoom() {
  engine::Log::Info("On left room");
  UpdateHolders();
  if (InRoomHolder) InRoomHolder->RemoveAllPlayers();
}

void LobbyManager::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
  // A list arriving while the panel is hidden is dropped, not kept for later.
  if (RoomListHolder && RoomListHolder->gameObject().activeInHierarchy()) RoomListHolder->UpdateRoomList(rooms);
}

void LobbyManager::OnCreateRoomFailed(net::ErrorCode, const std::string& message) {
  engine::Log::Error("Create room failed, error message: {0}", message);
  ui::MessageBox::Show(message);
}

void LobbyManager::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
  engine::Log::Error("Join room failed, error message: {0}", message);
  ui::MessageBox::Show(message);
}

void LobbyManager::OnJoinRandomFailed(net::ErrorCode code, const std::string& message) {
  // No match is an expected answer, so this returns before the error log and the message box.
  if (static_cast<std::int16_t>(code) == RoomProtocol::NoRandomMatchCode) {
    if (RoomListHolder) RoomListHolder->CreateRandomRoom();
    return;
  }
  engine::Log::Error("Join random room failed, error message: {0}", message);
  ui::MessageBox::Show(message);
}

void LobbyManager::OnDisconnected(net::DisconnectCause cause) {
  const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) return;
  // The client's own disconnects give no text; every other cause is shown with one button.
  if (const std::optional<std::string> text = settings->ShowDisconnectCause(cause)) ui::MessageBox::Show(*text);
}

}  // namespace lobby
