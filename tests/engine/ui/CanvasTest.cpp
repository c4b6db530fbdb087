/*
 * Checks how a canvas scales, lays out, orders, hit-tests and colours the UI objects below it.
 * Each test builds a small tree with the fixture's helpers and reads results straight away: no
 * frames run, so values must follow the current fields on each read. Positions start at the top
 * left with y growing downwards. Layout is in canvas units, and the scale factor turns those into
 * screen pixels.
 */
#include <gtest/gtest.h>

#include "../EngineFixture.h"
#include "platform/engine/ui/UI.h"

namespace {

using engine::Canvas;
using engine::Rect;
using engine::RectTransform;

class CanvasTest : public enginetest::EngineTest {
 protected:
  void Screen(int w, int h) {
    world.application().screenWidth = w;
    world.application().screenHeight = h;
  }
  // Makes a root that fills the screen, with a reference size of 1000 x 500, so a screen of that
  // size has scale 1.
  Canvas& MakeCanvas(const char* name = "Canvas") {
    auto& go = world.CreateObject(name);
    go.AddComponent<RectTransform>().Stretch();
    Canvas& c = go.AddComponent<Canvas>();
    c.referenceResolution = {1000.0f, 500.0f};
    return c;
  }
  RectTransform& Child(engine::Component& parent, const char* name) {
    return world.CreateObject(name, &parent.transform()).AddComponent<RectTransform>();
  }
};

// Compares the top-left corner and the size, not two corners.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.min.x, x, 1e-3f);
  EXPECT_NEAR(r.min.y, y, 1e-3f);
  EXPECT_NEAR(r.size.x, w, 1e-3f);
  EXPECT_NEAR(r.size.y, h, 1e-3f);
}

TEST_F(CanvasTest, ScaleFactorBlendsWidthAndHeightOnALogScale) {
  struct Case {
    int w, h;
    float match, expected;
  };
  const Case cases[] = {
      {1000, 500, 0.5f, 1.0f},  {2000, 1000, 0.5f, 2.0f},  // the reference and twice it
      {2000, 500, 0.0f, 2.0f},  {2000, 500, 1.0f, 1.0f},   // wider: width or height decides
      {2000, 500, 0.5f, 1.41421f},                          // halfway on the log scale: sqrt 2
      {1000, 500, 7.0f, 1.0f},                              // out-of-range match is clamped
  };
  Canvas& canvas = MakeCanvas();
  // One canvas serves all the cases, so a scale kept from an earlier screen size would show up as
  // a failure.
  for (const Case& c : cases) {
    Screen(c.w, c.h);
    canvas.matchWidthOrHeight = c.match;
    // The scale is 2^((1 - m) * log2(w / 1000) + m * log2(h / 500)). For 2000 x 500 and m 0.5 that
    // is 2^0.5, about 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
  }
  // A constant scale above 0 overrides the screen size; setting it back to 0 below returns to the
  // computed one.
  canvas.constantScale = 3.0f;
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 3.0f);
  Screen(0, 0);  // no screen yet: nothing divides by zero
  canvas.constantScale = 0.0f;
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
}

TEST_F(CanvasTest, AnchorsPivotSizeAndScaleLayOutTheTree) {
  Screen(2000, 1000);  // scale 2: the canvas is 1000 x 500 units
  Canvas& canvas = MakeCanvas();
  ExpectRect(canvas.GetComponent<RectTransform>()->rect(), 0, 0, 1000, 500);

  RectTransform& panel = Child(canvas, "panel");
  // The first argument is both anchor and pivot. The panel's bottom middle sits at (500, 500 -
  // 20), so its left is 500 - 150 = 350 and its top is 480 - 80 = 400.
  panel.Place({0.5f, 1.0f}, {0.0f, -20.0f}, {300.0f, 80.0f});  // 20 above the bottom middle
  ExpectRect(panel.rect(), 350, 400, 300, 80);
  ExpectRect(panel.screenRect(), 700, 800, 600, 160);

  RectTransform& fill = Child(panel, "fill");
  // From the panel's 350, 400, 300 x 80: left 350 + 10, top 400 + 5, width 300 - 10 - 20 and
  // height 80 - 5 - 15.
  fill.Stretch(10, 5, 20, 15);  // margins left, top, right, bottom
  ExpectRect(fill.rect(), 360, 405, 270, 60);

  RectTransform& corner = Child(panel, "corner");
  corner.anchorMin = corner.anchorMax = {1.0f, 0.0f};  // top-right of the panel
  // With the pivot in the same corner the box grows left and down from (650, 400), so its left
  // edge is 650 - 40 = 610.
  corner.pivot = {1.0f, 0.0f};
  corner.sizeDelta = {40.0f, 30.0f};
  ExpectRect(corner.rect(), 610, 400, 40, 30);

  // Scaling the panel about its pivot (its bottom middle) takes the children along.
  panel.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
  // The pivot at (500, 480) stays put while 300 x 80 shrinks to 150 x 40. The corner box halves
  // too and still touches the panel's right edge, now at 575.
  ExpectRect(panel.rect(), 425, 440, 150, 40);
  ExpectRect(corner.rect(), 555, 440, 20, 15);
  panel.transform().SetLocalScale({0.0f, 0.0f, 1.0f});  // a window before its show animation
  // At scale 0 everything collapses onto the pivot, with sizes of 0 and still finite positions.
  ExpectRect(fill.rect(), 500, 480, 0, 0);

  // A UI object with no canvas above lays out against nothing and is never drawn.
  RectTransform& stray = world.CreateObject("stray").AddComponent<RectTransform>();
  EXPECT_EQ(stray.canvas(), nullptr);
  // The default box of 100 x 100 is centred on a parent of no size, which puts its corner at -50.
  ExpectRect(stray.rect(), -50, -50, 100, 100);
}

