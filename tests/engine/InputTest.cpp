/*
 * Feeds raw input into the world's InputState and reads it back through the static Input calls.
 * What is fed takes effect at the next world step, so each test feeds, steps and then checks. A
 * step also ends what lasts a single frame, such as down and up flags, scroll and typed text. Axes
 * move by real time, so the step length decides the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"

namespace {

using engine::KeyCode;
using enginetest::EngineTest;

class InputTest : public EngineTest {
 protected:
  engine::InputState& in = world.input();
};

TEST_F(InputTest, KeysReadDownHeldAndUpPerFrame) {
  in.SetKey(KeyCode::Space, true);
  EXPECT_FALSE(engine::Input::GetKey(KeyCode::Space));  // fed input counts from the next frame
  world.Step(0.02f);
  EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(engine::Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(engine::Input::GetButtonDown("Jump"));
  // Without new input the key stays held, but its down flag lasts only the one frame.
  world.Step(0.02f);
  EXPECT_FALSE(engine::Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(engine::Input::GetButton("Jump"));
  in.SetKey(KeyCode::Space, false);
  world.Step(0.02f);
  EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(engine::Input::GetKey(KeyCode::Space));
  // A tap between two frames still reads as down and up.
  in.SetKey(KeyCode::Return, true);
  in.SetKey(KeyCode::Return, false);
  world.Step(0.02f);
  EXPECT_TRUE(engine::Input::GetButtonDown("Submit"));
  EXPECT_TRUE(engine::Input::GetButtonUp("Submit"));
  EXPECT_FALSE(engine::Input::GetButton("Submit"));
}

TEST_F(InputTest, AxisFollowsSensitivityGravityAndSnapInRealTime) {
  engine::Time::SetTimeScale(0.0f);  // axes still move while paused
  in.SetKey(KeyCode::RightArrow, true);
  world.Step(0.1f);
  EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), 0.3f, 1e-5f);  // sensitivity 3/s
  EXPECT_EQ(engine::Input::GetAxisRaw("Horizontal"), 1.0f);
  world.Step(0.5f);
  // 0.3 plus 3 x 0.5 would be 1.8; the axis is held at 1.
  EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 1.0f);
  in.SetKey(KeyCode::RightArrow, false);
  world.Step(0.1f);
  EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), 0.7f, 1e-5f);  // gravity 3/s
  // Snapping drops the 0.7 to 0 before the axis moves on by 3 x 0.1, giving -0.3. Without it the
  // result would be 0.4.
  in.SetKey(KeyCode::A, true);  // the other way: snaps through 0
  world.Step(0.1f);
  EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
  // A is still held from the step before, so left and right now pull against each other.
  in.SetKey(KeyCode::D, true);  // both ways cancel out
  world.Step(0.02f);
  EXPECT_EQ(engine::Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, OverrideReplacesKeysUntilCleared) {
  in.SetKey(KeyCode::UpArrow, true);
  in.SetAxisOverride("Vertical", -0.4f);
  world.Step(0.02f);
  // UpArrow is held and would read 1, but the override wins in both the smoothed and the raw
  // value.
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), -0.4f);
  EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw("Vertical"), -0.4f);
  in.ClearAxisOverride("Vertical");
  world.Step(0.02f);
  // The key was never released, so it counts again as soon as the override is gone.
  EXPECT_EQ(engine::Input::GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsReportedOnce) {
  engine::LogCapture log;
  EXPECT_EQ(engine::Input::GetAxis("Throttle"), 0.0f);
  EXPECT_FALSE(engine::Input::GetButton("Throttle"));
  // Two reads of the same unknown name, through different calls, give one error.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(InputTest, VirtualButtonsAndTouchesHaveFramePhases) {
  in.SetButton("HandBrake", true);
  in.BeginTouch(7, {10, 10});
  world.Step(0.02f);
  EXPECT_TRUE(engine::Input::GetButtonDown("HandBrake"));
  ASSERT_EQ(engine::Input::touchCount(), 1);
  // Touches are read by index, so the touch with id 7 is found at 0.
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
  in.MoveTouch(7, {15, 10});
  world.Step(0.02f);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Moved);
  // The change since the previous frame: 15 - 10 = 5.
  EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).deltaPosition.x, 5.0f);
  world.Step(0.02f);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Stationary);
  in.EndTouch(7);
  in.SetButton("HandBrake", false);
  world.Step(0.02f);
  // An ended touch is still listed for one frame, so that the Ended phase can be read, and is gone
  // after the next step.
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
  EXPECT_TRUE(engine::Input::GetButtonUp("HandBrake"));
  world.Step(0.02f);
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

}  // namespace

namespace {

TEST_F(InputTest, PointerScrollAndTextCountFromTheNextFrame) {
  EXPECT_FALSE(in.mousePresent());
  in.SetPointerPosition({120.0f, 40.0f});
  in.AddScroll({0.0f, 1.0f});
  in.AddScroll({0.0f, 2.0f});
  in.AddText("k");
  in.AddText("\xe3\x81\x82");  // one Japanese character, as UTF-8
  EXPECT_EQ(engine::Input::inputString(), "");
  world.Step(0.02f);
  EXPECT_TRUE(engine::Input::mousePresent());
  EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(120.0f, 40.0f));
  // Scroll fed between two steps adds up: 1 + 2 = 3. Text is joined in the order it was added.
  EXPECT_EQ(engine::Input::mouseScrollDelta(), glm::vec2(0.0f, 3.0f));
  EXPECT_EQ(engine::Input::inputString(), "k\xe3\x81\x82");
  // One frame only for scroll and text; the position stays until moved or cleared.
  in.SetPointerPosition({std::nanf(""), 0.0f});  // refused
  world.Step(0.02f);
  EXPECT_EQ(engine::Input::mouseScrollDelta(), glm::vec2(0.0f));
  EXPECT_EQ(engine::Input::inputString(), "");
  EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(120.0f, 40.0f));
  in.ClearPointer();
  in.AddText("lost");
  in.ReleaseAll();  // focus lost: typed text not yet read goes too
  world.Step(0.02f);
  EXPECT_FALSE(engine::Input::mousePresent());
  EXPECT_EQ(engine::Input::inputString(), "");
}

}  // namespace
