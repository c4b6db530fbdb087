#pragma once
// A 1920 x 1080 screen with one canvas at scale 1 and an event system, and helpers that feed
// the pointer and keys the way a front end does.

#include <string>

#include "../EngineFixture.h"
#include "platform/engine/ui/UI.h"

namespace uitest {

class UITest : public enginetest::EngineTest {
 protected:
  UITest() {
    world.application().screenWidth = 1920;
    world.application().screenHeight = 1080;
  }

  engine::GameObject& canvas = engine::UIFactory::CreateCanvas(world, "Canvas");
  engine::EventSystem& events = engine::UIFactory::CreateEventSystem(world);

  engine::Button& ButtonAt(const std::string& name, glm::vec2 topLeft, glm::vec2 size = {200.0f, 60.0f}) {
    engine::Button& b = engine::UIFactory::CreateButton(canvas.transform(), name, name);
    engine::RectOf(b).Place({0.0f, 0.0f}, topLeft, size);
    return b;
  }
  // A click: pointer down and up at the point, one frame each.
  void Click(glm::vec2 at) {
    world.input().SetPointerPosition(at);
    world.input().SetKey(engine::KeyCode::Mouse0, true);
    Frames(1);
    world.input().SetKey(engine::KeyCode::Mouse0, false);
    Frames(1);
  }
  // A key tap: down for one frame, then up.
  void Tap(engine::KeyCode key) {
    world.input().SetKey(key, true);
    Frames(1);
    world.input().SetKey(key, false);
    Frames(1);
  }
  std::string Selected() const {
    const engine::Selectable* s = events.selected();
    return s ? s->name() : "none";
  }
};

}  // namespace uitest
