#pragma once
// The loading screen's wait in an online race: once this client's race scene is loaded, the
// screen stays up showing "Wait other players..." until every player of the room has "il"
// true, then for MultiplayerSettings.WaitOtherPlayersTime seconds more, so that all clients
// start their race together. Also the race scene's "il"/"ir" write.
//
// Contract:
// - Update(delta) is called once a frame while the scenes are loaded, with the frame's real
//   (unscaled) time; it answers true once the wait is over, and true from then on.
// - Outside a room there is no one to wait for: the wait is over at once (logged once).
// - Text() is the screen's line while waiting, empty once done.
// - MarkLoaded sets {"il": true, "ir": false} on the local player in one call: the race scene
//   has loaded and the player is no longer marked ready.

#include <string>

namespace net {
class Client;
struct Room;
}  // namespace net

namespace race {

class OnlineLoadingWait {
 public:
  static constexpr const char* WaitText = "Wait other players...";

  enum class Phase { WaitingForPlayers, ExtraWait, Done };

  bool Update(float unscaledDeltaSeconds);  // on the current game context's client
  bool Update(const net::Client& client, float unscaledDeltaSeconds);
  Phase CurrentPhase() const { return m_Phase; }
  bool Done() const { return m_Phase == Phase::Done; }
  std::string Text() const { return Done() ? std::string() : std::string(WaitText); }
  // Starts over (a new race scene is loading).
  void Reset();

  // Every player of the room has "il" true (a missing or mistyped value counts as false).
  static bool EveryPlayerLoaded(const net::Room& room);
  static bool MarkLoaded(net::Client& client);

 private:
  Phase m_Phase = Phase::WaitingForPlayers;
  float m_ExtraLeft = 0.0f;
};

}  // namespace race
