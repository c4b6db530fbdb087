#include "platform/engine/render/ParticleSystem.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

double ParticleSystem::Now() const { return world().time().time(); }

float ParticleSystem::Random01() {
  // xorshift32: cheap, and the same smoke every run of a seeded race.
  m_Seed ^= m_Seed << 13;
  m_Seed ^= m_Seed >> 17;
  m_Seed ^= m_Seed << 5;
  return static_cast<float>(m_Seed >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
  if (count <= 0 || maxParticles <= 0) return;
  std::deque<Particle>& list = *m_Particles;
  const auto cap = static_cast<std::size_t>(maxParticles);
  const glm::vec3 at = transform().position();
  const double now = Now();
  const float tiltRange = std::clamp(spread, 0.0f, 1.0f) * 1.5707963f;
  for (int i = 0; i < count; ++i) {
    while (list.size() >= cap) list.pop_front();
    const float angle = Random01() * 6.2831853f;
    const float tilt = Random01() * tiltRange;
    const float across = std::sin(tilt);
    const glm::vec3 dir{across * std::cos(angle), std::cos(tilt), across * std::sin(angle)};
    Particle p;
    p.origin = at;
    p.velocity = dir * startSpeed + inheritVelocity;
    p.born = now;
    p.lifetime = std::max(startLifetime, 0.0f);
    p.spin = angle;  // any fixed per-particle angle will do
    list.push_back(p);
    ++m_Emitted;
  }
}

float ParticleSystem::AgeOf(const Particle& p) const { return static_cast<float>(Now() - p.born); }

glm::vec3 ParticleSystem::PositionOf(const Particle& p) const {
  const float t = std::max(AgeOf(p), 0.0f);
  // Velocity decays as e^(-k t); the buoyancy adds an upward speed that tends to b / k.
  const float k = std::max(drag, 0.0f);
  float travel = t;  // ∫ e^(-k s) ds over [0, t]
  float lift = 0.5f * t * t;  // ∫∫ of a constant 1 with that decay
  if (k > 1e-4f) {
    travel = (1.0f - std::exp(-k * t)) / k;
    lift = (t - travel) / k;
  }
  return p.origin + p.velocity * travel + glm::vec3(0.0f, buoyancy * lift, 0.0f);
}

namespace {
float LifeShare(float age, float lifetime) { return lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f; }
}  // namespace

float ParticleSystem::SizeOf(const Particle& p) const {
  return glm::mix(startSize, endSize, LifeShare(AgeOf(p), p.lifetime));
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
  return glm::mix(startColor, endColor, LifeShare(AgeOf(p), p.lifetime));
}

void ParticleSystem::Update() {
  std::deque<Particle>& list = *m_Particles;
  const double now = Now();
  // Emitted in order with one lifetime, the dead lead the list; a lifetime changed since can
  // leave a dead particle behind a live one for a while, which PositionOf and the draw treat
  // as fully faded.
  while (!list.empty() && now - list.front().born >= static_cast<double>(list.front().lifetime)) list.pop_front();
}

}  // namespace engine
