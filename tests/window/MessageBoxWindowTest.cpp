// The game's message box in a real window: drawn over the scene (the screen dimmed, the panel
// with the message and its "OK" button), then dismissed with the Enter key through the window.

#include "window/WindowFixture.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/UI.h"
#include "ui/MessageBox.h"
#include "ui/UITemplates.h"

#include <SDL.h>

namespace {

using windowtest::PixelAt;

TEST(MessageBoxWindow, DrawnOverTheSceneAndDismissedWithEnter) {
  SKIP_WITHOUT_DISPLAY();
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  ui::InstallUITemplates();
  auto front = windowtest::OpenWindow(960, 540);
  ASSERT_TRUE(front);
  engine::GameObject& eye = world.CreateObject("Main Camera");
  eye.SetTag(engine::Camera::kMainCameraTag);
  eye.AddComponent<engine::Camera>().backgroundColor = {0.9f, 0.9f, 0.9f, 1.0f};
  engine::UIFactory::CreateEventSystem(world);

  auto frame = [&] {
    world.Step(0.02f);
    EXPECT_TRUE(front->PollEvents(world));
    front->Render(world);
    window::Pixels p = front->ReadPixels();
    front->Present();
    return p;
  };
  frame();
  EXPECT_NEAR(PixelAt(frame(), 20, 20).r, 0.9f, 0.02f);  // the bare scene

  ui::MessageBox* box = ui::MessageBox::Show("Room is full");
  ASSERT_NE(box, nullptr);
  frame();
  world.Step(0.02f);
  front->Render(world);
  const window::Pixels shown = front->ReadPixels();
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("message-box.png")));
  front->Present();
  const windowtest::Rgb dimmed = PixelAt(shown, 20, 20);
  EXPECT_NEAR(dimmed.r, 0.9f * 0.45f, 0.03f);  // the box's backdrop dims the whole screen
  const windowtest::Rgb panel = PixelAt(shown, 480, 200);
  EXPECT_LT(panel.r, 0.25f);  // the dark panel in the middle
  // The message and the button's caption are ink on the panel.
  int ink = 0;
  for (int y = 150; y < 400; ++y)
    for (int x = 240; x < 720; ++x) ink += PixelAt(shown, x, y).r > 0.6f;
  EXPECT_GT(ink, 100);

  // Enter through the window: the event system submits the selected "OK", which closes it.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.state = SDL_PRESSED;
  SDL_PushEvent(&key);
  frame();
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  SDL_PushEvent(&key);
  for (int i = 0; i < 10 && ui::MessageBox::HasActiveMessageBox(); ++i) frame();
  EXPECT_FALSE(ui::MessageBox::HasActiveMessageBox());
  EXPECT_NEAR(PixelAt(frame(), 20, 20).r, 0.9f, 0.02f);  // the scene again
}

}  // namespace
