#include "server/relay/RoomDirectory.h"

#include "platform/net/Wire.h"

namespace relay {

namespace {
// The tag of a stored entry: the stored form is a message of the protocol's writer, whose first
// item is an op code; the room list's is the nearest in meaning.
constexpr net::Op kEntryTag = net::Op::RoomList;
}  // namespace

net::RoomInfo DirectoryRoom::Listing() const {
  net::RoomInfo info;
  info.name = name;
  info.playerCount = playerCount;
  info.maxPlayers = maxPlayers;
  info.isOpen = isOpen;
  info.isVisible = isVisible;
  info.removedFromList = !Listed();
  if (Listed()) info.customProperties = properties.Only(lobbyKeys);
  else info.playerCount = 0;
  return info;
}

std::vector<std::uint8_t> DirectoryRoom::Encode() const {
  net::MessageWriter w(kEntryTag, 7);
  w.String(name).Int(playerCount).Int(maxPlayers).Bool(isOpen).Bool(isVisible).Table(properties).Strings(lobbyKeys);
  return w.Take();
}

std::optional<DirectoryRoom> DirectoryRoom::Decode(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  net::WireLimits limits;
  limits.maxString = 1024;
  limits.maxTableEntries = 256;
  limits.maxArray = 256;
  net::MessageReader r(std::span<const std::uint8_t>(data, bytes.size()), limits);
  if (!r.Ok() || r.Code() != kEntryTag) return std::nullopt;
  DirectoryRoom room;
  room.name = r.String();
  room.playerCount = static_cast<int>(r.Int(0, 255));
  room.maxPlayers = static_cast<int>(r.Int(1, 255));
  room.isOpen = r.Bool();
  room.isVisible = r.Bool();
  room.properties = r.Table();
  room.lobbyKeys = r.Strings();
  if (!r.Done() || room.name.empty()) return std::nullopt;
  return room;
}

}  // namespace relay
