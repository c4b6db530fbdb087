#pragma once
// engine::Listening: whether a front end plays this game context's audio state.
//
// Contract:
// - A window game plays its context's sounds; a headless run (the race and online commands, the
//   race benchmark) sets `heard` to false in its context before it builds scenes.
// - Clips loaded while nobody listens keep their name, rate, channels and length, but no
//   samples (as AudioClip::Silent): sources play, loop and end on the same clock either way.
// - With no Listening in the context, or no current context, the state counts as heard.

#include "platform/engine/GameContext.h"

namespace engine {

struct Listening {
  bool heard = true;

  static bool Here() {
    const GameContext* context = GameContext::Current();
    const Listening* listening = context ? context->Find<Listening>() : nullptr;
    return !listening || listening->heard;
  }
};

}  // namespace engine
