/*
 * Holds the shared vocabulary's working parts: typed property lookups, the options for both kinds
 * of room, room names and the two race events. The overloads taking settings only pick values and
 * pass them on, so the rules sit in the ones taking plain values. Nothing here keeps state between
 * calls; the event functions act on the client they are given.
 */
#include "lobby/RoomProtocol.h"

#include "platform/engine/Log.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <random>

namespace lobby {

std::optional<std::string> RoomProtocol::String(const net::PropertyTable& t, const char* key) {
  const auto* v = t.Get<std::string>(key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::optional<std::int32_t> RoomProtocol::Int(const net::PropertyTable& t, const char* key) {
  const auto* v = t.Get<std::int32_t>(key);
  return v ? std::optional<std::int32_t>(*v) : std::nullopt;
}

std::optional<bool> RoomProtocol::Bool(const net::PropertyTable& t, const char* key) {
  const auto* v = t.Get<bool>(key);
  return v ? std::optional<bool>(*v) : std::nullopt;
}

std::optional<net::RoomOptions> RoomProtocol::NormalRoomOptions(const std::string& creatorNick,
                                                                const std::string& firstTrackAssetName,
                                                                std::uint8_t maxPlayers) {
  if (firstTrackAssetName.empty()) {
    engine::Log::Error("Cannot create a room: the list of multiplayer tracks is empty");
    return std::nullopt;
  }
  net::RoomOptions o;
  o.isVisible = true;
  o.isOpen = true;
  o.maxPlayers = maxPlayers;
  o.customProperties = {{RoomCreator, creatorNick}, {TrackName, firstTrackAssetName}};
  // The lobby list needs both properties: RoomListUI hides a room when either is missing from its
  // entry.
  o.customRoomPropertiesForLobby = {RoomCreator, TrackName};
  return o;
}

net::RoomOptions RoomProtocol::RandomRoomOptions(std::uint8_t maxPlayers) {
  net::RoomOptions o;
  o.isVisible = true;
  o.isOpen = true;
  o.maxPlayers = maxPlayers;
  o.customProperties = {{RandomRoom, true}};
  o.customRoomPropertiesForLobby = {RandomRoom};
  return o;
}

std::optional<net::RoomOptions> RoomProtocol::NormalRoomOptions(const std::string& creatorNick,
                                                                GameBalance::MultiplayerSettings& settings) {
  const auto& tracks = settings.AvailableTracksForMultiplayer();
  // An empty track list becomes an empty name, which the overload below turns into the logged
  // refusal.
  const std::string first = tracks.empty() ? std::string() : tracks.front()->name();
  return NormalRoomOptions(creatorNick, first, settings.MaxPlayersInRoom());
}

net::RoomOptions RoomProtocol::RandomRoomOptions(const GameBalance::MultiplayerSettings& settings) {
  return RandomRoomOptions(settings.MaxPlayersInRoom());
}

net::PropertyTable RoomProtocol::RandomRoomFilter() { return {{RandomRoom, true}}; }

std::string RoomProtocol::NewRoomName() {
  std::random_device device;
  std::uniform_int_distribution<std::uint32_t> word;
  std::uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    const std::uint32_t w = word(device);
    // Splits each 32-bit word into four bytes, lowest first: 0x11223344 gives 44, 33, 22, 11.
    for (int j = 0; j < 4; ++j) b[i + j] = static_cast<std::uint8_t>(w >> (8 * j));
  }
  // Both masks keep the random low bits and fix the high ones: 0xAB becomes 0x4B here, and 0xFF
  // becomes 0xBF in byte 8.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Each byte gives two digits, so hyphens before bytes 4, 6, 8 and 10 fall after digits 8, 12,
    // 16 and 20.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += fmt::format("{:02x}", b[i]);
  }
  return out;
}

net::RaiseEventOptions RoomProtocol::EventOptions() {
  net::RaiseEventOptions o;
  o.receivers = net::ReceiverGroup::All;
  o.caching = net::EventCaching::DoNotCache;
  o.interestGroup = 0;
  return o;
}

// The event has no content: its code alone is the message. The result is what the client reports
// for the send.
bool RoomProtocol::RaiseStartGame(net::Client& client) {
  return client.RaiseEvent(StartGame, {}, EventOptions(), net::SendOptions{true});
}

bool RoomProtocol::RaiseFinishRace(net::Client& client) {
  return client.RaiseEvent(FinishRace, {}, EventOptions(), net::SendOptions{true});
}

}  // namespace lobby
