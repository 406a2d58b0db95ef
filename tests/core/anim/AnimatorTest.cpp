/*
 * Plays clips on a small bone rig in fixed time steps and checks the bone poses and the state the
 * animator reports. Many states hold the thigh at a single pitch, so that one angle tells which
 * state is showing or how far a blend has gone. A state's first frame shows it at time 0, so tests
 * that measure clip time run one frame more than the steps they count. The last two tests add
 * constraints, which are solved after the clip has posed the bones.
 */
#include "core/anim/Animator.h"
#include "core/anim/MultiParentConstraint.h"
#include "core/anim/TwoBoneIKConstraint.h"

#include <gtest/gtest.h>

#include "RigFixture.h"
#include "core/log/Log.h"

namespace openride::test {
namespace {

// States that pose the thigh at one pitch (degrees) each, held for their whole clip.
anim::AnimatorState pose(const std::string& name, float thighPitch, float length = 1) {
  anim::AnimatorState s;
  s.name = name;
  s.clip.name = name;
  s.clip.length = length;
  // Equal keys at both ends keep the pitch constant, so looping or the moment of sampling can't
  // change the angle a test reads.
  s.clip.eulerKey("Hips/Thigh", 0, {thighPitch, 0, 0}).eulerKey("Hips/Thigh", length, {thighPitch, 0, 0});
  return s;
}

class AnimatorTest : public RigFixture {
 protected:
  // Each test adds its states before the first frame; the first one added is the one that starts
  // playing.
  AnimatorTest() { animator = &rider->addComponent<anim::Animator>(); }

  // Frames of exactly `dt` seconds; the first frame shows a state at its start.
  void run(int frames, float dt = 0.05f) { engine.runFrames(frames, dt); }
  float thighPitch() const {
    float p = thigh->localEuler().x;
    // Brings angles above 180 back below zero, so a pitch of -40 reported as 320 reads as -40
    // again.
    return p > 180 ? p - 360 : p;
  }

