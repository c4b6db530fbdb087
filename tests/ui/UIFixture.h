#pragma once
// A game with the shipped content, the game's UI templates installed, a 1920 x 1080 screen, a
// canvas and an event system; helpers that feed keys the way a front end does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/ui/UI.h"
#include "ui/UITemplates.h"

namespace uitest {

class GameUITest : public ::testing::Test {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  GameUITest() {
    world.application().screenWidth = 1920;
    world.application().screenHeight = 1080;
    ui::InstallUITemplates();
  }

  engine::GameObject& canvas = engine::UIFactory::CreateCanvas(world, "Canvas");
  engine::EventSystem& events = engine::UIFactory::CreateEventSystem(world);

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  void Tap(engine::KeyCode key) {
    world.input().SetKey(key, true);
    Frames(1);
    world.input().SetKey(key, false);
    Frames(1);
  }
  static std::shared_ptr<const engine::AudioClip> Clip(const std::string& name, float seconds = 0.5f) {
    return engine::AudioClip::Silent(name, seconds);
  }
};

}  // namespace uitest
