/*
 * Simulates particles in world space and emits new ones while playing. Each step ages, moves and
 * removes the live particles first, then turns the elapsed time into a count for burst, which
 * draws directions from random01. Without clearing, a stop ends emission only and simulate carries
 * on with what is left.
 */
#include "core/render/ParticleSystem.h"

#include <cmath>

#include "core/math/MathUtil.h"
#include "core/scene/Transform.h"
#include "core/time/Time.h"

namespace openride::render {

void ParticleSystem::onStart() {
  // Mixing in the instance id gives systems with different ids different random sequences.
  seed_ ^= static_cast<std::uint32_t>(instanceId());
  if (playOnStart) play();
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  playTime_ = 0;
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  emitDebt_ = 0;
  if (clearParticles) particles_.clear();
}

float ParticleSystem::random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleSystem::burst(int count) {
  const Transform& t = transform();
  Vec3 origin = t.position();
  float cone = math::clamp(spread, 0.f, 180.f) * math::kDeg2Rad;
  for (int i = 0; i < count; ++i) {
    if (particleLimit <= 0) return;
    if (static_cast<int>(particles_.size()) >= particleLimit) particles_.erase(particles_.begin());
    // A direction inside the cone about local +z, uniform over its cap.
    float cosA = 1 - random01() * (1 - std::cos(cone));
    float sinA = std::sqrt(std::max(0.f, 1 - cosA * cosA));
    float phi = random01() * 2 * math::kPi;
    Vec3 local{sinA * std::cos(phi), sinA * std::sin(phi), cosA};
    Particle p;
    p.position = origin;
    p.velocity = t.toWorldDirection(local) * speed;
    p.lifetime = lifetime > 0 ? lifetime : 0.01f;
    p.size = size;
    particles_.push_back(p);
  }
}

void ParticleSystem::onUpdate() { simulate(Time::delta()); }

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  const Vec3 g{0, -9.81f * gravity, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  playTime_ += dt;
  // Carries fractions between frames: at 10 per second and 0.016 s steps the debt grows by 0.16,
  // reaches 1.12 on the seventh step, emits one and keeps 0.12.
  emitDebt_ += emissionRate * dt;
  int due = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(due);
  burst(due);
  if (!looping && playTime_ >= duration) playing_ = false;
}

Color ParticleSystem::colorOf(const Particle& p) const {
  return Color::lerp(color, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.f);
}

float ParticleSystem::sizeOf(const Particle& p) const {
  float t = p.lifetime > 0 ? math::clamp01(p.age / p.lifetime) : 1.f;
  return p.size * math::lerpUnclamped(1.f, endSizeFactor, t);
}

}  // namespace openride::render
