// Box2D's b2World::Step and b2Island::Solve time every phase of a step with b2Timer to fill in
// a b2Profile, and the library always does so: two clock reads per phase, about a sixth of a
// race's fixed step. Nothing of ours reads the profile (b2World::GetProfile).
//
// How: the shared libbox2d calls the three b2Timer members through its PLT, so a definition in
// the executable takes them over by ordinary ELF symbol interposition: the dynamic linker binds
// the library's calls to the first definition in lookup order, and the executable comes first.
// These do nothing and read 0 ms, so b2World::GetProfile reads all zeros (a test in
// tests/physics shows it). The class layout is the library's own (its header), unchanged.

#include "platform/physics/detail/Box2DTimers.h"

#include <box2d/b2_timer.h>

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace physics::detail {

void UseNoOpBox2DTimers() {}

}  // namespace physics::detail
