#pragma once
// engine::ParticleSystem: short-lived particles in world space (tyre smoke, dust). Headless it
// is state; a front end draws every live particle of every active, enabled system as a blended
// quad facing the camera, of the particle's size and colour now.
//
// Contract:
// - Emit(n) puts n particles at the system's world position (its object's, at that moment),
//   each with lifetime `startLifetime`, a velocity of `startSpeed` in a random direction within
//   `spread` (0 straight up, 1 a full half-sphere around up) plus `inheritVelocity`, and a
//   random phase for its spin. A particle keeps its world place when the system moves on.
// - A system never holds more than maxParticles live particles: an Emit beyond that drops the
//   oldest particles first, so a steady slide keeps fresh smoke near the wheel.
// - A particle ages with the game clock (scaled time) from its emission, moves by its velocity,
//   slowed by `drag` (share of speed lost per second, as a smooth exponential decay) and lifted
//   by `buoyancy`, and dies at its lifetime. Its place is worked out from its age when read
//   (PositionOf), so the system costs nothing per live particle each frame; Update (each frame)
//   only drops the dead.
// - Over its life t = age / lifetime (0..1) a particle's size goes linearly from startSize to
//   endSize and its colour from startColor to endColor (alpha too), so it fades as it grows.
// - Clear() drops every particle. Particles age with the game clock even while the system is
//   off (a front end draws only active, enabled systems); a copy (Instantiate) starts with none.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <deque>

namespace engine {

struct Particle {
  glm::vec3 origin{0.0f};    // where it was emitted, world space
  glm::vec3 velocity{0.0f};  // at emission
  double born = 0.0;         // game time of its emission
  float lifetime = 1.0f;
  float spin = 0.0f;  // radians, fixed per particle, so the quads do not all line up
};

class ParticleSystem final : public Component {
 public:
  float startLifetime = 1.5f;   // seconds
  float startSpeed = 0.6f;      // m/s
  float spread = 0.8f;          // 0..1
  float drag = 1.5f;            // share of speed lost per second
  float buoyancy = 0.4f;        // m/s² up
  float startSize = 0.5f;       // metres
  float endSize = 2.5f;
  glm::vec4 startColor{0.85f, 0.85f, 0.85f, 0.55f};
  glm::vec4 endColor{0.9f, 0.9f, 0.9f, 0.0f};
  glm::vec3 inheritVelocity{0.0f};  // added to every particle emitted (the car's motion, say)
  int maxParticles = 400;

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem&) = default;

  void Emit(int count);
  void Clear() { m_Particles->clear(); }
  std::size_t particleCount() const { return m_Particles->size(); }
  const std::deque<Particle>& particles() const { return *m_Particles; }

  // The particle's age, place, size and colour now.
  float AgeOf(const Particle& p) const;
  glm::vec3 PositionOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  glm::vec4 ColorOf(const Particle& p) const;
  // How many particles were ever emitted (for tests and for a front end's statistics).
  std::uint64_t emittedCount() const { return m_Emitted; }

  void Update() override;

 private:
  float Random01();

  double Now() const;

  Fresh<std::deque<Particle>> m_Particles;
  std::uint64_t m_Emitted = 0;
  std::uint32_t m_Seed = 0x9e3779b9u;
};

}  // namespace engine
