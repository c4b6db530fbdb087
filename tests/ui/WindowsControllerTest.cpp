#include "UIFixture.h"

#include "ui/SoundControllerInUI.h"
#include "ui/WindowWithShowHideAnimators.h"
#include "ui/WindowsController.h"

namespace {

using ui::SimpleWindow;
using ui::Window;
using ui::WindowsController;
using uitest::GameUITest;

class WindowsTest : public GameUITest {
 protected:
  SimpleWindow& MakeWindow(const std::string& name, bool animated = true) {
    engine::GameObject& go = engine::UIFactory::CreateObject(canvas.transform(), name);
    engine::RectOf(go).Stretch();
    if (animated) {
      auto& a = go.AddComponent<engine::Animator>();
      a.controller = engine::AnimatorController::ShowHide(0.2f, 0.2f);
      a.updateMode = engine::Animator::UpdateMode::UnscaledTime;
    }
    return go.AddComponent<SimpleWindow>();
  }
  // A scene's window system: a main window and three more, all active at first.
  void MakeScene() {
    main = &MakeWindow("Main");
    a = &MakeWindow("A");
    b = &MakeWindow("B");
    c = &MakeWindow("C");
    backButton = &engine::UIFactory::CreateButton(canvas.transform(), "Back", "Back").gameObject();
    auto& go = world.CreateObject("Windows");
    controller = &go.AddComponent<WindowsController>();
    controller->MainWindow = engine::Ref<Window>(main);
    controller->BackButton = engine::Ref<engine::GameObject>(backButton);
  }
  Window* Named(char n) const {
    switch (n) {
      case 'M': return main;
      case 'A': return a;
      case 'B': return b;
      case 'C': return c;
    }
    return nullptr;
  }
  std::string History() const {
    std::string out;
    for (const auto& w : controller->WindowsHistory) out += w->name();
    return out;
  }
  std::string Current() const { return controller->CurrentWindow() ? controller->CurrentWindow()->name() : "-"; }

  SimpleWindow *main = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
  engine::GameObject* backButton = nullptr;
  WindowsController* controller = nullptr;
};

TEST_F(WindowsTest, HistoryThroughOpenBackAndCloseSequences) {
  // Steps: "oX" opens window X, "b" is OnBack, "e" is Escape pressed (one frame down, one up),
  // "p" is pad button 1 pressed, "f" a frame. After all steps: the current window, the
  // history oldest first, and whether the back button is on.
  struct Case {
    std::vector<std::string> steps;
    std::string current, history;
    bool backButton;
  };
  const Case cases[] = {
      {{}, "Main", "", false},
      {{"oA"}, "A", "A", true},
      {{"oA", "oB"}, "B", "AB", true},
      {{"oA", "oB", "b"}, "A", "A", true},
      {{"oA", "b"}, "Main", "", false},                // back from the first window: main again
      {{"oA", "oA"}, "A", "A", true},                  // the current window again: nothing
      {{"oA", "oB", "oA"}, "A", "ABA", true},          // earlier windows may come again
      {{"oA", "oB", "oA", "b", "b"}, "A", "A", true},  // back through the duplicate
      {{"oA", "e"}, "A", "A", true},                   // keys skipped in the frame after an open...
      {{"oA", "f", "e"}, "Main", "", false},           // ...and read after it
      {{"oA", "oB", "f", "p"}, "A", "A", true},        // pad button 1 is back too
      {{"f", "e"}, "Main", "", false},                 // nothing to go back from on the main window
      {{"b"}, "Main", "", false},                      // OnBack on main: main opens again
      {{"oM"}, "Main", "", false},                     // the main window is never in the history
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.steps));
    MakeScene();
    Frames(1);  // the controller starts: main opens
    for (const std::string& s : k.steps) {
      if (s[0] == 'o') controller->OpenWindow(Named(s[1]));
      if (s == "b") controller->OnBack();
      if (s == "e") Tap(engine::KeyCode::Escape);
      if (s == "p") Tap(engine::KeyCode::JoystickButton1);
      if (s == "f") Frames(1);
    }
    Frames(1);
    EXPECT_EQ(Current(), k.current);
    EXPECT_EQ(History(), k.history);
    EXPECT_EQ(backButton->activeSelf(), k.backButton);
    for (Window* w : {Named('M'), Named('A'), Named('B'), Named('C')}) engine::Destroy(w->gameObject());
    engine::Destroy(controller->gameObject());
    engine::Destroy(*backButton);
    Frames(1);
  }
}

