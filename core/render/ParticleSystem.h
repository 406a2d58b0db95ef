#pragma once
// Small sprites thrown out of a point (smoke, sparks, exhaust), simulated in
// the world and drawn as camera-facing billboards. Emission follows the
// object's forward axis within a cone.
#include <cstdint>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Vec3.h"
#include "core/scene/Component.h"

namespace openride::render {

struct Particle {
  Vec3 position;  // world, metres
  Vec3 velocity;  // metres per second
  float age = 0;  // seconds
  float lifetime = 1;
  float size = 0.2f;
};

class ParticleSystem : public Component {
 public:
  OPENRIDE_COMPONENT(ParticleSystem)

  /// Starts emitting when the scene starts.
  bool playOnStart = true;
  /// Keeps emitting; otherwise stops after `duration` seconds.
  bool looping = true;
  float duration = 5;
  /// Particles per second while playing.
  float emissionRate = 10;
  /// Seconds each particle lives.
  float lifetime = 2;
  /// Metres per second along the emission direction.
  float speed = 2;
  /// Billboard side (metres).
  float size = 0.2f;
  /// Growth of the size over a particle's life (multiplier at the end).
  float endSizeFactor = 2;
  Color color{1, 1, 1, 0.8f};
  /// Colour at the end of life (usually transparent).
  Color endColor{1, 1, 1, 0};
  /// Multiplier of gravity (9.81 m/s² down); negative rises like smoke.
  float gravity = 0;
  /// Half-angle of the emission cone (degrees).
  float spread = 15;
  /// The oldest particles make room beyond this count.
  int particleLimit = 500;

  template <class F>
  void describe(F& f) {
    f("playOnStart", playOnStart);
    f("looping", looping);
    f("duration", duration);
    f("emissionRate", emissionRate);
    f("lifetime", lifetime);
    f("speed", speed);
    f("size", size);
    f("endSizeFactor", endSizeFactor);
    f("color", color);
    f("endColor", endColor);
    f("gravity", gravity);
    f("spread", spread);
    f("particleLimit", particleLimit);
  }

  void play();
  /// Stops emitting; live particles finish their life unless `clearParticles`.
  void stop(bool clearParticles = false);
  void clear() { particles_.clear(); }
  /// Emitting now.
  bool isPlaying() const { return playing_; }
  /// Emitting or with particles still alive.
  bool busy() const { return playing_ || !particles_.empty(); }
  void setEmissionRate(float perSecond) { emissionRate = perSecond < 0 ? 0 : perSecond; }
  /// Throws out `count` particles at once.
  void burst(int count);

  const std::vector<Particle>& particles() const { return particles_; }
  /// Colour and size of a particle at its age.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  void onStart() override;
  void onUpdate() override;
  /// Advances the simulation by `dt` seconds (what onUpdate does with the frame time).
  void simulate(float dt);

 private:
  float random01();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float playTime_ = 0;
  float emitDebt_ = 0;
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace openride::render
