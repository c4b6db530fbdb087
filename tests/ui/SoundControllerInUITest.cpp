/*
 * Checks the player of UI sounds through its static PlayAudioClip: when the player comes into
 * being, how its pool of sources grows and is reused, and what happens without a clip or a usable
 * template. The fixture gives each test a fresh game context, and the first sound played there
 * makes the player. Time moves only through Frames, so sounds played with no frame between them
 * overlap.
 */
#include "UIFixture.h"

#include "platform/engine/Templates.h"
#include "ui/PlayUISoundFromAnimator.h"
#include "ui/SoundControllerInUI.h"

namespace {

using ui::SoundControllerInUI;
using uitest::GameUITest;

class SoundControllerInUITest : public GameUITest {
 protected:
  // Lists the priorities in pool order, so p[i] belongs to the source at index i. A sound must
  // have played before, since Instance() is dereferenced unchecked.
  std::vector<int> Priorities() const {
    std::vector<int> out;
    for (const auto& s : SoundControllerInUI::Instance()->SourcePool) out.push_back(s->priority());
    return out;
  }
};

TEST_F(SoundControllerInUITest, TheFirstSoundMakesThePlayerAndPlaysAtOnce) {
  EXPECT_EQ(SoundControllerInUI::Instance(), nullptr);
  SoundControllerInUI::PlayAudioClip(Clip("Click"));
  SoundControllerInUI* player = SoundControllerInUI::Instance();
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->SourcePool.size(), 1u);
  EXPECT_TRUE(player->SourcePool[0]->isPlaying());
  EXPECT_EQ(player->SourcePool[0]->clip->name, "Click");
  EXPECT_FALSE(player->SourceRef->isPlaying());  // the template source never plays
  EXPECT_EQ(player->gameObject().sceneHandle(), engine::kKeepAliveSceneHandle);
}

TEST_F(SoundControllerInUITest, OverlappingSoundsGrowThePoolWithPrioritiesUpTo256) {
  SoundControllerInUI::PlayAudioClip(Clip("Show"));
  SoundControllerInUI::PlayAudioClip(Clip("Click"));  // the same frame: a second source
  EXPECT_EQ(Priorities(), (std::vector<int>{0, 8}));
  // 30 frames of 0.02 s make 0.6 s, longer than the 0.5 s that Clip gives by default.
  Frames(30);  // both ended: the first idle source is reused
  SoundControllerInUI::PlayAudioClip(Clip("Click"));
  EXPECT_EQ(SoundControllerInUI::Instance()->SourcePool.size(), 2u);
  // Source 0 is busy with the last click, so the first burst takes idle source 1 and the other 37
  // add one each: 2 + 37 = 39.
  for (int i = 0; i < 38; ++i) SoundControllerInUI::PlayAudioClip(Clip("Burst"));
  const std::vector<int> p = Priorities();
  ASSERT_EQ(p.size(), 39u);
  EXPECT_EQ(p[32], 256);  // 8 x 32
  EXPECT_EQ(p[38], 256);  // 8 x 38 = 304, kept at 256
}

TEST_F(SoundControllerInUITest, NoClipMakesNothingAndTheUIClockIsReal) {
  SoundControllerInUI::PlayAudioClip(std::shared_ptr<const engine::AudioClip>());
  SoundControllerInUI::PlayAudioClip(GameBalance::AudioClip{});
  EXPECT_EQ(SoundControllerInUI::Instance(), nullptr);
  engine::Time::SetTimeScale(0.0f);  // the in-race pause: UI sounds still play out
  SoundControllerInUI::PlayAudioClip(Clip("Attention", 0.1f));
  // 6 x 0.02 s = 0.12 s of real time, enough for the 0.1 s clip to end.
  Frames(6);
  EXPECT_FALSE(SoundControllerInUI::Instance()->SourcePool[0]->isPlaying());
  // The shipped clips by name, and from an animation event.
  SoundControllerInUI::PlayAudioClip(GameBalance::AudioClip{"Click"});
  EXPECT_EQ(SoundControllerInUI::Instance()->SourcePool[0]->clip->name, "Click");
  auto& forwarder = world.CreateObject("anim").AddComponent<ui::PlayUISoundFromAnimator>();
  EXPECT_TRUE(forwarder.OnAnimationEvent({0.0f, "PlaySound", "WindowShow"}));
  // The click still holds source 0, so this sound went to a new source at the back.
  EXPECT_EQ(SoundControllerInUI::Instance()->SourcePool.back()->clip->name, "WindowShow");
}

TEST_F(SoundControllerInUITest, ASecondPlayerDestroysItself) {
  SoundControllerInUI::PlayAudioClip(Clip("Click"));
  SoundControllerInUI* first = SoundControllerInUI::Instance();
  engine::GameObject& second = world.CreateObject("another player");
  // The Ref turns false once its object is destroyed; the plain reference would dangle.
  engine::Ref<engine::GameObject> secondObject(second);
  second.AddComponent<SoundControllerInUI>();  // wakes, finds the player, goes
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(SoundControllerInUI::Instance(), first);
  // And when the player goes, its slot is free again.
  engine::Destroy(first->gameObject());
  EXPECT_EQ(SoundControllerInUI::Instance(), nullptr);
  SoundControllerInUI::PlayAudioClip(Clip("Click"));
  EXPECT_NE(SoundControllerInUI::Instance(), nullptr);
}

TEST_F(SoundControllerInUITest, AMissingOrBrokenTemplateDropsTheSoundWithALogLine) {
  engine::LogCapture log;
  engine::Templates::Current().Register("SoundControllerInUI", [](engine::GameObject&) {});  // no player on it
  SoundControllerInUI::PlayAudioClip(Clip("Click"));
  EXPECT_EQ(SoundControllerInUI::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "did not become the player; the sound \"Click\" is not played"));
  Frames(1);
  EXPECT_EQ(engine::GameObject::Find("SoundControllerInUI"), nullptr);  // the useless copy went

  engine::GameContext bare;  // a game whose templates nobody installed
  // Makes bare the current context for the static calls below. Declared after bare, it ends first,
  // so bare is no longer current when it is destroyed.
  engine::ContextScope inBare(bare);
  bare.Get<engine::World>();
  SoundControllerInUI::PlayAudioClip(Clip("Click"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "template \"SoundControllerInUI\" is not registered"));
  EXPECT_EQ(SoundControllerInUI::Instance(), nullptr);
}

}  // namespace
