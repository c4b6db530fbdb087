/*
 * Translates SDL input into the engine's InputState by two routes. Feed handles one event at a
 * time and returns false when the window should close; FeedAxes takes no event but polls the
 * sticks and triggers of the open pads. Both rely on the pad map, which the constructor fills and
 * connect and disconnect events keep current.
 */
#include "platform/window/detail/InputFeeder.h"

#include "platform/engine/Input.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/Log.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace window::detail {
namespace {

using engine::KeyCode;

// Values beyond the dead zone are not rescaled: 0.16 is passed on as 0.16.
constexpr float kStickDead = 0.15f;

// The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// The d-pad gives the same arrow keys as the keyboard, so menus need no separate handling for it.
// Unlisted buttons give None, which PadButton skips.
KeyCode PadKeyOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::JoystickButton0;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::JoystickButton1;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::JoystickButton2;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::JoystickButton3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::JoystickButton4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::JoystickButton5;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::JoystickButton6;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::JoystickButton7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::JoystickButton8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::JoystickButton9;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::DownArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

}  // namespace

InputFeeder::InputFeeder() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
}

InputFeeder::~InputFeeder() {
  for (auto& [id, pad] : m_Pads) SDL_GameControllerClose(pad);
}

void InputFeeder::OpenPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
    // Keyed by instance id, because a device index is only good for opening and the removal event
    // carries the instance id.
    m_Pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
    engine::Log::Info("Window: game controller \"{0}\" connected", SDL_GameControllerName(pad));
  }
}

// Works from scancodes, which name physical key positions, so bindings keep their place on any
// keyboard layout. The ranges rely on KeyCode running in the same unbroken order as SDL's codes.
KeyCode InputFeeder::KeyOf(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
  // SDL puts 0 after 9, so 0 has its own case below. SDL_SCANCODE_3 becomes Alpha1 + 2.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

// One button can set several inputs: Start sets JoystickButton7 and Escape, A sets JoystickButton0
// and "Submit". Press and release take the same path, so whatever a press sets its release clears.
void InputFeeder::PadButton(const SDL_ControllerButtonEvent& e, engine::InputState& input) {
  const bool held = e.state == SDL_PRESSED;
  if (KeyCode key = PadKeyOf(e.button); key != KeyCode::None) input.SetKey(key, held);
  if (e.button == SDL_CONTROLLER_BUTTON_START) input.SetKey(KeyCode::Escape, held);
  if (e.button == SDL_CONTROLLER_BUTTON_A) input.SetButton("Submit", held);
  if (e.button == SDL_CONTROLLER_BUTTON_X || e.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)
    input.SetButton("Jump", held);
}

bool InputFeeder::Feed(const SDL_Event& event, engine::InputState& input, float pixelsPerPoint) {
  // Mouse events come in window points, the engine's pointer in pixels: (100, 50) at 2 pixels per
  // point is (200, 100).
  auto at = [pixelsPerPoint](int x, int y) {
    return glm::vec2(static_cast<float>(x) * pixelsPerPoint, static_cast<float>(y) * pixelsPerPoint);
  };
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat would report a held key as pressed again and again.
      if (event.key.repeat) break;
      if (KeyCode key = KeyOf(event.key.keysym.scancode); key != KeyCode::None)
        input.SetKey(key, event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION:
      input.SetPointerPosition(at(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      input.AddScroll({static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)});
      break;
    case SDL_TEXTINPUT:
      input.AddText(event.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool held = event.type == SDL_MOUSEBUTTONDOWN;
      // The position is set before the button, so a click lands where it happened even if no
      // motion event came first.
      input.SetPointerPosition(at(event.button.x, event.button.y));
      if (event.button.button == SDL_BUTTON_LEFT) input.SetKey(KeyCode::Mouse0, held);
      if (event.button.button == SDL_BUTTON_RIGHT) input.SetKey(KeyCode::Mouse1, held);
      if (event.button.button == SDL_BUTTON_MIDDLE) input.SetKey(KeyCode::Mouse2, held);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the removal event below it is an instance id.
      OpenPad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = m_Pads.find(event.cdevice.which); it != m_Pads.end()) {
        SDL_GameControllerClose(it->second);
        m_Pads.erase(it);
        // Keeps a button that was down when the pad went away from staying held.
        input.ReleaseAll();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      PadButton(event.cbutton, input);
      break;
    case SDL_WINDOWEVENT:
      // Keys let go while another window has the focus send no release here.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) input.ClearPointer();
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      break;
    default:
      break;
  }
  return true;
}

// Merges all open pads by taking the strongest deflection on each axis. With no pads both values
// stay 0, so an override left by an unplugged pad is cleared on the next call.
void InputFeeder::FeedAxes(engine::InputState& input) {
  float horizontal = 0.0f, vertical = 0.0f;
  for (auto& [id, pad] : m_Pads) {
    const float x = AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    // SDL's stick Y grows downwards, so it is negated to make up positive.
    const float y = -AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    const float throttle = AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    const float brake = AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    if (std::abs(x) > std::abs(horizontal)) horizontal = x;
    const float triggers = throttle - brake;
    // The stronger of stick and triggers wins, the stick on a tie: throttle 1.0 with brake 0.2
    // gives 0.8, which beats a stick at 0.3.
    const float v = std::abs(triggers) > std::abs(y) ? triggers : y;
    if (std::abs(v) > std::abs(vertical)) vertical = v;
  }
  // The pad speaks only while it is moved, so the keyboard keeps working beside it.
  auto feed = [&input](const char* axis, float value, bool& fromPad) {
    if (std::abs(value) > kStickDead) {
      input.SetAxisOverride(axis, value);
      fromPad = true;
    } else if (fromPad) {
      // The flag limits the clearing to the moment the pad comes to rest, so an idle pad does not
      // touch the axis on every call.
      input.ClearAxisOverride(axis);
      fromPad = false;
    }
  };
  feed("Horizontal", horizontal, m_HorizontalFromPad);
  feed("Vertical", vertical, m_VerticalFromPad);
}

}  // namespace window::detail