TEST_F(CanvasTest, DrawOrderAndHitsGoThroughTheTreeTopmostFirst) {
  Screen(1000, 500);
  Canvas& back = MakeCanvas("back");
  Canvas& front = MakeCanvas("front");
  front.sortingOrder = 5;
  back.sortingOrder = 0;
  // Adds an image placed from its parent's top-left corner. The return type is spelled out because
  // a lambda would otherwise return a copy instead of a reference.
  auto image = [&](engine::Component& parent, const char* name, glm::vec2 at, glm::vec2 size) -> engine::Image& {
    RectTransform& r = Child(parent, name);
    r.Place({0.0f, 0.0f}, at, size);
    return r.gameObject().AddComponent<engine::Image>();
  };
  engine::Image& floor = image(back, "floor", {0, 0}, {1000, 500});
  engine::Image& panel = image(front, "panel", {100, 100}, {200, 200});
  engine::Image& button = image(panel, "button", {0, 0}, {50, 50});  // at 100,100 on screen
  engine::Image& label = image(panel, "label", {0, 0}, {50, 50});
  label.raycastTarget = false;
  auto names = [](const std::vector<engine::Graphic*>& list) {
    std::vector<std::string> out;
    for (const auto* g : list) out.push_back(g->name());
    return out;
  };
  // A parent is drawn before its children, and siblings in the order they were created, so the
  // label covers the button.
  EXPECT_EQ(names(front.DrawOrder()), (std::vector<std::string>{"panel", "button", "label"}));
  ASSERT_EQ(Canvas::InDrawOrder(world).size(), 2u);
  EXPECT_EQ(Canvas::InDrawOrder(world).front(), &back);

  using V = std::vector<std::string>;
  EXPECT_EQ(names(Canvas::Raycast(world, {110, 110})), (V{"button", "panel", "floor"}));  // label lets hits through
  // The button ends at 150 on screen, while the panel reaches from 100 to 300.
  EXPECT_EQ(names(Canvas::Raycast(world, {250, 250})), (V{"panel", "floor"}));
  EXPECT_EQ(names(Canvas::Raycast(world, {300, 300})), (V{"floor"}));  // the far edge is outside
  // The group covers the panel and everything below it, so the button stops taking hits as well.
  panel.gameObject().AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
  EXPECT_EQ(names(Canvas::Raycast(world, {110, 110})), (V{"floor"}));
  button.gameObject().SetActive(false);
  // Leaving hits and leaving the drawing are separate: the inactive button is gone, but the panel
  // and label are still drawn though they take no hits.
  EXPECT_EQ(names(front.DrawOrder()), (V{"panel", "label"}));
  front.sortingOrder = -1;  // now drawn first, hit last
  EXPECT_EQ(Canvas::InDrawOrder(world).front(), &front);
  (void)floor;
}

TEST_F(CanvasTest, DrawColourIsColourTimesTintFadedByTheGroupsAbove) {
  Canvas& canvas = MakeCanvas();
  RectTransform& window = Child(canvas, "window");
  auto& outer = window.gameObject().AddComponent<engine::CanvasGroup>();
  RectTransform& row = Child(window, "row");
  auto& inner = row.gameObject().AddComponent<engine::CanvasGroup>();
  auto& text = row.gameObject().AddComponent<engine::Text>("<b>Lap</b>");
  text.color = {1.0f, 0.5f, 0.0f, 0.8f};
  text.tint = {0.5f, 1.0f, 1.0f, 1.0f};
  outer.alpha = 0.5f;
  inner.alpha = 0.5f;
  const engine::Color c = text.drawColor();
  // Colour times tint gives 0.5, 0.5 and 0; alpha is 0.8 * 1, then halved once by each of the two
  // groups to 0.2.
  EXPECT_EQ(c, (engine::Color{0.5f, 0.5f, 0.0f, 0.2f}));
  EXPECT_EQ(text.text, "<b>Lap</b>");  // plain text, kept as typed
  // A disabled group no longer fades anything, which leaves 0.8 * 0.5 = 0.4.
  inner.SetEnabled(false);
  EXPECT_FLOAT_EQ(text.drawColor().a, 0.4f);
  outer.interactable = false;
  // The row is blocked by the group on the window above it. The block reaches down the tree and
  // not up, so the canvas stays interactable.
  EXPECT_FALSE(engine::CanvasGroup::InteractableAt(row.gameObject()));
  EXPECT_TRUE(engine::CanvasGroup::InteractableAt(canvas.gameObject()));
}

}  // namespace