  anim::Animator* animator = nullptr;
};

TEST_F(AnimatorTest, AClipPlaysItsKeysLoopsAndHolds) {
  anim::AnimatorState swing;
  swing.name = "Swing";
  swing.clip.length = 1;
  swing.clip.eulerKey("Hips/Thigh", 0, {0, 0, 0}).eulerKey("Hips/Thigh", 1, {80, 0, 0});
  swing.clip.positionKey("Hips", 0, {0, 1, 0}).positionKey("Hips", 1, {0, 0.8f, 0});
  animator->addState(swing);

  run(1);  // starts at time 0
  EXPECT_NEAR(thighPitch(), 0, 0.01f);
  // A quarter of the way along, the thigh is at 80 * 0.25 = 20 degrees and the hips have dropped
  // 0.2 * 0.25 = 0.05 from 1.
  run(5);  // 0.25 s
  EXPECT_NEAR(thighPitch(), 20, 0.05f);
  EXPECT_NEAR(hips->localPosition().y, 0.95f, 1e-4f);
  run(20);  // 1.25 s: a looping clip wraps round to 0.25 s
  EXPECT_NEAR(thighPitch(), 20, 0.05f);

  // Looping is switched off in mid-play at 1.25 s, which is already past the clip's end, so the
  // last key shows from then on.
  animator->states[0].clip.loop = false;
  run(20);  // 2.25 s: a clip that doesn't loop holds its last keys
  EXPECT_NEAR(thighPitch(), 80, 0.05f);
  // Normalized time counts clip lengths and is neither wrapped nor clamped: 45 steps of 0.05 s on
  // a one-second clip give 2.25.
  EXPECT_GT(animator->normalizedTime(), 2.0f);
}

TEST_F(AnimatorTest, RotationKeysTakeTheShortWayRoundAndUnkeyedChannelsAreLeftAlone) {
  anim::AnimatorState turn;
  turn.name = "Turn";
  // The short way from 350 to 10 degrees is 20 degrees through 0, so the middle is no rotation at
  // all; blending the plain numbers would give 180.
  turn.clip.eulerKey("Hips", 0, {0, 350, 0}).eulerKey("Hips", 1, {0, 10, 0});
  animator->addState(turn);
  // The clip has no position keys for the hips, so this value must come through the frames exactly
  // as set.
  hips->setLocalPosition({0, 1.3f, 0.2f});
  run(11);  // 0.5 s
  EXPECT_TRUE(approxEqual(hips->localRotation(), Quat::identity(), 0.05f)) << hips->localEuler();
  EXPECT_EQ(hips->localPosition(), (Vec3{0, 1.3f, 0.2f}));
}

TEST_F(AnimatorTest, CrossFadeBlendsFromOnePoseToTheOther) {
  animator->addState(pose("Riding", 0));
  animator->addState(pose("Idle", 60));
  run(1);
  // The fade counts as begun on the call itself, before another frame runs, and five steps of 0.05
  // s then bring it half way, to 30 degrees.
  animator->crossFade("Idle", 0.5f);
  EXPECT_TRUE(animator->isInTransition());
  run(5);  // 0.25 s of 0.5
  EXPECT_NEAR(animator->blendWeight(), 0.5f, 1e-4f);
  EXPECT_NEAR(thighPitch(), 30, 0.05f);
  run(5);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_NEAR(thighPitch(), 60, 0.05f);

  // Unlike crossFade, play switches without a blend, so a single frame shows the new pose in full.
  animator->play("Riding");
  run(1);
  EXPECT_NEAR(thighPitch(), 0, 0.05f);
}

TEST_F(AnimatorTest, AFadeCutShortCarriesOnFromThePoseItReached) {
  animator->addState(pose("Riding", 0));
  animator->addState(pose("Idle", 60));
  animator->addState(pose("Tuck", -40));
  run(1);
  animator->crossFade("Idle", 0.5f);
  run(5);
  ASSERT_NEAR(thighPitch(), 30, 0.05f);
  // The new fade starts from the 30 degrees on show, so its middle is (30 - 40) / 2 = -5; starting
  // from the full Idle pose would give 10.
  animator->crossFade("Tuck", 0.5f);
  run(5);  // half way from 30 to -40
  EXPECT_NEAR(thighPitch(), -5, 0.1f);
  run(5);
  EXPECT_NEAR(thighPitch(), -40, 0.05f);
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndTriggersAreUsedUp) {
  animator->parameters = {{"speed", anim::AnimatorParameterType::Float, 0, 0, false},
                          {"hop", anim::AnimatorParameterType::Trigger, 0, 0, false}};
  anim::AnimatorState idle = pose("Idle", 60);
  idle.transitions.push_back({"Riding", 0.1f, false, 1, {{"speed", anim::ConditionMode::Greater, 5}}});
  idle.transitions.push_back({"Hop", 0, false, 1, {{"hop", anim::ConditionMode::If, 0}}});
  anim::AnimatorState riding = pose("Riding", 0);
  // Leaving Idle takes a speed above 5 and coming back one below 1, so a speed in between keeps
  // whichever state is current.
  riding.transitions.push_back({"Idle", 0.1f, false, 1, {{"speed", anim::ConditionMode::Less, 1}}});
  anim::AnimatorState hop = pose("Hop", 20, 0.5f);
  // With no conditions to meet, the exit setting alone holds this transition back until the clip
  // has played through once.
  hop.transitions.push_back({"Idle", 0, true, 1, {}});  // back once the hop has played
  animator->addState(idle);
  animator->addState(riding);
  animator->addState(hop);

  run(2);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->setFloat("speed", 5);  // strictly above 5 is needed
  run(2);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->setFloat("speed", 12);
  // Four frames leave room for taking the transition and for its 0.1 s fade, which lasts two
  // frames.
  run(4);
  EXPECT_EQ(animator->currentStateName(), "Riding");
  EXPECT_NEAR(thighPitch(), 0, 0.05f);
  animator->setFloat("speed", 0);
  run(4);
  EXPECT_EQ(animator->currentStateName(), "Idle");

  animator->setTrigger("hop");
  run(1);
  EXPECT_EQ(animator->currentStateName(), "Hop");
  EXPECT_FALSE(animator->getBool("hop"));
  run(10);  // the half-second hop ends and the trigger, used up, doesn't start it again
  EXPECT_EQ(animator->currentStateName(), "Idle");
  // Runs on well past the hop's length, since a trigger left set would send Idle into Hop again.
  run(20);
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroHoldsThePose) {
  anim::AnimatorState swing;
  swing.name = "Swing";
  swing.clip.loop = false;
  swing.clip.eulerKey("Hips/Thigh", 0, {0, 0, 0}).eulerKey("Hips/Thigh", 1, {80, 0, 0});
  animator->addState(swing);
  animator->speed = 2;
  // Half of the one-second clip has played, so the thigh is half way to 80 degrees.
  run(6);  // 5 steps of 0.05 s at double speed: 0.5 s of clip
  EXPECT_NEAR(thighPitch(), 40, 0.05f);
  animator->speed = 0;
  run(10);
  EXPECT_NEAR(thighPitch(), 40, 0.05f);
  animator->speed = 1;
  // The state's speed works together with the animator's, here 1: five steps back take the clip
  // from 0.5 s to 0.25 s, which is 20 degrees.
  animator->states[0].speed = -1;  // states may play backwards
  run(5);
  EXPECT_NEAR(thighPitch(), 20, 0.05f);
}

TEST_F(AnimatorTest, InstallingTheStageTwiceStillAdvancesOnceAFrame) {
  // The other tests animate without this call, so the stage is already in place and this is a
  // second install.
  anim::AnimationSystem::install(engine);
  animator->addState(pose("Idle", 60, 10));
  run(11);
  // Multiplying by the clip's 10 s turns normalized time back into seconds; advancing twice a
  // frame would give about 1 instead of 0.5.
  EXPECT_NEAR(animator->normalizedTime() * 10, 0.5f, 1e-4f);
}

// The stage keeps its list of animators between frames: one made later, one
// switched off and on, and one destroyed must each be seen for what they are.
TEST_F(AnimatorTest, AnimatorsMadeSwitchedOrDestroyedAfterTheFirstFrameAreSeen) {
  animator->addState(pose("Idle", 20));
  run(1);
  SceneObject& second = object("Second");
  Transform& hips2 = bone("Hips", second.transform(), {0, 1, 0});
  // These bones have the same names as the rider's, and each animator must find its clip's paths
  // under its own object.
  Transform& thigh2 = bone("Thigh", hips2, {0.1f, 0, 0});
  auto& later = second.addComponent<anim::Animator>();
  later.addState(pose("Lifted", 45));
  run(1);
  EXPECT_NEAR(thigh2.localEuler().x, 45, 0.05f) << "an animator made after the first frame plays";

  second.setActive(false);
  later.play("Lifted");
  // Clears the pose by hand, so that any write by the switched-off animator would show as 45
  // degrees.
  thigh2.setLocalEuler({0, 0, 0});
  run(2);
  EXPECT_NEAR(thigh2.localEuler().x, 0, 0.05f) << "an inactive animator writes nothing";
  second.setActive(true);
  run(1);
  EXPECT_NEAR(thigh2.localEuler().x, 45, 0.05f);

  // The fixture's animator and bones belong to the rider, so only the second rig may be used from
  // here on.
  engine.destroy(*rider);
  run(3);
  EXPECT_NEAR(thigh2.localEuler().x, 45, 0.05f) << "the others play on past a destroyed one";
}

TEST_F(AnimatorTest, UnknownNamesAreReportedOnceAndChangeNothing) {
  log::Capture capture;
  animator->parameters = {{"speed", anim::AnimatorParameterType::Float, 0, 0, false}};
  animator->addState(pose("Idle", 60));
  run(1);
  for (int i = 0; i < 3; ++i) {
    animator->setFloat("sped", 3);
    // A parameter of another type is refused, not converted, so speed must still read 0 at the
    // end.
    animator->setInt("speed", 3);
    animator->crossFade("Idel", 0.2f);
  }
  run(1);
  EXPECT_EQ(capture.count("no parameter `sped`"), 1u);
  EXPECT_EQ(capture.count("is a float, not a int"), 1u);
  EXPECT_EQ(capture.count("no state `Idel`"), 1u);
  EXPECT_EQ(animator->getFloat("speed"), 0.0f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TheRigSolvesOnTopOfTheAnimatedPoseEveryFrame) {
  // A twin leg that only the clip moves shows where the animated foot is; the
  // constrained foot must sit half way from there to the target each frame,
  // neither lagging a frame behind the clip nor compounding the solves.
  Transform& twinHips = bone("TwinHips", rider->transform(), {0, 1, 0});
  // The twin's offsets must match those of the fixture's leg, or its foot wouldn't mark where the
  // clip alone puts the real one.
  Transform& twinThigh = bone("Thigh", twinHips, {0.1f, 0, 0});
  Transform& twinKnee = bone("Knee", twinThigh, {0, -0.5f, 0.02f});
  Transform& twinFoot = bone("Foot", twinKnee, {0, -0.5f, -0.02f});
  anim::AnimatorState swing;
  swing.name = "Swing";
  for (const char* leg : {"Hips/Thigh", "TwinHips/Thigh"})
    swing.clip.eulerKey(leg, 0, {0, 0, 0}).eulerKey(leg, 1, {-60, 0, 0});
  animator->addState(swing);

  SceneObject& holder = rigChild("leftFootIK");
  Transform& target = rigChild("Peg", {0.1f, 0.5f, 0.4f}).transform();
  auto& ik = holder.addComponent<anim::TwoBoneIKConstraint>();
  ik.data = {thigh, knee, foot, &target};
  // At full weight the foot would sit on the target whatever pose it started from. Half weight
  // shows the faults: solving on top of the last result would bring it three quarters of the way
  // by the second frame.
  ik.weight = 0.5f;
  for (int i = 0; i < 15; ++i) {
    run(1);
    Vec3 expected = Vec3::lerp(twinFoot.position(), target.position(), 0.5f);
    EXPECT_LT((foot->position() - expected).length(), 0.001f) << "frame " << i;
  }
}

TEST_F(AnimatorTest, AConstraintMovingABoneWhoseRotationAloneIsAnimatedDoesNotCreep) {
  anim::AnimatorState sway;
  sway.name = "Sway";
  // With no position keys here, the clip doesn't put the hips back in place after the constraint
  // has moved them.
  sway.clip.eulerKey("Hips", 0, {0, 0, -10}).eulerKey("Hips", 1, {0, 0, 10});
  animator->addState(sway);
  Transform& seat = rigChild("Seat", {0, 1.4f, 0.4f}).transform();
  auto& hipIK = rigChild("hipIK").addComponent<anim::MultiParentConstraint>();
  hipIK.data.constrainedObject = hips;
  hipIK.data.sourceObjects = {{&seat, 1}};
  // Half way from the hips' rest at (0, 1, 0) to the seat is (0, 1.2, 0.2). Starting each solve
  // from the last result would give a height of 1.3 on the second frame and creep on towards the
  // seat.
  hipIK.weight = 0.5f;
  for (int i = 0; i < 15; ++i) {
    run(1);
    EXPECT_TRUE(approxEqual(hips->position(), {0, 1.2f, 0.2f}, 1e-4f)) << "frame " << i << ": " << hips->position();
  }
}

}  // namespace
}  // namespace openride::test
