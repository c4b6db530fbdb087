#pragma once
// Starts the race of a race scene: once the loading screen reports every scene loaded, it calls
// the race controller's StartRace, once.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace race {
class GameController;
}

namespace scenes {

class RaceStarter : public engine::Component {
 public:
  RaceStarter() = default;
  RaceStarter(const RaceStarter&) = default;

  engine::Ref<race::GameController> Controller;

  void Start() override;

 private:
  engine::Routine WaitAndStart();
};

}  // namespace scenes
