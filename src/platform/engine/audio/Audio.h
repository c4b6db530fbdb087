#pragma once
// The engine's audio state in one include: clips (AudioClip.h, loaded from WAV content by
// name), sources and the listener (AudioSource.h), the mixer and its snapshots (AudioMixer.h).
// Headless it is state that tests read; a front end plays the same state.

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
