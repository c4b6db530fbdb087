#pragma once
// Turns SDL events into a World's input (the mapping is written in FrontEnd.h).

#include "platform/engine/KeyCode.h"

#include <SDL.h>

#include <map>

namespace engine {
class InputState;
}

namespace window::detail {

class InputFeeder {
 public:
  InputFeeder();
  ~InputFeeder();
  InputFeeder(const InputFeeder&) = delete;
  InputFeeder& operator=(const InputFeeder&) = delete;

  // Feeds one event; false when it asks the window to close. `pixelsPerPoint` turns the
  // window's mouse coordinates into drawable pixels (2 on a high-density screen).
  bool Feed(const SDL_Event& event, engine::InputState& input, float pixelsPerPoint = 1.0f);
  // The pads' sticks and triggers as axis overrides, once per frame after the events.
  void FeedAxes(engine::InputState& input);

  static engine::KeyCode KeyOf(SDL_Scancode code);

 private:
  void OpenPad(int deviceIndex);
  void PadButton(const SDL_ControllerButtonEvent& e, engine::InputState& input);

  std::map<SDL_JoystickID, SDL_GameController*> m_Pads;
  bool m_HorizontalFromPad = false;
  bool m_VerticalFromPad = false;
};

}  // namespace window::detail
