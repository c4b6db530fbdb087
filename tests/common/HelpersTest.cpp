/*
 * Checks small shared helpers: calling handlers that may be unset, picking a random list element,
 * testing layer masks, changing a colour's alpha and naming layers. The tests that draw random
 * numbers or create objects first make a GameContext and enter it through a ContextScope, because
 * that state belongs to the current context. The others need no context.
 */
#include "common/ActionExtentions.h"
#include "common/ArrayExtensions.h"
#include "common/Layer.h"
#include "common/MaskExtentions.h"
#include "common/PhysicsLayers.h"
#include "common/UIExtentions.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;

TEST(SafeInvoke, RunsWhenSetAndNothingOtherwise) {
  std::function<void()> none;
  ActionExtentions::SafeInvoke(none);  // nothing happens
  int sum = 0;
  std::function<void(int)> one = [&](int v) { sum += v; };
  std::function<void(int, const std::string&)> two = [&](int v, const std::string& s) { sum += v + static_cast<int>(s.size()); };
  ActionExtentions::SafeInvoke(one, 3);
  ActionExtentions::SafeInvoke(two, 4, std::string("abc"));
  // 3 from the first handler, then 4 plus the 3 letters of "abc".
  EXPECT_EQ(sum, 10);
}

TEST(SafeInvoke, HandlerMayClearItsOwnField) {
  struct Window {
    std::function<void(int)> OnClose;
    std::string seen;
  } w;
  // Captured by value, so the string lives inside the handler. Clearing OnClose destroys the
  // stored handler, and the next line still reads the string: that works only if SafeInvoke runs a
  // copy of the function.
  std::string captured = "kept alive";
  w.OnClose = [&w, captured](int v) {
    w.OnClose = nullptr;  // destroys the stored function mid-call
    w.seen = captured + std::to_string(v);
  };
  ActionExtentions::SafeInvoke(w.OnClose, 1);
  EXPECT_EQ(w.seen, "kept alive1");
  EXPECT_FALSE(w.OnClose);
}

// RandomChoice draws from the current context, so one is entered for each test. `context` stands
// first so that it outlives the scope that refers to it.
class RandomChoiceTest : public ::testing::Test {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
};

// The list can be passed by reference or as a pointer that may be null. Both calls log one error
// and return the element type's default: a null pointer for pointers, a colour of zeros for Color.
TEST_F(RandomChoiceTest, EmptyOrNoneLogsAndAnswersTheDefault) {
  LogCapture log;
  std::vector<const std::string*> empty;
  EXPECT_EQ(ArrayExtensions::RandomChoice(empty), nullptr);
  const std::vector<Color>* none = nullptr;
  EXPECT_EQ(ArrayExtensions::RandomChoice(none), (Color{0, 0, 0, 0}));
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "List is null or empty"));
}

TEST_F(RandomChoiceTest, SingleElementAndUniformOverTheWholeList) {
  EXPECT_EQ(ArrayExtensions::RandomChoice(std::vector<int>{42}), 42);
  const std::vector<int> list{0, 1, 2, 3, 4};
  std::map<int, int> counts;
  for (int i = 0; i < 10000; ++i) ++counts[ArrayExtensions::RandomChoice(list)];
  ASSERT_EQ(counts.size(), 5u);  // the last element is reachable too
  // 10000 draws over 5 values make 2000 each. The standard deviation is about 40, so the margin of
  // 200 is five times that and leaves room for chance but not for a skewed choice.
  for (const auto& [value, n] : counts) EXPECT_NEAR(n, 2000, 200) << value;
}

TEST_F(RandomChoiceTest, SameSeedSameChoicesAndContextsAreSeparate) {
  const std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto draw = [&] {
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) out.push_back(ArrayExtensions::RandomChoice(list));
    return out;
  };
  common::Random::Current().Seed(1234);
  const auto first = draw();
  {
    // Random::Current() follows the innermost scope, so the seed and draws in this block belong to
    // `other`. The same seed must give the same 20 choices there, and again in the outer context
    // once the block ends.
    engine::GameContext other;  // drawing elsewhere does not move this context's sequence
    engine::ContextScope s(other);
    common::Random::Current().Seed(1234);
    EXPECT_EQ(draw(), first);
  }
  common::Random::Current().Seed(1234);
  EXPECT_EQ(draw(), first);
}

TEST(LayerInMask, BitOfTheLayerModulo32) {
  struct Case {
    std::int32_t mask;
    int layer;
    bool expected;
  };
  // The layer is taken modulo 32 into 0 to 31, also when it is negative: 32 becomes 0, -1 becomes
  // 31, -2 becomes 30 and -33 becomes 31. The mask is signed, so layer 31 makes it negative, and a
  // mask of -1 has each layer set.
  const Case cases[] = {
      {1, 0, true},
      {1, 1, false},
      {1 << 10, 10, true},
      {static_cast<std::int32_t>(0x80000000u), 31, true},  // the sign bit is layer 31
      {1, 32, true},                                       // wraps
      {static_cast<std::int32_t>(0x80000000u), -1, true},  // negative wraps to 31
      {1 << 30, -2, true},
      {-1, -33, true},
      {0, 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskExtentions::LayerInMask(c.mask, c.layer), c.expected) << c.mask << " " << c.layer;
}

// Adds nothing to Graphic; it only gives SetAlpha a component to work on.
struct Swatch : engine::Graphic {};

TEST(SetAlpha, KeepsTheColourAndChangesOnlyAlpha) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  Swatch& g = engine::GameObject::Create("swatch").AddComponent<Swatch>();
  g.color = {0.2f, 0.4f, 0.6f, 1.0f};
  UIExtentions::SetAlpha(g, 0.25f);
  EXPECT_EQ(g.color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
}

TEST(Layer, ConvertsToItsNumber) {
  const Layer road = PhysicsLayers::Road;
  // The conversion is implicit, so a Layer can go wherever an int layer number is expected.
  const int n = road;
  EXPECT_EQ(n, 10);
  EXPECT_EQ(PhysicsLayers::FromName("Grass"), PhysicsLayers::Grass);
  // An unknown name gives an empty result, not a default layer that could be mistaken for a real
  // one.
  EXPECT_FALSE(PhysicsLayers::FromName("Lava"));
  EXPECT_EQ(PhysicsLayers::NameOf(PhysicsLayers::Border), "Border");
  engine::LayerNames names;
  // Fills the empty table, so it must run before names are looked up or turned into a mask.
  PhysicsLayers::NameLayers(names);
  EXPECT_EQ(names.Find("ResetDrift"), PhysicsLayers::ResetDrift);
  EXPECT_TRUE(MaskExtentions::LayerInMask(names.Mask({"Car", "Border"}), PhysicsLayers::Border));
}

}  // namespace
