#pragma once
// The room protocol: every key players share through room and player properties, the value
// type of each, typed writers and readers, the options rooms are created and found with, and
// the two room events.
//
// Readers return nullopt when a key is absent or holds a value of another type: a value of the
// wrong type counts as absent for every reader.
//
// The keys and codes are the constants of `C` and `PE`, repeated here so that protocol code
// reads as one vocabulary.

#include "platform/net/Client.h"
#include "platform/net/PropertyTable.h"
#include "platform/net/Room.h"
#include "platform/net/RoomOptions.h"
#include "settings/C.h"
#include "settings/MultiplayerSettings.h"
#include "settings/PE.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lobby {

// A typed property, as the writers make it: a key and a value of that key's type.
struct PropertyPair {
  std::string key;
  net::Value value;
};

struct RoomProtocol {
  // Player properties.
  static constexpr const char* CarName = GameBalance::C::CarName;            // string: CarCaption of the chosen car
  static constexpr const char* CarColorIndex = GameBalance::C::CarColorIndex;  // int: colour index of that car
  static constexpr const char* IsReady = GameBalance::C::IsReady;            // bool
  static constexpr const char* IsLoaded = GameBalance::C::IsLoaded;          // bool: the race scene has loaded
  static constexpr const char* TrackName = GameBalance::C::TrackName;        // string: a track vote (player), the track (room)
  static constexpr const char* PlayerPing = GameBalance::C::PlayerPing;      // int: milliseconds
  // Room properties.
  static constexpr const char* RoomCreator = GameBalance::C::RoomCreator;    // string: host's nickname
  static constexpr const char* RandomRoom = GameBalance::C::RandomRoom;      // bool, always true
  // Room events.
  static constexpr std::uint8_t StartGame = GameBalance::PE::StartGame;
  static constexpr std::uint8_t FinishRace = GameBalance::PE::FinishRace;
  // Answer of a random join that found no room.
  static constexpr std::int16_t NoRandomMatchCode = 32760;

  // Writers.
  static PropertyPair CarNameValue(std::string caption) { return {CarName, std::move(caption)}; }
  static PropertyPair CarColorIndexValue(std::int32_t index) { return {CarColorIndex, index}; }
  static PropertyPair IsReadyValue(bool ready) { return {IsReady, ready}; }
  static PropertyPair IsLoadedValue(bool loaded) { return {IsLoaded, loaded}; }
  static PropertyPair TrackNameValue(std::string assetName) { return {TrackName, std::move(assetName)}; }
  static PropertyPair PlayerPingValue(std::int32_t ms) { return {PlayerPing, ms}; }
  static PropertyPair RoomCreatorValue(std::string nick) { return {RoomCreator, std::move(nick)}; }

  // Readers of a player's properties.
  static std::optional<std::string> GetCarName(const net::Player& p) { return String(p.customProperties, CarName); }
  static std::optional<std::int32_t> GetCarColorIndex(const net::Player& p) { return Int(p.customProperties, CarColorIndex); }
  static std::optional<bool> GetIsReady(const net::Player& p) { return Bool(p.customProperties, IsReady); }
  static std::optional<bool> GetIsLoaded(const net::Player& p) { return Bool(p.customProperties, IsLoaded); }
  static std::optional<std::string> GetTrackVote(const net::Player& p) { return String(p.customProperties, TrackName); }
  static std::optional<std::int32_t> GetPlayerPing(const net::Player& p) { return Int(p.customProperties, PlayerPing); }
  // Readers of a room's (or a listed room's) properties.
  static std::optional<std::string> GetRoomCreator(const net::PropertyTable& t) { return String(t, RoomCreator); }
  static std::optional<std::string> GetRoomTrack(const net::PropertyTable& t) { return String(t, TrackName); }
  // A room is random when its "rr" is true.
  static bool IsRandomRoom(const net::PropertyTable& t) { return Bool(t, RandomRoom).value_or(false); }

  // Room options. A normal room needs a track: with an empty track name the options are
  // refused (nullopt, error logged), so no room is ever made with an empty "tn".
  static std::optional<net::RoomOptions> NormalRoomOptions(const std::string& creatorNick,
                                                           const std::string& firstTrackAssetName,
                                                           std::uint8_t maxPlayers);
  static net::RoomOptions RandomRoomOptions(std::uint8_t maxPlayers);
  // The same from the multiplayer settings: the first of AvailableTracksForMultiplayer and
  // MaxPlayersInRoom.
  static std::optional<net::RoomOptions> NormalRoomOptions(const std::string& creatorNick,
                                                           GameBalance::MultiplayerSettings& settings);
  static net::RoomOptions RandomRoomOptions(const GameBalance::MultiplayerSettings& settings);
  // The random-matchmaking filter {"rr": true}.
  static net::PropertyTable RandomRoomFilter();
  // A new room name: a random GUID, 36 characters, lowercase hex in groups 8-4-4-4-12.
  static std::string NewRoomName();

  // Both events: to every player including the sender, reliable, not cached.
  static net::RaiseEventOptions EventOptions();
  static bool RaiseStartGame(net::Client& client);
  static bool RaiseFinishRace(net::Client& client);

  // The table lookups behind the readers.
  static std::optional<std::string> String(const net::PropertyTable& t, const char* key);
  static std::optional<std::int32_t> Int(const net::PropertyTable& t, const char* key);
  static std::optional<bool> Bool(const net::PropertyTable& t, const char* key);
};

}  // namespace lobby
