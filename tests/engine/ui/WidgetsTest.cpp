#include <gtest/gtest.h>

#include "UIFixture.h"

namespace {

using engine::KeyCode;
using engine::MoveDirection;
using uitest::UITest;

class WidgetsTest : public UITest {};

TEST_F(WidgetsTest, KeysMoveTheSelectionByGeometry) {
  // a   b   c
  // d       e      (f is off: not interactable)
  ButtonAt("a", {100, 100});
  ButtonAt("b", {500, 100});
  engine::Button& c = ButtonAt("c", {900, 100});
  ButtonAt("d", {100, 400});
  ButtonAt("e", {900, 380});
  ButtonAt("f", {500, 400}).interactable = false;
  struct Case {
    const char* from;
    KeyCode key;
    const char* to;
  };
  const Case cases[] = {
      {"a", KeyCode::RightArrow, "b"}, {"b", KeyCode::RightArrow, "c"}, {"c", KeyCode::RightArrow, "c"},
      {"a", KeyCode::DownArrow, "d"},  {"c", KeyCode::DownArrow, "e"},  {"b", KeyCode::DownArrow, "e"},
      {"d", KeyCode::RightArrow, "e"},  // past f, which is not interactable, and not up to b
      {"e", KeyCode::LeftArrow, "d"},
      {"e", KeyCode::UpArrow, "c"},    {"d", KeyCode::UpArrow, "a"},    {"b", KeyCode::LeftArrow, "a"},
      {"a", KeyCode::D, "b"},          {"d", KeyCode::W, "a"},          // WASD too
  };
  for (const Case& k : cases) {
    events.SetSelected(engine::GameObject::Find(k.from)->GetComponent<engine::Selectable>());
    Tap(k.key);
    EXPECT_EQ(Selected(), k.to) << k.from << " key " << static_cast<int>(k.key);
  }
  // Explicit and no navigation.
  auto* a = engine::GameObject::Find("a")->GetComponent<engine::Button>();
  a->navigation = engine::NavigationMode::Explicit;
  a->selectOnRight = engine::Ref<engine::Selectable>(&c);
  events.SetSelected(a);
  Tap(KeyCode::RightArrow);
  EXPECT_EQ(Selected(), "c");
  c.navigation = engine::NavigationMode::None;
  Tap(KeyCode::LeftArrow);
  EXPECT_EQ(Selected(), "c");
}

TEST_F(WidgetsTest, HeldKeyRepeatsAfterTheDelayInRealTime) {
  for (int i = 0; i < 8; ++i) ButtonAt("row" + std::to_string(i), {100.0f, 100.0f + 100.0f * static_cast<float>(i)});
  events.firstSelected = engine::Ref<engine::Selectable>(engine::GameObject::Find("row0")->GetComponent<engine::Button>());
  engine::Time::SetTimeScale(0.0f);  // a paused game: menus still move
  world.input().SetKey(KeyCode::DownArrow, true);
  Frames(1);
  EXPECT_EQ(Selected(), "row0");  // nothing selected: the first move selects the first control
  Frames(24);                     // 0.48 s: still waiting
  EXPECT_EQ(Selected(), "row0");
  Frames(1);  // 0.5 s
  EXPECT_EQ(Selected(), "row1");
  Frames(5);  // 0.1 s later
  EXPECT_EQ(Selected(), "row2");
  world.input().SetKey(KeyCode::DownArrow, false);
  Frames(20);
  EXPECT_EQ(Selected(), "row2");
}

TEST_F(WidgetsTest, SubmitPressesTheSelectedButtonWithItsCurrentListeners) {
  engine::Button& ok = ButtonAt("ok", {100, 100});
  std::vector<std::string> heard;
  ok.onClick.AddListener([&] { heard.push_back("first"); });
  ok.onClick.AddListener([&] { heard.push_back("second"); });
  Tap(KeyCode::Return);
  EXPECT_TRUE(heard.empty());  // nothing selected
  ok.Select();
  Tap(KeyCode::Return);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  heard.clear();
  ok.onClick.SetListener([&] {
    heard.push_back("only");
    ok.onClick.SetListener([&] { heard.push_back("later"); });  // rebinding mid-call is safe
  });
  Tap(KeyCode::KeypadEnter);
  Tap(KeyCode::Return);
  EXPECT_EQ(heard, (std::vector<std::string>{"only", "later"}));
  ok.interactable = false;
  Tap(KeyCode::Return);
  ok.Press();
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(Selected(), "none");  // a control that stops being interactable loses the selection
}

TEST_F(WidgetsTest, PointerClicksGoToTheTopmostControlUnderThePointer) {
  engine::Button& below = ButtonAt("below", {100, 100}, {400, 200});
  engine::Button& above = ButtonAt("above", {150, 150}, {100, 50});  // drawn later: on top
  int belowClicks = 0, aboveClicks = 0;
  below.onClick.AddListener([&] { ++belowClicks; });
  above.onClick.AddListener([&] { ++aboveClicks; });
  Click({160, 160});  // on both, and on above's caption (which lets hits through)
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 0);
  EXPECT_EQ(Selected(), "above");  // pressing selects
  Click({450, 250});
  EXPECT_EQ(belowClicks, 1);
  Click({50, 50});  // on nothing
  EXPECT_EQ(aboveClicks + belowClicks, 2);

