/*
 * Collects what is fed between frames and presents it as steady per-frame input. Keys, buttons,
 * touches, pointer, scroll and text first land in pending members, and BeginFrame moves them into
 * the members the getters read, so these answers do not change halfway through a frame. Axis
 * settings and overrides skip that step and apply at once. BeginFrame also moves the smoothed axis
 * values, using the held keys it has just taken over. The static Input functions pass on to the
 * InputState of the current World.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/World.h"

namespace engine {
namespace {

AxisSettings KeyAxis(std::string name, KeyCode pos, KeyCode neg, KeyCode altPos, KeyCode altNeg) {
  AxisSettings a;
  a.name = std::move(name);
  a.positive = pos;
  a.negative = neg;
  a.altPositive = altPos;
  a.altNegative = altNeg;
  return a;
}

AxisSettings ButtonAxis(std::string name, KeyCode key, KeyCode alt) {
  AxisSettings a = KeyAxis(std::move(name), key, KeyCode::None, alt, KeyCode::None);
  // Buttons read as axes jump at once, as a pressed button should.
  a.gravity = 1000.0f;
  a.sensitivity = 1000.0f;
  return a;
}

}  // namespace

InputState::InputState() {
  DefineAxis(KeyAxis("Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::D, KeyCode::A));
  DefineAxis(KeyAxis("Vertical", KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::W, KeyCode::S));
  DefineAxis(ButtonAxis("Submit", KeyCode::Return, KeyCode::KeypadEnter));
  DefineAxis(ButtonAxis("Cancel", KeyCode::Escape, KeyCode::JoystickButton1));
  DefineAxis(ButtonAxis("Jump", KeyCode::Space, KeyCode::None));
  DefineAxis(ButtonAxis("Fire1", KeyCode::LeftControl, KeyCode::Mouse0));
}

void InputState::DefineAxis(const AxisSettings& axis) {
  if (Axis* a = Find(axis.name)) {
    a->settings = axis;
    return;
  }
  m_Axes.push_back(Axis{axis});
}

// The pointer leads into m_Axes, so it lasts until a new axis is appended, by DefineAxis or by
// SetAxisOverride with an unknown name.
const AxisSettings* InputState::FindAxis(const std::string& name) const {
  for (const Axis& a : m_Axes)
    if (a.settings.name == name) return &a.settings;
  return nullptr;
}

InputState::Axis* InputState::Find(const std::string& name) {
  for (Axis& a : m_Axes)
    if (a.settings.name == name) return &a;
  return nullptr;
}

const InputState::Axis* InputState::FindOrComplain(const std::string& name) const {
  for (const Axis& a : m_Axes)
    if (a.settings.name == name) return &a;
  if (!m_Buttons.count(name) && m_Complained.insert(name).second)
    Log::Error("Input axis or button '{0}' is not set up; it reads as not pressed", name);
  return nullptr;
}

void InputState::SetKey(KeyCode key, bool held) {
  // Codes from Count up would index past the bitsets, whose operator[] does no range check.
  if (key == KeyCode::None || key >= KeyCode::Count) return;
  const std::size_t i = Index(key);
  // An edge is noted just on a change, so feeding held=true again while a key is down gives no
  // second press. If a held key is fed up and then down between frames, the next frame reads down,
  // up and held.
  if (held && !m_Fed[i]) m_Pressed[i] = true;
  if (!held && m_Fed[i]) m_Released[i] = true;
  m_Fed[i] = held;
}

void InputState::SetButton(const std::string& name, bool held) {
  Button& b = m_Buttons[name];
  if (held && !b.fed) b.pressed = true;
  if (!held && b.fed) b.released = true;
  b.fed = held;
}

void InputState::SetAxisOverride(const std::string& name, float value) {
  Axis* a = Find(name);
  if (!a) {
    // An axis without keys lets an override work for a name that was not defined; once cleared it
    // reads 0, with no error.
    AxisSettings s;
    s.name = name;
    m_Axes.push_back(Axis{s});
    a = &m_Axes.back();
  }
  a->hasOverride = true;
  // The finite check is needed because clamp would let NaN through: 2.5 becomes 1, NaN and
  // infinity become 0.
  a->overrideValue = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void InputState::ClearAxisOverride(const std::string& name) {
  if (Axis* a = Find(name)) a->hasOverride = false;
}

void InputState::BeginTouch(int fingerId, glm::vec2 position) {
  m_PendingTouches.push_back({TouchEvent::Begin, fingerId, position});
}
void InputState::MoveTouch(int fingerId, glm::vec2 position) {
  m_PendingTouches.push_back({TouchEvent::Move, fingerId, position});
}
void InputState::EndTouch(int fingerId, bool canceled) {
  m_PendingTouches.push_back({canceled ? TouchEvent::Cancel : TouchEvent::End, fingerId, {}});
}

void InputState::SetPointerPosition(glm::vec2 screenPixels) {
  if (!std::isfinite(screenPixels.x) || !std::isfinite(screenPixels.y)) return;
  m_FedMousePosition = screenPixels;
  m_FedMousePresent = true;
}

void InputState::ClearPointer() { m_FedMousePresent = false; }

void InputState::AddScroll(glm::vec2 steps) {
  if (std::isfinite(steps.x) && std::isfinite(steps.y)) m_FedScroll += steps;
}

void InputState::AddText(std::string_view utf8) { m_FedText.append(utf8); }

void InputState::ReleaseAll() {
  for (std::size_t i = 0; i < kKeyCodeCount; ++i)
    if (m_Fed[i]) SetKey(static_cast<KeyCode>(i), false);
  for (auto& [name, b] : m_Buttons) SetButton(name, false);
  for (Axis& a : m_Axes) a.hasOverride = false;
  // This queues into m_PendingTouches and leaves m_Touches, which is being walked, unchanged;
  // touches still going read Canceled in the next frame.
  for (const Touch& t : m_Touches) EndTouch(t.fingerId, true);
  m_FedText.clear();
}

bool InputState::GetKey(KeyCode key) const { return key < KeyCode::Count && Held(key); }
bool InputState::GetKeyDown(KeyCode key) const {
  return key != KeyCode::None && key < KeyCode::Count && m_Down[Index(key)];
}
bool InputState::GetKeyUp(KeyCode key) const {
  return key != KeyCode::None && key < KeyCode::Count && m_Up[Index(key)];
}

// Main and alternate key count once together, and opposite directions cancel: right arrow with D
// gives 1, adding A gives 0.
float InputState::RawFromKeys(const AxisSettings& a) const {
  float v = 0.0f;
  if (Held(a.positive) || Held(a.altPositive)) v += 1.0f;
  if (Held(a.negative) || Held(a.altNegative)) v -= 1.0f;
  return v;
}

bool InputState::AnyKeyOf(const AxisSettings& a, const std::bitset<kKeyCodeCount>& keys) const {
  for (KeyCode k : {a.positive, a.negative, a.altPositive, a.altNegative})
    if (k != KeyCode::None && keys[Index(k)]) return true;
  return false;
}

float InputState::GetAxis(const std::string& name) const {
  const Axis* a = FindOrComplain(name);
  if (!a) return 0.0f;
  // BeginFrame goes on moving value from the keys during an override, so clearing it falls back to
  // the current key value. An override also skips the dead zone below.
  if (a->hasOverride) return a->overrideValue;
  return std::abs(a->value) < a->settings.dead ? 0.0f : a->value;
}

float InputState::GetAxisRaw(const std::string& name) const {
  const Axis* a = FindOrComplain(name);
  if (!a) return 0.0f;
  if (a->hasOverride) return a->overrideValue;
  return RawFromKeys(a->settings);
}

bool InputState::GetButton(const std::string& name) const {
  auto b = m_Buttons.find(name);
  if (b != m_Buttons.end() && b->second.held) return true;
  const Axis* a = FindOrComplain(name);
  return a && AnyKeyOf(a->settings, m_Held);
}

// Edges count per key, not per name: pressing mouse 0 while left control is held makes "Fire1"
// read down again.
bool InputState::GetButtonDown(const std::string& name) const {
  auto b = m_Buttons.find(name);
  if (b != m_Buttons.end() && b->second.down) return true;
  const Axis* a = FindOrComplain(name);
  return a && AnyKeyOf(a->settings, m_Down);
}

bool InputState::GetButtonUp(const std::string& name) const {
  auto b = m_Buttons.find(name);
  if (b != m_Buttons.end() && b->second.up) return true;
  const Axis* a = FindOrComplain(name);
  return a && AnyKeyOf(a->settings, m_Up);
}

void InputState::BeginFrame(float unscaledDelta) {
  // m_Fed is a level and stays for the next frame, while the edge sets are cleared once taken, or
  // a press would repeat. This must precede the axis loop, which reads m_Held through RawFromKeys.
  m_Held = m_Fed;
  m_Down = m_Pressed;
  m_Up = m_Released;
  m_Pressed.reset();
  m_Released.reset();
  for (auto& [name, b] : m_Buttons) {
    b.held = b.fed;
    b.down = b.pressed;
    b.up = b.released;
    b.pressed = b.released = false;
  }
  for (Axis& a : m_Axes) {
    const float target = RawFromKeys(a.settings);
    if (target != 0.0f) {
      // A negative product means value and target have opposite signs. With value 0.6, target -1,
      // sensitivity 3 and 0.1 s, snap gives 0 and then -0.3; without it the value would be 0.3.
      if (a.settings.snap && a.value * target < 0.0f) a.value = 0.0f;
      a.value = Mathf::MoveTowards(a.value, target, a.settings.sensitivity * unscaledDelta);
    } else {
      a.value = Mathf::MoveTowards(a.value, 0.0f, a.settings.gravity * unscaledDelta);
    }
  }
  ApplyTouches();
  m_MousePosition = m_FedMousePosition;
  m_MousePresent = m_FedMousePresent;
  m_ScrollDelta = m_FedScroll;
  m_FedScroll = glm::vec2(0.0f);
  // The swap hands over the text without copying and leaves last frame's string in m_FedText,
  // which must be cleared or it would be read again.
  m_InputString.swap(m_FedText);
  m_FedText.clear();
}

void InputState::ApplyTouches() {
  std::erase_if(m_Touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : m_Touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  auto find = [this](int id) -> Touch* {
    for (Touch& t : m_Touches)
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  for (const PendingTouch& e : m_PendingTouches) {
    // Looked up anew for each event, since push_back may move the touches.
    Touch* t = find(e.fingerId);
    switch (e.event) {
      case TouchEvent::Begin:
        if (!t) m_Touches.push_back(Touch{e.fingerId, e.position, glm::vec2(0.0f), TouchPhase::Began});
        break;
      case TouchEvent::Move:
        if (t) {
          // Several moves in one frame add up: from (10,10) to (15,10) and then (15,18) gives a
          // delta of (5,8).
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case TouchEvent::End:
      case TouchEvent::Cancel:
        if (t) t->phase = e.event == TouchEvent::End ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    }
  }
  m_PendingTouches.clear();
}

bool Input::GetKey(KeyCode key) { return World::Current().input().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return World::Current().input().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return World::Current().input().GetKeyUp(key); }
bool Input::anyKey() { return World::Current().input().anyKey(); }
bool Input::anyKeyDown() { return World::Current().input().anyKeyDown(); }
float Input::GetAxis(const std::string& name) { return World::Current().input().GetAxis(name); }
float Input::GetAxisRaw(const std::string& name) { return World::Current().input().GetAxisRaw(name); }
bool Input::GetButton(const std::string& name) { return World::Current().input().GetButton(name); }
bool Input::GetButtonDown(const std::string& name) { return World::Current().input().GetButtonDown(name); }
bool Input::GetButtonUp(const std::string& name) { return World::Current().input().GetButtonUp(name); }
int Input::touchCount() { return World::Current().input().touchCount(); }
// Returns a copy, so the caller may keep it past the next BeginFrame. An index outside the list,
// negatives included, throws std::out_of_range from at().
Touch Input::GetTouch(int index) { return World::Current().input().GetTouch(index); }
glm::vec2 Input::mousePosition() { return World::Current().input().mousePosition(); }
bool Input::mousePresent() { return World::Current().input().mousePresent(); }
glm::vec2 Input::mouseScrollDelta() { return World::Current().input().mouseScrollDelta(); }
std::string Input::inputString() { return World::Current().input().inputString(); }

}  // namespace engine
