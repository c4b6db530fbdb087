/*
 * Checks how an animator drives a UI window through states, using triggers, bools and timed clips.
 * A test assigns a controller, calls Rebind to enter the first state, sets a parameter and runs
 * frames of 0.02 s before it reads the state and the window's look. Parameters take effect in a
 * frame, not when they are set. State hooks and clip events write to one shared journal, so their
 * order can be compared as a single list.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"

namespace {

using enginetest::Journal;
using uitest::UITest;

class AnimatorTest : public UITest {
 protected:
  // The canvas belongs to the base fixture and so already exists when this initialiser runs.
  engine::GameObject& window = engine::UIFactory::CreateObject(canvas.transform(), "window");
  // Puts a show and hide controller on the window. Rebind comes last because it starts the
  // controller assigned above: the window is hidden straight after it, before any frame. Unscaled
  // time keeps the clips running at time scale 0.
  engine::Animator& Animated(float show = 0.2f, float hide = 0.1f) {
    auto& a = window.AddComponent<engine::Animator>();
    a.controller = engine::AnimatorController::ShowHide(show, hide);
    a.updateMode = engine::Animator::UpdateMode::UnscaledTime;
    a.Rebind();
    return a;
  }
  // Needs a CanvasGroup on the window, as the pointer is used without a check.
  float Alpha() const { return window.GetComponent<engine::CanvasGroup>()->alpha; }
};

TEST_F(AnimatorTest, ShowAndHideTriggersPlayTheirClipsInRealTime) {
  engine::Animator& a = Animated();
  EXPECT_EQ(a.currentState(), "Hidden");
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(engine::CanvasGroup::InteractableAt(window));
  engine::Time::SetTimeScale(0.0f);  // the pause: windows still animate
  a.SetTrigger("Show");
  // This frame takes the transition, uses up the trigger and already advances the clip by 0.02 s.
  // The window accepts input from the start of the show, not from its end.
  Frames(1);
  EXPECT_EQ(a.currentState(), "Show");
  EXPECT_FALSE(a.IsTriggerSet("Show"));  // used up
  EXPECT_TRUE(engine::CanvasGroup::InteractableAt(window));
  Frames(4);  // 0.1 s into 0.2 s
  EXPECT_NEAR(Alpha(), 0.5f, 1e-4f);
  EXPECT_NEAR(window.transform().localScale().x, 0.95f, 1e-4f);
  // Twelve frames since the trigger make 0.24 s, which covers the 0.2 s clip and the frame that
  // leaves it.
  Frames(7);  // the clip ends, and the next frame leaves it
  EXPECT_EQ(a.currentState(), "Shown");
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  a.SetTrigger("Hide");
  Frames(1);
  EXPECT_EQ(a.currentState(), "Hide");
  // Input stops as soon as hiding begins, while the window is still partly visible.
  EXPECT_FALSE(engine::CanvasGroup::InteractableAt(window));
  Frames(10);
  EXPECT_EQ(a.currentState(), "Hidden");
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  // Switched off and on: it starts over, parameters cleared.
  a.SetTrigger("Show");
  // No frame has run since the trigger was set, so it is still pending. If it survived the switch,
  // the window would open by itself on its next frame.
  window.SetActive(false);
  window.SetActive(true);
  EXPECT_EQ(a.currentState(), "Hidden");
  EXPECT_FALSE(a.IsTriggerSet("Show"));
}

TEST_F(AnimatorTest, SlidingPanelsGlideInOnShowAndOutOnHide) {
  engine::GameObject& column = engine::UIFactory::CreateObject(window.transform(), "Column");
  engine::RectOf(column).anchoredPosition = {100.0f, 50.0f};
  auto& a = window.AddComponent<engine::Animator>();
  // The slide names a child, its resting position and the offset it is hidden at: 100 - 400 puts x
  // at -300.
  a.controller = engine::AnimatorController::ShowHide(0.2f, 0.2f, {{"Column", {100.0f, 50.0f}, {-400.0f, 0.0f}}});
  a.updateMode = engine::Animator::UpdateMode::UnscaledTime;
  a.Rebind();
  const auto x = [&] { return engine::RectOf(column).anchoredPosition.x; };
  Frames(1);
  EXPECT_FLOAT_EQ(x(), -300.0f) << "hidden: parked off to the left";
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  a.SetTrigger("Show");
  Frames(5);  // 0.1 s into the glide: an ease out is three quarters of the way
  // Ease out at half time is 1 - 0.5 * 0.5 = 0.75, which gives x 0; a linear glide would be at
  // -100. The alpha stays linear and is at 0.5.
  EXPECT_NEAR(x(), -300.0f + 400.0f * 0.75f, 2.0f);
  EXPECT_NEAR(Alpha(), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(window.transform().localScale().x, 1.0f) << "a sliding window does not grow";
  Frames(7);
  EXPECT_EQ(a.currentState(), "Shown");
  EXPECT_FLOAT_EQ(x(), 100.0f);
  EXPECT_FLOAT_EQ(engine::RectOf(column).anchoredPosition.y, 50.0f) << "the other axis is left alone";
  a.SetTrigger("Hide");
  Frames(5);  // leaving, it eases in: a quarter of the way out
  // Ease in at half time is 0.5 * 0.5 = 0.25, so x is 0 here as well, on the way out.
  EXPECT_NEAR(x(), 100.0f - 400.0f * 0.25f, 2.0f);
  EXPECT_FALSE(engine::CanvasGroup::InteractableAt(window));
  Frames(7);
  EXPECT_EQ(a.currentState(), "Hidden");
  EXPECT_FLOAT_EQ(x(), -300.0f);
}

// Records state hooks and takes the "Chime" animation event.
struct Recording : engine::StateMachineBehaviour {
  // Borrowed, not owned: the journal must outlive the behaviour.
  Journal* journal;
  explicit Recording(Journal* j) : journal(j) {}
  void OnStateEnter(engine::Animator&, const std::string& s) override { journal->push_back("enter " + s); }
  void OnStateExit(engine::Animator&, const std::string& s) override { journal->push_back("exit " + s); }
};
// Receives the clip events sent to its object. The journal pointer starts null and has to be set
// before the first "Chime" arrives.
struct Chimer : engine::Component, engine::AnimationEventReceiver {
  Journal* journal = nullptr;
  bool OnAnimationEvent(const engine::AnimationEvent& e) override {
    // False means the event was not taken; when no receiver takes it, the animator logs a warning.
    if (e.function != "Chime") return false;
    journal->push_back("chime " + e.stringParameter);
    return true;
  }
};

TEST_F(AnimatorTest, BoolsStateBehavioursAndAnimationEvents) {
  auto controller = std::make_shared<engine::AnimatorController>();
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Blink";
  clip->length = 0.1f;
  clip->loop = true;
  clip->events = {{0.0f, "Chime", "start"}, {0.05f, "Nobody", ""}};
  controller->AddState("Idle");
  // The recorder sits on Blink alone, so the journal shows nothing for entering or leaving Idle.
  controller->AddState("Blink", clip).behaviours.push_back(std::make_shared<Recording>(&journal));
  using Mode = engine::AnimatorCondition::Mode;
  // A bool is not used up as a trigger is, so the return path needs the opposite condition;
  // together the two make the state follow "Warn".
  controller->transitions.push_back({"Idle", "Blink", {{"Warn", Mode::If}}, false});
  controller->transitions.push_back({"Blink", "Idle", {{"Warn", Mode::IfNot}}, false});
  window.AddComponent<Chimer>().journal = &journal;
  auto& a = window.AddComponent<engine::Animator>();
  a.controller = controller;
  a.Rebind();
  engine::LogCapture log;
  a.SetBool("Warn", true);
  Frames(1);  // enters Blink; its event at 0 fires
  EXPECT_EQ(a.currentState(), "Blink");
  // Six frames make 0.12 s: the clip passes 0.05, wraps at 0.1 and fires its event at 0 again,
  // hence two chimes.
  Frames(5);  // 0.1 s more: the 0.05 event, then the loop's start again
  a.SetBool("Warn", false);
  Frames(1);
  EXPECT_EQ(a.currentState(), "Idle");
  // The enter hook runs before the clip's event at time 0, although both happen in the same frame.
  EXPECT_EQ(journal, (Journal{"enter Blink", "chime start", "chime start", "exit Blink"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Animation event \"Nobody\" of clip \"Blink\" on 'window' has no receiver"));
}

}  // namespace