  // Down on one, up on another: no click.
  world.input().SetPointerPosition({160, 160});
  world.input().SetKey(KeyCode::Mouse0, true);
  Frames(1);
  EXPECT_EQ(above.state(), engine::SelectionState::Pressed);
  world.input().SetPointerPosition({450, 250});
  world.input().SetKey(KeyCode::Mouse0, false);
  Frames(1);
  EXPECT_EQ(aboveClicks + belowClicks, 2);

  // A control on top that is not interactable blocks the one beneath; so does a panel.
  above.interactable = false;
  Click({160, 160});
  EXPECT_EQ(belowClicks, 1);
  engine::Image& cover = engine::UIFactory::CreatePanel(canvas.transform(), "cover");
  engine::RectOf(cover).Place({0.0f, 0.0f}, {400, 200}, {200, 200});
  Click({450, 250});
  EXPECT_EQ(belowClicks, 1);
  cover.raycastTarget = false;
  Click({450, 250});
  EXPECT_EQ(belowClicks, 2);
  // A touch clicks the same way.
  world.input().BeginTouch(1, {450, 250});
  Frames(1);
  world.input().EndTouch(1);
  Frames(1);
  EXPECT_EQ(belowClicks, 3);
}

TEST_F(WidgetsTest, TintFollowsTheControlsState) {
  engine::Button& b = ButtonAt("b", {100, 100});
  b.colors.normalColor = {1, 1, 1, 1};
  b.colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
  b.colors.selectedColor = {0.8f, 0.8f, 0.8f, 1};
  b.colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  auto* image = b.GetComponent<engine::Image>();
  image->color = {0.2f, 0.4f, 1.0f, 1.0f};
  Frames(1);
  EXPECT_EQ(image->tint, (engine::Color{1, 1, 1, 1}));
  world.input().SetPointerPosition({150, 120});
  Frames(1);
  EXPECT_EQ(image->tint, (engine::Color{0.9f, 0.9f, 0.9f, 1}));
  b.Select();
  world.input().SetPointerPosition({1500, 900});
  Frames(1);
  EXPECT_EQ(image->tint, (engine::Color{0.8f, 0.8f, 0.8f, 1}));
  b.interactable = false;
  Frames(1);
  EXPECT_EQ(image->tint, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(image->color, (engine::Color{0.2f, 0.4f, 1.0f, 1.0f}));  // the game's colour stays
  b.Apply(engine::ButtonState{"Buy", engine::ColorBlock{}});
  EXPECT_EQ(b.caption()->text, "Buy");
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndSubmitAndCanBeSetSilently) {
  engine::Toggle& t = engine::UIFactory::CreateToggle(canvas.transform(), "sound", "Sound");
  engine::RectOf(t).Place({0.0f, 0.0f}, {100, 100}, {48, 48});
  std::vector<bool> heard;
  t.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  Click({120, 120});
  EXPECT_TRUE(t.isOn());
  EXPECT_TRUE(t.graphic->enabled());
  Tap(KeyCode::Return);  // selected by the click
  EXPECT_FALSE(t.isOn());
  t.SetIsOnWithoutNotify(true);
  t.SetIsOn(true);  // no change: no notice
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_TRUE(t.graphic->enabled());
}

TEST_F(WidgetsTest, DropdownSetsSilentlyAndTellsUserChoicesApart) {
  engine::Dropdown& d = engine::UIFactory::CreateDropdown(canvas.transform(), "track", {"Oval", "Harbour", "Hills"});
  engine::RectOf(d).Place({0.0f, 0.0f}, {100, 100}, {300, 50});
  std::vector<std::string> heard;
  d.onValueChanged.AddListener([&](int v) { heard.push_back("changed " + std::to_string(v)); });
  d.onUserChoice.AddListener([&](int v) { heard.push_back("user " + std::to_string(v)); });
  d.SetValueWithoutNotify(2);
  EXPECT_EQ(d.value(), 2);
  EXPECT_EQ(d.captionText->text, "Hills");
  d.SetValue(7);  // clamped to the last option, which it already is: no notice
  d.SetValue(0);
  EXPECT_EQ(heard, (std::vector<std::string>{"changed 0"}));
  heard.clear();

  // Open with Submit, move down to the next item, pick it.
  d.Select();
  Tap(KeyCode::Return);
  ASSERT_TRUE(d.IsExpanded());
  EXPECT_EQ(Selected(), "Item 0");  // the chosen item
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(Selected(), "Item 1");
  Tap(KeyCode::Return);
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_EQ(d.value(), 1);
  EXPECT_EQ(Selected(), "track");
  EXPECT_EQ(heard, (std::vector<std::string>{"changed 1", "user 1"}));
  heard.clear();

  // Picking the chosen one again is still a user choice; Cancel and the blocker choose nothing.
  Click({150, 125});  // open
  ASSERT_TRUE(d.IsExpanded());
  Click({150, 225});  // the second item: the list starts under the drop-down, 50 a row
  EXPECT_EQ(heard, (std::vector<std::string>{"user 1"}));
  Click({150, 125});
  Tap(KeyCode::Escape);
  EXPECT_FALSE(d.IsExpanded());
  Click({150, 125});
  Click({1500, 900});  // outside the list: on the blocker
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<engine::DropdownItem>(true).size(), 0u);  // lists are gone
}

