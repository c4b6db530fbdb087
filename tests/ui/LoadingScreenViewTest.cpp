#include "UIFixture.h"

#include "platform/kit/LoadingScreenUI.h"

namespace {

using uitest::GameUITest;

class LoadingScreenViewTest : public GameUITest {};

TEST_F(LoadingScreenViewTest, TheLoadingScreenIsDrawnWithItsProgressWhileScenesLoad) {
  world.scenes().Register("Track", [](engine::World& w) { w.CreateObject("road"); });
  world.scenes().Register("Regime", [](engine::World& w) { w.CreateObject("hud"); });
  bool othersReady = false;
  kit::LoadingScreenUI::SetExtraWait([&] { return othersReady; }, [] { return std::string("Waiting for 2 players"); });
  kit::LoadingScreenUI::LoadScene("Track", "Regime");  // made from its template on first use
  kit::LoadingScreenUI* screen = kit::LoadingScreenUI::Instance();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->Panel && screen->ProgressBar && screen->ProgressText);
  Frames(1);
  EXPECT_TRUE(screen->Panel->activeSelf());
  EXPECT_FLOAT_EQ(screen->ProgressBar->fillAmount, 1.0f);  // both scenes built
  EXPECT_EQ(screen->ProgressText->text, "Waiting for 2 players");
  // Drawn over the scene: the panel's graphics are on a canvas above the default one.
  const std::vector<engine::Canvas*> canvases = engine::Canvas::InDrawOrder(world);
  ASSERT_FALSE(canvases.empty());
  EXPECT_EQ(&canvases.back()->gameObject(), &screen->gameObject());
  othersReady = true;
  Frames(1);
  EXPECT_FALSE(screen->Panel->activeSelf());
  kit::LoadingScreenUI::ClearExtraWait();
}

}  // namespace
