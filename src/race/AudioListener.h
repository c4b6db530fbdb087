#pragma once
// Marks the object the race's sound is heard from (the player's car). Headless it holds no
// state; a front end with sound places its listener here.

#include "platform/engine/Component.h"

namespace race {

class AudioListener : public engine::Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener&) = default;
};

}  // namespace race
