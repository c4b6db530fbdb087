#pragma once
// playervideo: plays the intro film "CarIntro.mp4" from the streaming-assets folder on the
// video player of its object, before its first frame. A video the build cannot play is
// skipped by the player with one log line.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class VideoPlayer;
}

namespace components {

class playervideo final : public engine::Component {
 public:
  static constexpr const char* kIntroFile = "CarIntro.mp4";

  engine::Ref<engine::VideoPlayer> videoPlayer;

  void Start() override;
};

}  // namespace components
