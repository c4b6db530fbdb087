#pragma once
// engine::UIFactory: builds the usual UI objects by code, with sensible looks, so screens and
// tests do not repeat the same dozen lines per control. Every object made has a RectTransform
// (100 x 100 at its parent's centre until placed: `RectOf(x).Place(...)`), is made active under
// the given parent, and can be changed freely afterwards.

#include <string>
#include <vector>

#include "platform/engine/Color.h"

namespace engine {

class Button;
class Dropdown;
class EventSystem;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Slider;
class Text;
class Toggle;
class Transform;
class World;
class Component;

struct UIFactory {
  // A canvas object (stretched over the screen) laid out for `reference` pixels.
  static GameObject& CreateCanvas(World& world, std::string name, float referenceWidth = 1920.0f,
                            float referenceHeight = 1080.0f, int sortingOrder = 0);
  static EventSystem& CreateEventSystem(World& world);
  // An empty UI object (a group to place others in).
  static GameObject& CreateObject(Transform& parent, std::string name);
  static Image& CreatePanel(Transform& parent, std::string name, Color color = Color{0.1f, 0.1f, 0.12f, 0.9f});
  static engine::Text& CreateLabel(Transform& parent, std::string name, std::string text, float fontSize = 28.0f);
  // A button: an Image (its target graphic) with a caption Text stretched over it.
  static engine::Button& CreateButton(Transform& parent, std::string name, std::string caption);
  // A toggle: a box Image with a check mark Image inside (its graphic) and a label on its right.
  static engine::Toggle& CreateToggle(Transform& parent, std::string name, std::string label);
  // A slider, 360 x 44: an Image (the target graphic, the track's colour) and the slider,
  // whose fill and handle have colours of their own (Slider.h).
  static engine::Slider& CreateSlider(Transform& parent, std::string name, float value = 0.0f);
  // A drop-down: an Image with its caption Text.
  static engine::Dropdown& CreateDropdown(Transform& parent, std::string name, std::vector<std::string> options);
  // An input field: an Image with its text and a grey placeholder.
  static engine::InputField& CreateInputField(Transform& parent, std::string name, std::string placeholder);
};

// The RectTransform of a component's object (every UIFactory object has one).
RectTransform& RectOf(const Component& component);
RectTransform& RectOf(const GameObject& object);

}  // namespace engine