TEST_F(WindowsTest, WindowsFadeInAfterTheFirstDelayAndSwitchOffAfterHiding) {
  MakeScene();
  EXPECT_FALSE(a->gameObject().activeSelf());  // every window went off at the controller's creation
  engine::Time::SetTimeScale(0.0f);            // the pause: windows still work in real time
  Frames(1);
  controller->OpenWindow(a);
  EXPECT_TRUE(a->gameObject().activeSelf());
  engine::Animator* animator = a->animator();
  ASSERT_NE(animator, nullptr);
  Frames(14);  // 0.28 s: still waiting for the first show
  EXPECT_EQ(animator->currentState(), "Hidden");
  EXPECT_FALSE(engine::CanvasGroup::InteractableAt(a->gameObject()));
  Frames(2);
  EXPECT_TRUE(a->IsInitialized);
  EXPECT_EQ(animator->currentState(), "Show");
  controller->OpenWindow(b);  // A hides...
  Frames(10);
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_NE(animator->currentState(), "Shown");
  Frames(6);  // ...and is off 0.3 s after the hide
  EXPECT_FALSE(a->gameObject().activeSelf());
  controller->OnBack();  // A again: no wait this time, the trigger is set at once
  EXPECT_TRUE(animator->IsTriggerSet("Show"));
  // Closed and opened again within the hide delay: it stays on.
  controller->OpenWindow(c);
  Frames(5);
  controller->OnBack();
  Frames(20);
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_EQ(animator->currentState(), "Shown");
}

TEST_F(WindowsTest, ShowAndHideSoundsPlayAlsoWithoutAnAnimatorAndACloseDuringTheFirstWait) {
  MakeScene();
  SimpleWindow& plain = MakeWindow("Plain", false);
  plain.ShowClip = Clip("WindowShow");
  plain.HideClip = Clip("WindowHide");
  Frames(1);
  controller->OpenWindow(&plain);
  Frames(5);  // 0.1 s: still in the first wait, nothing played
  EXPECT_EQ(ui::SoundControllerInUI::Instance(), nullptr);
  controller->OnBack();  // closing during the wait still plays the hide sound
  ASSERT_NE(ui::SoundControllerInUI::Instance(), nullptr);
  EXPECT_EQ(ui::SoundControllerInUI::Instance()->SourcePool[0]->clip->name, "WindowHide");
  Frames(16);
  EXPECT_FALSE(plain.gameObject().activeSelf());
  EXPECT_FALSE(plain.IsInitialized);  // the first show never completed: the next one waits
  controller->OpenWindow(&plain);
  Frames(16);
  EXPECT_EQ(ui::SoundControllerInUI::Instance()->SourcePool.back()->clip->name, "WindowShow");
}

TEST_F(WindowsTest, GuardsForNoneDestroyedWindowsAndAnEarlyOpen) {
  MakeScene();
  controller->BackButton = {};
  engine::LogCapture log;
  controller->OpenWindow(nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OpenWindow was given no window"));
  controller->OpenWindow(b);  // before the controller's first frame
  Frames(1);
  EXPECT_EQ(Current(), "B");  // the main window does not open over it
  EXPECT_FALSE(main->gameObject().activeSelf());
  controller->OpenWindow(c);
  engine::Destroy(b->gameObject());
  Frames(1);
  EXPECT_EQ(History(), "C");  // the destroyed window left the history
  engine::Destroy(c->gameObject());
  Frames(1);
  EXPECT_EQ(Current(), "-");
  EXPECT_FALSE(controller->HasWindowsHistory());
  controller->OnBack();
  EXPECT_EQ(Current(), "Main");

  // A window with its own back action keeps it on every back key.
  int custom = 0;
  a->CustomBackAction = [&] { ++custom; };
  controller->OpenWindow(a);
  Frames(1);
  Tap(engine::KeyCode::Escape);
  Tap(engine::KeyCode::Escape);
  EXPECT_EQ(custom, 2);
  EXPECT_EQ(Current(), "A");
  controller->OnBack(true);  // told to ignore it
  EXPECT_EQ(Current(), "Main");

  // The singleton's slot is free once its instance is gone.
  engine::GameObject& duplicate = world.CreateObject("Windows 2");
  engine::Ref<engine::GameObject> duplicateRef(duplicate);
  duplicate.AddComponent<WindowsController>();
  EXPECT_FALSE(duplicateRef);  // a second controller destroys itself
  engine::Destroy(controller->gameObject());
  Frames(1);
  EXPECT_EQ(WindowsController::Instance(), nullptr);
  auto& next = world.CreateObject("Windows 3").AddComponent<WindowsController>();
  EXPECT_EQ(WindowsController::Instance(), &next);
}

}  // namespace
