/*
 * Holds the race back by polling the loading screen once a frame; a controller that no longer
 * resolves is skipped.
 */
#include "scenes/RaceStarter.h"

#include "platform/kit/LoadingScreenUI.h"
#include "race/GameController.h"

namespace scenes {

void RaceStarter::Start() { StartRoutine(WaitAndStart()); }

engine::Routine RaceStarter::WaitAndStart() {
  while (!kit::LoadingScreenUI::IsLoaded()) co_await engine::NextFrame();
  if (race::GameController* controller = Controller.Get()) controller->StartRace();
}

}  // namespace scenes
