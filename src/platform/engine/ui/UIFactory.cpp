/*
 * Assembles ready-made UI objects from a RectTransform, an Image, a control component and child
 * texts, and wires the references between them. Apart from the event system's, each object starts
 * in Make, and the Create functions then set size, colours and children on top. The Image goes on
 * before the control component, so that it is already there when Selectable::Awake looks for a
 * Graphic to tint.
 */
#include "platform/engine/ui/UIFactory.h"

#include <cassert>

#include "platform/engine/World.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

namespace {
// The parent may be null, which CreateCanvas uses for an object with nothing above it.
GameObject& Make(World& world, std::string name, Transform* parent) {
  GameObject& go = world.CreateObject(std::move(name), parent);
  go.AddComponent<RectTransform>();
  return go;
}
// Adds a child text that fills the owner except for 8 units at the left and right. It is no
// raycast target, so the pointer meets the control's Image rather than the caption lying over it.
engine::Text& CaptionOver(GameObject& owner, std::string text, float fontSize, Color color) {
  GameObject& label = Make(owner.world(), "Text", &owner.transform());
  label.GetComponent<RectTransform>()->Stretch(8.0f, 0.0f, 8.0f, 0.0f);
  auto& t = label.AddComponent<engine::Text>(std::move(text));
  t.fontSize = fontSize;
  t.color = color;
  t.raycastTarget = false;
  return t;
}
}  // namespace

// The object must already have a RectTransform; the assert checks this only in builds without
// NDEBUG.
RectTransform& RectOf(const GameObject& object) {
  RectTransform* r = object.GetComponent<RectTransform>();
  assert(r && "a UI object has a RectTransform");
  return *r;
}
RectTransform& RectOf(const Component& component) { return RectOf(component.gameObject()); }

GameObject& UIFactory::CreateCanvas(World& world, std::string name, float referenceWidth, float referenceHeight,
                              int sortingOrder) {
  GameObject& go = Make(world, std::move(name), nullptr);
  // Replaces the default 100 x 100 at the centre; with no RectTransform above, this fills the
  // whole canvas.
  go.GetComponent<RectTransform>()->Stretch();
  auto& c = go.AddComponent<engine::Canvas>();
  c.referenceResolution = {referenceWidth, referenceHeight};
  c.sortingOrder = sortingOrder;
  return go;
}

EventSystem& UIFactory::CreateEventSystem(World& world) {
  return world.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
}

GameObject& UIFactory::CreateObject(Transform& parent, std::string name) {
  return Make(parent.gameObject().world(), std::move(name), &parent);
}

Image& UIFactory::CreatePanel(Transform& parent, std::string name, Color color) {
  auto& image = CreateObject(parent, std::move(name)).AddComponent<Image>();
  image.color = color;
  return image;
}

engine::Text& UIFactory::CreateLabel(Transform& parent, std::string name, std::string text, float fontSize) {
  auto& t = CreateObject(parent, std::move(name)).AddComponent<engine::Text>(std::move(text));
  t.fontSize = fontSize;
  t.color = Color::White();
  return t;
}

engine::Button& UIFactory::CreateButton(Transform& parent, std::string name, std::string caption) {
  GameObject& go = CreateObject(parent, std::move(name));
  RectOf(go).sizeDelta = {320.0f, 72.0f};
  go.AddComponent<Image>().color = Color{0.22f, 0.24f, 0.3f, 1.0f};
  auto& b = go.AddComponent<engine::Button>();
  CaptionOver(go, std::move(caption), 30.0f, Color::White());
  return b;
}

engine::Toggle& UIFactory::CreateToggle(Transform& parent, std::string name, std::string label) {
  GameObject& go = CreateObject(parent, std::move(name));
  RectOf(go).sizeDelta = {48.0f, 48.0f};
  go.AddComponent<Image>().color = Color{0.22f, 0.24f, 0.3f, 1.0f};
  GameObject& mark = CreateObject(go.transform(), "Checkmark");
  // Leaves a mark of 28 x 28 inside the 48 x 48 box: 48 - 10 - 10.
  RectOf(mark).Stretch(10.0f, 10.0f, 10.0f, 10.0f);
  auto& markImage = mark.AddComponent<Image>();
  markImage.color = Color{0.95f, 0.75f, 0.2f, 1.0f};
  markImage.raycastTarget = false;
  auto& t = go.AddComponent<engine::Toggle>();
  t.graphic = Ref<Graphic>(&markImage);
  // The value is already false, so SetIsOn(false) would return early; this call still runs
  // ShowGraphic and hides the mark, whose reference was only just assigned.
  t.SetIsOnWithoutNotify(false);
  engine::Text& text = CreateLabel(go.transform(), "Label", std::move(label));
  RectOf(text).Place({1.0f, 0.5f}, {16.0f, 0.0f}, {400.0f, 48.0f});
  // Must follow Place, which sets the pivot to the anchor. With the pivot on its left edge the
  // label spans 64 to 464 from the box's left (48 + 16, then 400 wide); with Place's pivot its
  // right edge would sit at 64, laying the text across the box.
  RectOf(text).pivot = {0.0f, 0.5f};
  text.alignment = TextAnchor::MiddleLeft;
  return t;
}

engine::Slider& UIFactory::CreateSlider(Transform& parent, std::string name, float value) {
  GameObject& go = CreateObject(parent, std::move(name));
  RectOf(go).sizeDelta = {360.0f, 44.0f};
  go.AddComponent<Image>().color = Color{0.25f, 0.27f, 0.33f, 1.0f};
  auto& slider = go.AddComponent<engine::Slider>();
  slider.SetValue(value);
  return slider;
}

engine::Dropdown& UIFactory::CreateDropdown(Transform& parent, std::string name, std::vector<std::string> options) {
  GameObject& go = CreateObject(parent, std::move(name));
  RectOf(go).sizeDelta = {360.0f, 64.0f};
  go.AddComponent<Image>().color = Color{0.9f, 0.9f, 0.9f, 1.0f};
  auto& d = go.AddComponent<engine::Dropdown>();
  engine::Text& caption = CaptionOver(go, "", 28.0f, Color::Black());
  caption.alignment = TextAnchor::MiddleLeft;
  d.captionText = Ref<engine::Text>(&caption);
  // Comes after captionText is set, so the options arrive at a drop-down that already has its
  // caption.
  d.SetOptions(std::move(options));
  return d;
}

engine::InputField& UIFactory::CreateInputField(Transform& parent, std::string name, std::string placeholder) {
  GameObject& go = CreateObject(parent, std::move(name));
  RectOf(go).sizeDelta = {420.0f, 64.0f};
  go.AddComponent<Image>().color = Color::White();
  auto& field = go.AddComponent<engine::InputField>();
  engine::Text& hint = CaptionOver(go, std::move(placeholder), 28.0f, Color{0.5f, 0.5f, 0.5f, 1.0f});
  // CaptionOver names its objects "Text"; the new name tells the hint from the typed text, which
  // lies over the same area.
  hint.gameObject().SetName("Placeholder");
  hint.alignment = TextAnchor::MiddleLeft;
  engine::Text& text = CaptionOver(go, "", 28.0f, Color::Black());
  text.alignment = TextAnchor::MiddleLeft;
  field.textComponent = Ref<engine::Text>(&text);
  field.placeholder = Ref<Graphic>(&hint);
  field.SetTextWithoutNotify("");
  return field;
}

}  // namespace engine
