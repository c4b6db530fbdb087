/*
 * Finds the video player on its own object, sets its source kind and path before preparing and
 * starting it; without a player it logs a warning and stops there.
 */
#include "common/components/playervideo.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/video/VideoPlayer.h"

#include <filesystem>

namespace components {

void playervideo::Start() {
  videoPlayer = GetComponent<engine::VideoPlayer>();
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player) {
    engine::Log::Warning("playervideo on {0} has no video player", name());
    return;
  }
  player->source = engine::VideoSource::Url;
  player->url = (std::filesystem::path(engine::Application::streamingAssetsPath()) / kIntroFile).string();
  player->Prepare();
  player->Play();
}

}  // namespace components
