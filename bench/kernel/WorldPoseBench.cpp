// A rider's frame of pose work on a rig of 50 bones (a spine of six, two arms
// of four, five fingers of three on each hand, two legs of three): the body
// moved by physics, every bone's local rotation written by a clip, then four
// two-bone chains read (root, mid and tip positions and rotations) and turned
// in world space, parents first. The kept world poses against the same work
// with every world value walked up the parent chain from local values, in the
// same run: `ratio` is kept / walked.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "core/scene/Engine.h"

namespace openride {
namespace {

using Clock = std::chrono::steady_clock;

struct RiderRig {
  Engine engine;
  Transform& body = engine.createObject("Body").transform();
  std::vector<Transform*> bones;
  std::vector<std::array<Transform*, 3>> chains;  // root, mid, tip

  Transform& bone(Transform& parent, const Vec3& at) {
    Transform& t = engine.createObject("Bone" + std::to_string(bones.size()), &parent).transform();
    t.setLocalPosition(at);
    bones.push_back(&t);
    return t;
  }
  Transform& segment(Transform& from, int count, const Vec3& step) {
    Transform* at = &from;
    for (int i = 0; i < count; ++i) at = &bone(*at, step);
    return *at;
  }

  RiderRig() {
    Transform& chest = segment(body, 6, {0, 0.1f, 0});
    for (float side : {-1.0f, 1.0f}) {
      Transform& shoulder = bone(chest, {side * 0.15f, 0, 0});
      Transform& upper = bone(shoulder, {side * 0.1f, 0, 0});
      Transform& fore = bone(upper, {side * 0.3f, 0, 0});
      Transform& hand = bone(fore, {side * 0.25f, 0, 0});
      for (int f = 0; f < 5; ++f) segment(hand, 3, {side * 0.03f, 0, 0.01f * static_cast<float>(f - 2)});
      chains.push_back({&upper, &fore, &hand});
      Transform& thigh = bone(body, {side * 0.1f, -0.1f, 0});
      Transform& shin = bone(thigh, {0, -0.45f, 0});
      Transform& foot = bone(shin, {0, -0.45f, 0});
      chains.push_back({&thigh, &shin, &foot});
    }
  }
};

// The world values from local ones, up the chain on every call.
Vec3 walkedPosition(const Transform& t) {
  Vec3 p = t.localPosition();
  for (const Transform* at = t.parent(); at; at = at->parent())
    p = at->localRotation() * Vec3::scale(at->localScale(), p) + at->localPosition();
  return p;
}
Quat walkedRotation(const Transform& t) {
  return t.parent() ? (walkedRotation(*t.parent()) * t.localRotation()).normalized() : t.localRotation();
}

struct Kept {
  static Vec3 position(const Transform& t) { return t.position(); }
  static Quat rotation(const Transform& t) { return t.rotation(); }
  static void setRotation(Transform& t, const Quat& r) { t.setRotation(r); }
};
struct Walked {
  static Vec3 position(const Transform& t) { return walkedPosition(t); }
  static Quat rotation(const Transform& t) { return walkedRotation(t); }
  static void setRotation(Transform& t, const Quat& r) {
    t.setLocalRotation(t.parent() ? walkedRotation(*t.parent()).inverse() * r : r);
  }
};

template <class Pose> void riderFrame(RiderRig& rig, int frame) {
  const float f = static_cast<float>(frame);
  rig.body.setPositionAndRotation({f * 0.01f, 1, f * 0.2f}, Quat::euler(2, f * 0.5f, 10));
  for (std::size_t i = 0; i < rig.bones.size(); ++i)
    rig.bones[i]->setLocalRotation(Quat::euler(5 + static_cast<float>(i % 7), f * 0.1f, 3));
  Vec3 sum;
  for (auto& [root, mid, tip] : rig.chains) {
    const Vec3 a = Pose::position(*root), b = Pose::position(*mid), c = Pose::position(*tip);
    const Quat turn = Quat::angleAxis(3, b - a);
    Pose::setRotation(*root, turn * Pose::rotation(*root));
    Pose::setRotation(*mid, turn * Pose::rotation(*mid));
    Pose::setRotation(*tip, Pose::rotation(*tip));
    sum = sum + c;
  }
  benchmark::DoNotOptimize(sum);
}

template <class Work> double micros(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_RiderRigPoses(benchmark::State& state) {
  RiderRig kept, walked;
  double keptUs = 0, walkedUs = 0;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    keptUs += micros([&] { riderFrame<Kept>(kept, frame); });
    walkedUs += micros([&] { riderFrame<Walked>(walked, frame); });
  }
  state.counters["bones"] = static_cast<double>(kept.bones.size());
  state.counters["kept_us"] = keptUs / static_cast<double>(state.iterations());
  state.counters["walked_us"] = walkedUs / static_cast<double>(state.iterations());
  state.counters["ratio"] = keptUs / walkedUs;
}

BENCHMARK(BM_RiderRigPoses)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride
