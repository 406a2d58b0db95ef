#pragma once
// The bike-like assembly the physics benchmark steps: a box body and two
// sphere wheels on joints that let the wheels spin only, resting on a ground
// plane. Shared by the world built through our layer and by the raw-Bullet baseline.
namespace openride::bullet {

struct BenchBikeShape {
  /// Body box edge lengths (metres).
  float bodyWidth = 0.4f, bodyHeight = 0.6f, bodyLength = 1.6f;
  /// Body mass (kg).
  float bodyMass = 150;
  /// Wheel radius (metres) and mass (kg).
  float wheelRadius = 0.35f;
  float wheelMass = 15;
  /// Wheel centres ahead of and behind the body centre (metres), and below it.
  float wheelBase = 0.75f;
  float wheelDrop = 0.35f;
  /// Starting speed along +z (m/s): rolling bikes never fall asleep, as ridden ones don't.
  float rollingSpeed = 5;
  /// Spacing between neighbouring bikes on the ground (metres).
  float spacing = 3;

  /// Height of the body centre above the ground when the wheels touch it (metres).
  float rideHeight() const { return wheelRadius + wheelDrop; }
};

}  // namespace openride::bullet
