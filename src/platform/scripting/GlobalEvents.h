#pragma once
// Named events for the scene scripts (visual state machines) of a game: the game broadcasts a
// name ("ChangeName"), and every script listening for that name reacts. A front over the game
// context's EventBus (EventBus.h), so what is broadcast here also reaches every StateMachine.
//
// Contract:
// - Broadcast(name) runs every listener of that name, in the order they subscribed, over the
//   list as it stood when the broadcast began; a broadcast with no listener does nothing.
// - Listen(name, f) returns a subscription that stops the listener when it goes.
// - Count(name) is how many times the name was broadcast in this game (tests read it).

#include "platform/engine/Event.h"

#include <functional>
#include <string>

namespace scripting {

class GlobalEvents {
 public:
  static void Broadcast(const std::string& name);
  [[nodiscard]] static engine::Subscription Listen(const std::string& name, std::function<void()> listener);
  static int Count(const std::string& name);
};

}  // namespace scripting
