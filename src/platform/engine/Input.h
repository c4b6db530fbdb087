#pragma once
// Input of one World, fed by a front end, a test script or an autopilot, and engine::Input,
// the static accessors on the current context's World.
//
// Contract:
// - Feeding (SetKey, SetButton, touches) may happen at any time; what was fed becomes the
//   frame's input when the next frame begins. A key pressed and released between two frames
//   reads down and up in that frame, and not held.
// - GetKeyDown / GetKeyUp are true for the one frame after the change; GetKey while held.
// - Named axes are driven from their keys: the value moves toward the pressed direction at
//   `sensitivity` units per second and back to 0 at `gravity` units per second (unscaled
//   time, so they work while the game is paused); with `snap`, pressing the opposite way jumps
//   through 0 first. Values within `dead` of 0 read 0. GetAxisRaw is -1, 0 or 1 from the keys.
// - An axis override (SetAxisOverride) replaces what the keys give, for both GetAxis and
//   GetAxisRaw, until cleared; autopilots and on-screen sticks use it.
// - Buttons by name: held when a key of the axis of that name is held (positive or negative),
//   or when set directly with SetButton (on-screen buttons).
// - Default axes: "Horizontal" (left/right arrows, A/D), "Vertical" (up/down arrows, W/S),
//   "Submit" (Return, keypad Enter), "Cancel" (Escape, controller button 1), "Jump" (Space),
//   "Fire1" (left control, mouse 0); DefineAxis adds or changes axes. Unknown axis names read 0 and log
//   one error per name.
// - Touches: BeginTouch/MoveTouch/EndTouch by finger id; a touch reads Began in the frame it
//   began, Moved or Stationary while it lasts, Ended in the frame it ended, then goes away.
// - The pointer (mouse): SetPointerPosition in screen pixels, origin at the top-left corner, y
//   down (the screen's size is Screen::width/height); its buttons are the keys Mouse0 (left),
//   Mouse1 (right), Mouse2 (middle). mousePosition is the last position fed before the frame
//   began; mousePresent turns true with the first position fed and false with
//   ClearPointer (the pointer left the window). AddScroll adds wheel steps (y up positive),
//   read as mouseScrollDelta for one frame.
// - Text: AddText(utf8) appends typed characters (what the keyboard layout makes of the keys,
//   as a front end's text-input event gives them); inputString is everything typed between the
//   last two frame starts. Control keys (Backspace, Return) arrive as keys, not as text.

#include <glm/vec2.hpp>

#include <bitset>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/KeyCode.h"

namespace engine {

struct AxisSettings {
  std::string name;
  KeyCode positive = KeyCode::None;
  KeyCode negative = KeyCode::None;
  KeyCode altPositive = KeyCode::None;
  KeyCode altNegative = KeyCode::None;
  float gravity = 3.0f;
  float sensitivity = 3.0f;
  float dead = 0.001f;
  bool snap = true;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  InputState();

  // Feeding.
  void SetKey(KeyCode key, bool held);
  void SetButton(const std::string& name, bool held);
  void SetAxisOverride(const std::string& name, float value);
  void ClearAxisOverride(const std::string& name);
  void BeginTouch(int fingerId, glm::vec2 position);
  void MoveTouch(int fingerId, glm::vec2 position);
  void EndTouch(int fingerId, bool canceled = false);
  void SetPointerPosition(glm::vec2 screenPixels);
  void ClearPointer();
  void AddScroll(glm::vec2 steps);
  void AddText(std::string_view utf8);
  // Releases every key, button, override and touch (as when the window loses focus).
  void ReleaseAll();

  // Axis set-up: adds or replaces the axis of that name.
  void DefineAxis(const AxisSettings& axis);
  const AxisSettings* FindAxis(const std::string& name) const;

  // Reading, for this frame.
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return m_Held.any(); }
  bool anyKeyDown() const { return m_Down.any(); }
  float GetAxis(const std::string& name) const;
  float GetAxisRaw(const std::string& name) const;
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  int touchCount() const { return static_cast<int>(m_Touches.size()); }
  const Touch& GetTouch(int index) const { return m_Touches.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& touches() const { return m_Touches; }
  glm::vec2 mousePosition() const { return m_MousePosition; }
  bool mousePresent() const { return m_MousePresent; }
  glm::vec2 mouseScrollDelta() const { return m_ScrollDelta; }
  const std::string& inputString() const { return m_InputString; }

  // Used by the World's frame: takes what was fed as this frame's input.
  void BeginFrame(float unscaledDelta);

 private:
  struct Axis {
    AxisSettings settings;
    float value = 0.0f;
    bool hasOverride = false;
    float overrideValue = 0.0f;
  };
  struct Button {
    bool fed = false;       // set directly, as fed
    bool held = false;      // this frame
    bool pressed = false;   // fed down since the last frame
    bool released = false;  // fed up since the last frame
    bool down = false;      // this frame
    bool up = false;        // this frame
  };
  enum class TouchEvent { Begin, Move, End, Cancel };
  struct PendingTouch {
    TouchEvent event;
    int fingerId;
    glm::vec2 position;
  };

  Axis* Find(const std::string& name);
  const Axis* FindOrComplain(const std::string& name) const;
  static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
  bool Held(KeyCode key) const { return key != KeyCode::None && m_Held[Index(key)]; }
  float RawFromKeys(const AxisSettings& a) const;
  bool AnyKeyOf(const AxisSettings& a, const std::bitset<kKeyCodeCount>& keys) const;
  void ApplyTouches();

  std::bitset<kKeyCodeCount> m_Fed, m_Pressed, m_Released;  // between frames
  std::bitset<kKeyCodeCount> m_Held, m_Down, m_Up;          // this frame
  std::vector<Axis> m_Axes;
  std::unordered_map<std::string, Button> m_Buttons;
  std::vector<Touch> m_Touches;
  std::vector<PendingTouch> m_PendingTouches;
  glm::vec2 m_FedMousePosition{0.0f}, m_MousePosition{0.0f};
  bool m_FedMousePresent = false, m_MousePresent = false;
  glm::vec2 m_FedScroll{0.0f}, m_ScrollDelta{0.0f};
  std::string m_FedText, m_InputString;
  mutable std::set<std::string> m_Complained;
};

// Static accessors on the current context's World.
struct Input {
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name);
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  static int touchCount();
  static Touch GetTouch(int index);
  static glm::vec2 mousePosition();
  static bool mousePresent();
  static glm::vec2 mouseScrollDelta();
  static std::string inputString();
};

}  // namespace engine
