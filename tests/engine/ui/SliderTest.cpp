// The slider: a pointer press and drag set the value under the pointer, the left and right keys
// step it while it is selected, and only the user's own changes reach onUserChange.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UIFixture.h"

namespace {

using engine::KeyCode;

class SliderTest : public uitest::UITest {
 protected:
  // 400 wide from x 100 to 500, 40 tall from y 200: x 100 is 0, x 500 is 1.
  engine::Slider& slider = Make("volume", {100, 200});
  std::vector<float> heard;

  SliderTest() {
    slider.onUserChange.AddListener([this](float v) { heard.push_back(v); });
  }
  engine::Slider& Make(const std::string& name, glm::vec2 at) {
    engine::Slider& s = engine::UIFactory::CreateSlider(canvas.transform(), name);
    engine::RectOf(s).Place({0.0f, 0.0f}, at, {400, 40});
    return s;
  }
  void Pointer(glm::vec2 at) {
    world.input().SetPointerPosition(at);
    Frames(1);
  }
  void Down(bool down) {
    world.input().SetKey(KeyCode::Mouse0, down);
    Frames(1);
  }
};

TEST_F(SliderTest, PressingAndDraggingFollowThePointerAlsoPastTheEnds) {
  Pointer({200, 220});
  Down(true);  // a quarter along
  EXPECT_NEAR(slider.value(), 0.25f, 1e-4f);
  EXPECT_EQ(Selected(), "volume");
  Pointer({400, 300});  // still held, below the slider: follows x
  EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
  Pointer({900, 220});  // past the right end
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  Pointer({950, 220});  // still at the end: no change, no notice
  Down(false);
  Pointer({300, 220});  // released: moving does nothing
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_NEAR(heard[0], 0.25f, 1e-4f);
  EXPECT_NEAR(heard[1], 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(heard[2], 1.0f);

  // A press that starts elsewhere and is dragged over the slider does not move it.
  heard.clear();
  Pointer({300, 600});
  Down(true);
  Pointer({300, 220});
  Down(false);
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, TheSideKeysStepItWhileSelectedAndUpAndDownStillNavigate) {
  engine::Slider& other = Make("music", {100, 400});
  slider.SetValue(0.35f);
  slider.Select();
  Tap(KeyCode::RightArrow);  // onto the step grid: 0.4
  EXPECT_NEAR(slider.value(), 0.4f, 1e-4f);
  Tap(KeyCode::LeftArrow);
  Tap(KeyCode::LeftArrow);
  EXPECT_NEAR(slider.value(), 0.2f, 1e-4f);
  EXPECT_EQ(Selected(), "volume");  // the keys did not move the selection sideways
  slider.SetValue(1.0f);
  Tap(KeyCode::RightArrow);  // against the end: nothing
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_NEAR(heard[2], 0.2f, 1e-4f);
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(Selected(), "music");
  EXPECT_FLOAT_EQ(other.value(), 0.0f);
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);  // the other slider's keys leave this one be
}

TEST_F(SliderTest, CodeSetsTheValueClampedAndSilently) {
  struct Case {
    float set, value;
  };
  for (const Case c : {Case{0.6f, 0.6f}, Case{-2.0f, 0.0f}, Case{7.0f, 1.0f}, Case{std::nanf(""), 1.0f}}) {
    slider.SetValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.value) << c.set;
  }
  EXPECT_TRUE(heard.empty());
  // A slider that is not interactable takes neither the pointer nor the keys.
  slider.interactable = false;
  Pointer({150, 220});
  Down(true);
  Down(false);
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, TrackFillAndHandleFollowTheValue) {
  slider.SetValue(0.5f);
  const engine::Rect track = slider.TrackRect();
  EXPECT_FLOAT_EQ(track.min.x, 100.0f);
  EXPECT_FLOAT_EQ(track.size.x, 400.0f);
  EXPECT_NEAR(track.center().y, 220.0f, 1e-3f);
  EXPECT_NEAR(track.size.y, 40.0f * slider.trackThickness, 1e-3f);
  EXPECT_FLOAT_EQ(slider.FillRect().size.x, 200.0f);
  const engine::Rect handle = slider.HandleRect();
  EXPECT_NEAR(handle.center().x, 300.0f, 1e-3f);
  EXPECT_NEAR(handle.center().y, 220.0f, 1e-3f);
  EXPECT_FLOAT_EQ(slider.ValueAt(handle.center()), 0.5f);
}

}  // namespace
