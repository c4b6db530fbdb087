/*
 * Supplies the connection settings, either an override kept in the game context or a set built
 * afresh from MultiplayerSettings on each call.
 */
#include "lobby/LobbyServers.h"

#include "platform/engine/GameContext.h"
#include "settings/B.h"
#include "settings/MultiplayerSettings.h"

#include <optional>

namespace lobby {
namespace {

// An empty optional means no override, which lets Reset fall back to the configured servers while
// Chosen itself stays in the context.
struct Chosen {
  std::optional<net::ConnectionSettings> settings;
};

}  // namespace

net::ConnectionSettings LobbyServers::Settings() {
  if (const Chosen* chosen = engine::Context().Find<Chosen>(); chosen && chosen->settings) return *chosen->settings;
  net::ConnectionSettings settings;
  // Without MultiplayerSettings the result simply has no regions.
  if (GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings())
    for (const GameBalance::ServerName& server : multiplayer->Servers())
      if (!server.ServerAddress().empty()) settings.regions.push_back({server.ServerToken(), server.ServerAddress()});
  return settings;
}

void LobbyServers::Use(net::ConnectionSettings settings) { engine::Context().Get<Chosen>().settings = std::move(settings); }

void LobbyServers::Reset() { engine::Context().Get<Chosen>().settings.reset(); }

}  // namespace lobby
