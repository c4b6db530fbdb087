/*
 * Checks a camera rig that follows a car and a holder beneath it that carries the view. The rig
 * moves toward the car's position plus its velocity, while the holder turns and shakes on its own.
 * The tests supply the car through a callback, change its values between steps, and read the
 * transforms after each step. With no car the rig waits; the first frame with one makes it jump
 * there, and only later frames move it smoothly.
 */
#include "presentation/CameraController.h"
#include "presentation/CameraTrigger.h"

#include "platform/engine/CameraShaker.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace {

using presentation::CameraController;

class CameraTest : public ::testing::Test {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  // Empty means there is no car yet. The callback returns the current value, so a change made in a
  // test is seen at the camera's next read.
  std::optional<CameraController::Target> car;
  // Counts the calls to the callback, which shows whether a value came from the camera's cache.
  int reads = 0;

  engine::GameObject& rig = world.CreateObject("Camera rig");
  engine::GameObject& holder = world.CreateObject("Camera holder", &rig.transform());

  CameraController& MakeCamera() {
    holder.transform().SetLocalPosition({0.0f, 3.0f, -6.0f});
    auto& camera = rig.AddComponent<CameraController>();
    camera.CameraHolder = holder;
    camera.SetTargetSource([this] {
      ++reads;
      return car;
    });
    return camera;
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
};

// A yaw of 90 degrees faces +x, since 0 faces +z.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

TEST_F(CameraTest, WaitsForTheCarThenJumpsToItOnce) {
  auto& camera = MakeCamera();
  rig.transform().SetPosition({5.0f, 0.0f, 5.0f});
  Frames(10);
  EXPECT_EQ(rig.transform().position(), glm::vec3(5.0f, 0.0f, 5.0f));  // no car: the rig stays
  // Zero marks a camera that has not found its car; the jump sets the real value.
  EXPECT_EQ(camera.SqrMinDistance, 0.0f);
  EXPECT_EQ(camera.TargetPoint(), rig.transform().position());

  // The velocity is added whole, as if for one second ahead: (100, 0, 0) plus (0, 0, 30) puts the
  // rig at (100, 0, 30).
  car = CameraController::Target{{100.0f, 0.0f, 0.0f}, Yaw(90.0f), {0.0f, 0.0f, 30.0f}};
  Frames(1);
  // The routine ran this frame: rig at the car + its velocity, holder turned as the car.
  EXPECT_NEAR(glm::distance(rig.transform().position(), glm::vec3(100.0f, 0.0f, 30.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(std::abs(glm::dot(holder.transform().rotation(), Yaw(90.0f))), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(camera.SqrMinDistance, 0.2f);  // twice the value, not its square
}

TEST_F(CameraTest, TargetIsPositionPlusVelocityReadOncePerFrame) {
  auto& camera = MakeCamera();
  car = CameraController::Target{{0.0f, 0.0f, 0.0f}, Yaw(0.0f), {0.0f, 0.0f, 0.0f}};
  Frames(1);
  EXPECT_EQ(camera.TargetPoint(), glm::vec3(0.0f));  // a standing car: its position
  car->velocity = {0.0f, 2.0f, 30.0f};
  Frames(1);
  // The count is taken after the frame has run, so its own read is already in it and a further one
  // would show.
  const int before = reads;
  const glm::vec3 first = camera.TargetPoint();
  EXPECT_EQ(first, glm::vec3(0.0f, 2.0f, 30.0f));  // includes the vertical part
  // The car moves without a step between, so the camera must keep answering with the point it
  // worked out for this frame.
  car->position = {50.0f, 0.0f, 0.0f};
  EXPECT_EQ(camera.TargetPoint(), first);  // cached for the frame
  EXPECT_EQ(reads, before);
}

TEST_F(CameraTest, FollowClosesTheFrameFractionAndNeverOvershoots) {
  auto& camera = MakeCamera();
  car = CameraController::Target{{0.0f, 0.0f, 0.0f}, Yaw(0.0f), {0.0f, 0.0f, 0.0f}};
  Frames(1);
  car->position = {100.0f, 0.0f, 0.0f};
  Frames(1);
  EXPECT_NEAR(rig.transform().position().x, 2.0f, 1e-3f);  // 0.02 of a 100 m gap
  // Without the clamp a factor of 15 on the remaining 98 m would throw the rig to x = 1472; the
  // extra frame shows that it also stays once it has arrived.
  camera.SetPositionSpeed = 50.0f;  // 0.3 s frame x 50: a factor of 15, clamped to 1
  Frames(1, 0.3f);
  EXPECT_NEAR(rig.transform().position().x, 100.0f, 1e-3f);
  Frames(1, 0.3f);
  EXPECT_NEAR(rig.transform().position().x, 100.0f, 1e-3f);
}

TEST_F(CameraTest, HolderTurnsTowardTheWayOfTravelOnlyWhenEnabled) {
  auto& camera = MakeCamera();
  car = CameraController::Target{{0.0f, 0.0f, 0.0f}, Yaw(30.0f), {0.0f, 0.0f, 0.0f}};
  Frames(1);
  // The rig trails behind on the x axis, so the way to its target is +x, a yaw of 90. With
  // rotation off the holder keeps the car's first yaw of 30.
  car->velocity = {20.0f, 0.0f, 0.0f};  // the target moves off to +x
  Frames(50);
  EXPECT_NEAR(std::abs(glm::dot(holder.transform().rotation(), Yaw(30.0f))), 1.0f, 1e-5f);  // off: kept

  camera.EnableRotation = true;
  camera.SetRotationSpeed = 5.0f;
  Frames(200);
  EXPECT_NEAR(std::abs(glm::dot(holder.transform().rotation(), Yaw(90.0f))), 1.0f, 1e-3f);
}

// Height is dropped before the direction is used, so straight up counts as no direction and gives
// the identity, and (3, 1, 0) faces plain +x.
TEST(CameraRotation, ZeroDirectionIsIdentityAndBlendsTakeTheShortWay) {
  EXPECT_EQ(CameraController::FlatLookRotation(glm::vec3(0.0f)), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(CameraController::FlatLookRotation(glm::vec3(0.0f, 5.0f, 0.0f)), glm::quat(1, 0, 0, 0));
  const glm::quat east = CameraController::FlatLookRotation({3.0f, 1.0f, 0.0f});
  EXPECT_NEAR(std::abs(glm::dot(east, Yaw(90.0f))), 1.0f, 1e-5f);

  // The same target given with either sign blends the same way.
  const glm::quat from = Yaw(10.0f), to = Yaw(80.0f);
  const glm::quat a = CameraController::ShortNlerp(from, to, 0.5f);
  // Negating a quaternion leaves its rotation unchanged but would send a plain blend the long way
  // round. Halfway from 10 to 80 degrees is a turn of 35 either way.
  const glm::quat b = CameraController::ShortNlerp(from, -to, 0.5f);
  EXPECT_NEAR(glm::dot(a, b), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(a), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::degrees(glm::angle(a * glm::inverse(from))), 35.0f, 0.5f);
}

TEST_F(CameraTest, ShakeMovesTheHolderAndSettlesBack) {
  MakeCamera();
  auto& trigger = rig.AddComponent<presentation::CameraTrigger>();
  car = CameraController::Target{{0.0f, 0.0f, 0.0f}, Yaw(0.0f), {0.0f, 0.0f, 0.0f}};
  Frames(2);
  const glm::vec3 base = holder.transform().localPosition();
  // Fading in and out takes 0.4 s, or 20 frames. The first check comes after 10 frames, in the
  // middle of the shake, and the second after 30, well past its end.
  trigger.FadeOnTime = 0.2f;
  trigger.FadeOutTime = 0.2f;
  trigger.ShakeCamera();
  Frames(10);
  EXPECT_GT(glm::distance(holder.transform().localPosition(), base), 1e-4f);
  Frames(20);
  // The comparison is exact, so the shake must put back the original position and leave no small
  // remainder to build up over many shakes.
  EXPECT_EQ(holder.transform().localPosition(), base);
}

TEST_F(CameraTest, CopyKeepsItsSettingsAndWaitsForTheCarAfresh) {
  auto& camera = MakeCamera();
  camera.SetPositionSpeed = 3.0f;
  camera.EnableRotation = true;
  car = CameraController::Target{{100.0f, 0.0f, 0.0f}, Yaw(90.0f), {0.0f, 0.0f, 30.0f}};
  Frames(2);
  // The original must have left its starting state, or finding the copy in that state would prove
  // nothing.
  ASSERT_FLOAT_EQ(camera.SqrMinDistance, 0.2f);
  ASSERT_NE(camera.CurrentFrame, -1);

  CameraController* copy = world.Instantiate(camera);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->SetPositionSpeed, 3.0f);
  EXPECT_TRUE(copy->EnableRotation);
  // Settings are copied, but what the camera learned while running is not. A copied distance or
  // frame number would make the copy skip its jump or trust an old target.
  EXPECT_EQ(copy->SqrMinDistance, 0.0f);
  EXPECT_EQ(copy->CurrentFrame, -1);
  ASSERT_TRUE(copy->CameraHolder);
  EXPECT_NE(copy->CameraHolder.Get(), &holder);  // its own holder, in the copied rig
  const int readsBefore = reads;
  Frames(1);  // the copy's routine finds the car (through the copied source) and jumps to it
  EXPECT_GT(reads, readsBefore);
  EXPECT_FLOAT_EQ(copy->SqrMinDistance, 0.2f);
  EXPECT_NEAR(glm::distance(copy->transform().position(), glm::vec3(100.0f, 0.0f, 30.0f)), 0.0f, 1e-3f);
}

}  // namespace
