// The tricks on the moto from its template, its nose held up at set angles:
// the pitch becomes progress, the chosen limbs go to their poses on the bike
// and back, the constraints blend by the progress, a foot is pressed onto the
// road where there is one, and a trick may turn the handlebar itself.
#include <gtest/gtest.h>

#include "game/rider/ChangeTrick.h"
#include "game/rider/HandController.h"
#include "game/rider/ManobrasMD.h"
#include "game/rider/TricksController.h"
#include "tests/game/rider/RiderFixture.h"

namespace openride::rider::test {
namespace {

constexpr int kOneHand = 0;  // AfterValue from 25 degrees: the right hand up and open
constexpr int kFootDown = 1;  // WheelieAngle 15 to 45: the left foot to the road, the bars turned

struct TrickBike : RiderOnMoto {
  TricksController* tricks = nullptr;

  TrickBike() {
    // The bike is held where the test puts it.
    bike->setEnabled(false);
    bike->rb->setKinematic(true);
    tricks = bike->object().componentInSubtree<TricksController>();
  }
  ManobrasMD& trick(int index) const { return *tricks->tricks[static_cast<std::size_t>(index)]; }
  void noseUp(float degrees) { bike->transform().setRotation(Quat::euler(-degrees, 0, 0)); }
  void choose(int index) {
    ChangeTrick screen;  // the trick buttons' component reaches the local bike
    screen.SelectTrick(index);
  }
};

TEST(Tricks, OnlyTheChosenTrickIsActiveAndTheChoiceReachesItFromTheScreen) {
  TrickBike b;
  ASSERT_EQ(b.tricks->tricks.size(), 2u);
  EXPECT_FALSE(b.trick(kOneHand).object().isActiveOwn());
  EXPECT_FALSE(b.trick(kFootDown).object().isActiveOwn());
  b.choose(kFootDown);
  EXPECT_EQ(b.tricks->Active.value(), kFootDown);
  EXPECT_TRUE(b.trick(kFootDown).object().isActiveOwn());
  b.choose(kOneHand);
  EXPECT_FALSE(b.trick(kFootDown).object().isActiveOwn());
  EXPECT_TRUE(b.trick(kOneHand).object().isActiveOwn());
  b.choose(-1);
  EXPECT_FALSE(b.trick(kOneHand).object().isActiveOwn());
}

TEST(Tricks, WheelieAngleProgressFollowsThePitchBetweenStartAndEnd) {
  TrickBike b;
  b.choose(kFootDown);
  ManobrasMD& t = b.trick(kFootDown);
  t.start = 30;
  t.end = 60;
  struct Case {
    float pitch, progress;
  } cases[] = {{45, 0.5f}, {20, 0}, {60, 1}, {75, 1}, {36, 0.2f}};
  for (const Case& c : cases) {
    b.noseUp(c.pitch);
    b.world.frame();
    EXPECT_NEAR(t.progress, c.progress, 1e-3f) << c.pitch;
    EXPECT_EQ(t.onTrick, c.progress > 0) << c.pitch;
  }
}

TEST(Tricks, AfterValueTakesAThirdOfASecondUpAndAsLongDown) {
  TrickBike b;
  b.choose(kOneHand);
  ManobrasMD& t = b.trick(kOneHand);
  anim::TwoBoneIKConstraint& arm = b.twoBone("rightHandIK");
  b.noseUp(30);
  b.world.frame();
  // The first posed frame blends the arm in by the small progress, not from 0 or 1.
  EXPECT_NEAR(t.progress, 3 * bike::test::BikeWorld::kFrame, 1e-4f);
  EXPECT_NEAR(arm.weight, t.progress, 1e-6f);
  int frames = 1;
  while (t.progress < 1 && frames < 100) {
    b.world.frame();
    ++frames;
  }
  EXPECT_EQ(frames, 20) << "1/3 s of 60 Hz frames";
  b.noseUp(0);
  frames = 0;
  while (t.progress > 0 && frames < 100) {
    b.world.frame();
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_FALSE(t.onTrick);
  EXPECT_FLOAT_EQ(arm.weight, 1) << "at rest the constraint pulls fully";
}

TEST(Tricks, ThePoseMovesTheLimbToTheBikeAndTheRestPoseComesBack) {
  TrickBike b;
  b.choose(kOneHand);
  ManobrasMD& t = b.trick(kOneHand);
  Limb& limb = t.limbs.at(0);
  Transform& target = limb.limbToMove->transform();
  Transform* handles = target.parent();
  const Vec3 rest = target.localPosition();
  ASSERT_EQ(handles, &b.bike->motoGeometry.handles->transform());
  b.noseUp(30);
  b.world.frame();
  ASSERT_TRUE(t.onTrick);
  EXPECT_EQ(target.parent(), &b.bike->transform());
  EXPECT_TRUE(approxEqual(target.position(), limb.moveTo->transform().position(), 1e-4f));
  EXPECT_TRUE(limb.hand->isHandOpen);
  EXPECT_FALSE(b.ik->enabled()) << "the trick holds the body, not the IK";
  EXPECT_TRUE(b.anim->disable);

  // Choosing the same trick again changes nothing: the pose stays.
  b.choose(kOneHand);
  EXPECT_TRUE(t.onTrick);

  // Another choice takes the trick off and puts the rider back at rest.
  b.choose(-1);
  EXPECT_FALSE(t.onTrick);
  EXPECT_EQ(target.parent(), handles);
  EXPECT_TRUE(approxEqual(target.localPosition(), rest, 1e-4f));
  EXPECT_FALSE(limb.hand->isHandOpen);
  EXPECT_TRUE(b.ik->enabled());
  EXPECT_FALSE(b.anim->disable);
  EXPECT_FLOAT_EQ(limb.tIk->weight, 1);
}

TEST(Tricks, TheFootFindsTheRoadJustBelowItsPoseAndKeepsThePoseOverAGap) {
  struct Case {
    float poseHeight;  // of the foot's pose above the road (m)
    bool onRoad;
  } cases[] = {{0.03f, true}, {0.05f, true}, {0.1f, false}, {2.0f, false}};
  for (const Case& c : cases) {
    TrickBike b;
    b.choose(kFootDown);
    ManobrasMD& t = b.trick(kFootDown);
    Limb* foot = nullptr;
    for (Limb& l : t.limbs) {
      if (l.willTouchGround) foot = &l;
    }
    ASSERT_NE(foot, nullptr);
    b.noseUp(30);
    // Raise or lower the bike until the pose is at the wanted height.
    b.bike->transform().setPosition(b.bike->transform().position() +
                                    Vec3{0, c.poseHeight - foot->moveTo->transform().position().y, 0});
    b.world.frame();
    ASSERT_TRUE(t.onTrick);
    const Vec3 pose = foot->moveTo->transform().position();
    const Vec3 at = foot->limbToMove->transform().position();
    if (c.onRoad) {
      EXPECT_NEAR(at.y, 0.05f, 1e-3f) << c.poseHeight << ": the sole's thickness above the road";
      EXPECT_NEAR(at.x, pose.x, 1e-3f);
    } else {
      EXPECT_TRUE(approxEqual(at, pose, 1e-4f)) << c.poseHeight;
    }
  }
}

TEST(Tricks, ATrickThatHoldsTheBarsTurnsThemByItsProgress) {
  TrickBike b;
  b.choose(kFootDown);
  ManobrasMD& t = b.trick(kFootDown);
  ASSERT_TRUE(t.willDisableHandles);
  Transform& bars = b.bike->motoGeometry.handles->transform();
  b.noseUp(30);  // half way from 15 to 45
  b.world.frame();
  EXPECT_TRUE(b.bike->disableHandles);
  EXPECT_LT(Quat::angle(bars.localRotation(), Quat::angleAxis(0.5f * t.handleRotationWhenDisabled, b.bike->RotationAxis)),
            0.01f);
  b.noseUp(0);
  b.world.frame();
  EXPECT_FALSE(b.bike->disableHandles) << "back at rest the physics step steers the bars again";
}

TEST(Tricks, ACrashDropsTheChosenTrick) {
  TrickBike b;
  b.choose(kOneHand);
  b.noseUp(30);
  b.world.frame();
  ASSERT_TRUE(b.trick(kOneHand).onTrick);
  b.crash->dislodged = true;
  b.world.frame();
  EXPECT_EQ(b.tricks->Active.value(), -1);
  EXPECT_FALSE(b.trick(kOneHand).object().isActiveOwn());
  EXPECT_FALSE(b.trick(kOneHand).onTrick);
}

}  // namespace
}  // namespace openride::rider::test