TEST_F(WidgetsTest, InputFieldTakesTheKeyboardWhileEditing) {
  engine::InputField& name = engine::UIFactory::CreateInputField(canvas.transform(), "name", "Nickname");
  engine::RectOf(name).Place({0.0f, 0.0f}, {100, 100}, {400, 60});
  ButtonAt("below", {100, 300});
  name.characterLimit = 5;
  std::vector<std::string> changes, ends;
  name.onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  name.onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
  EXPECT_TRUE(name.placeholder->enabled());
  name.Select();
  Tap(KeyCode::Return);
  ASSERT_TRUE(name.isFocused());
  world.input().AddText("K\x01\xff");  // a control character and a stray byte are dropped
  Frames(1);
  world.input().AddText("\xe3\x81\x82zzzzz");  // one Japanese character, then past the limit
  Frames(1);
  EXPECT_EQ(name.text(), "K\xe3\x81\x82zzz");
  EXPECT_FALSE(name.placeholder->enabled());
  EXPECT_EQ(name.textComponent->text, name.text());
  Tap(KeyCode::DownArrow);  // no navigation while editing
  EXPECT_EQ(Selected(), "name");
  Tap(KeyCode::Backspace);
  Tap(KeyCode::Backspace);
  Tap(KeyCode::Backspace);
  EXPECT_EQ(name.text(), "K\xe3\x81\x82");
  Tap(KeyCode::Backspace);  // the whole character goes
  EXPECT_EQ(name.text(), "K");
  Tap(KeyCode::Return);
  EXPECT_FALSE(name.isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"K"}));
  EXPECT_EQ(changes.size(), 6u);
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(Selected(), "below");
  name.SetTextWithoutNotify("<color=red>x</color>");  // kept as typed, cut to the limit
  EXPECT_EQ(name.text(), "<colo");
  EXPECT_EQ(changes.size(), 6u);
}

}  // namespace
