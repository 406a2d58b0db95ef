#pragma once
// How an input axis follows a button or key: held input drives it towards
// its end at |target| x sensitivity per second, released input lets it fall
// back to 0 at gravity per second. The controls feed it button sums, so a
// target of 2 (throttle held) moves twice as fast as a target of 1.

namespace openride::bike {

/// The new axis value. `target` is the raw reading, `current` the axis now,
/// `sensitivity` and `gravity` in axis units per second, `dt` in seconds.
/// A raw follow takes the target itself, which may lie outside [-1, 1].
float followAxis(float target, float current, float sensitivity, float gravity, float dt, bool raw);

}  // namespace openride::bike
