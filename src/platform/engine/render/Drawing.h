#pragma once
// engine::Drawing: whether a front end draws this game context's render state (and plays its
// sounds).
//
// Contract:
// - A window game draws its context; a headless run (the race and online commands, the race
//   benchmark) sets `drawn` to false in its context before it builds scenes.
// - Code that builds geometry only to be seen (a track's looks: ground, kerbs, walls) asks
//   Drawing::Here() and leaves it out when nothing draws; so does presentation that only a
//   front end shows or plays (the cars' tilt, engine and skid sounds and shadows, tyre smoke and
//   skid trails, the chase camera's move, the controls' tints each frame, the race's
//   heads-up readout). Sound clips loaded while nothing presents the context keep their
//   length and no samples (AudioClip.h). Everything a race reads (colliders, routes,
//   positions, wheel states, the live board) is built and kept either way, so a race gives the
//   same result drawn or not.
// - With no Drawing in the context, or no current context, the state counts as drawn, so tests
//   and tools that read the render state find it complete.

#include "platform/engine/GameContext.h"

namespace engine {

struct Drawing {
  bool drawn = true;

  static bool Here() {
    const GameContext* context = GameContext::Current();
    const Drawing* drawing = context ? context->Find<Drawing>() : nullptr;
    return !drawing || drawing->drawn;
  }
};

}  // namespace engine
