#pragma once
// Box2D's step timers, taken over so that they cost nothing (see Box2DTimers.cpp).

namespace physics::detail {

// Called by PhysicsWorld when it is made. It does nothing; the call is what makes the linker
// take Box2DTimers.cpp (a member of a static library that nothing calls is left out), so every
// program that has a physics world gets the no-op timers.
void UseNoOpBox2DTimers();

}  // namespace physics::detail
