/*
 * Checks scene loading and unloading, then tags, layers and application settings. The fixture
 * registers three scenes whose builders each create one root object with a journal-writing
 * component, so the journal shows the order of destruction and creation. A load asked for outside
 * a frame happens at once, while one asked for during Update waits until the frame's end. Tests
 * rely on the first to set up a scene and on the second to check the order.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/engine/Application.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Recorder;

// Asks for a scene load from Update and notes that it has not happened yet.
struct Loader : engine::Component {
  std::string scene;
  engine::LoadSceneMode mode = engine::LoadSceneMode::Single;
  Journal* j = nullptr;
  void Update() override {
    // The name doubles as the request: it is cleared after use, so one load is asked for, and j
    // must be set before a name is given.
    if (scene.empty()) return;
    engine::SceneManager::LoadScene(scene, mode);
    j->push_back("asked " + scene);
    scene.clear();
  }
};

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    for (const char* name : {"Menu", "Track", "Regime"}) {
      // The builder keeps its own copy of the name but reaches the journal through the fixture,
      // which must therefore outlive any load.
      engine::SceneManager::Register(name, [this, n = std::string(name)](engine::World& w) {
        w.CreateObject(n + "Root").AddComponent<Recorder>(journal, n);
      });
    }
  }
};

TEST_F(SceneTest, SingleLoadAtFrameEndReplacesScenesButKeepsKeepAliveObjects) {
  engine::SceneManager::LoadScene("Menu");  // outside a frame: at once
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Menu");
  auto& keeper = world.CreateObject("Music");
  engine::DontDestroyOnLoad(keeper);
  auto& loader = world.CreateObject("Loader").AddComponent<Loader>();
  loader.j = &journal;
  loader.scene = "Track";
  std::vector<std::string> loaded;
  auto sub = engine::SceneManager::sceneLoaded().Subscribe(
      [&](engine::Scene s, engine::LoadSceneMode) { loaded.push_back(s.name); });
  // Drops what the Menu scene wrote while loading, so that the positions below belong to the one
  // frame that follows.
  journal.clear();
  world.Step(0.02f);
  // Asked during Update; the Menu object is destroyed only after the frame's LateUpdate.
  auto pos = [&](const std::string& s) { return std::find(journal.begin(), journal.end(), s) - journal.begin(); };
  // A missing entry gets the journal's size as its position, so a comparison fails when its left
  // side was never written.
  EXPECT_LT(pos("asked Track"), pos("Menu.LateUpdate"));
  EXPECT_LT(pos("Menu.LateUpdate"), pos("Menu.OnDestroy"));
  EXPECT_LT(pos("Menu.OnDestroy"), pos("Track.Awake"));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Track"}));
  // The object kept alive across the load does not add to the number of scenes.
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Track");
  EXPECT_EQ(engine::GameObject::Find("MenuRoot"), nullptr);
  EXPECT_NE(engine::GameObject::Find("Music"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Loader"), nullptr);  // it lived in the Menu scene
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveSceneAndObjectsKnowTheirScene) {
  engine::SceneManager::LoadScene("Track");
  engine::SceneManager::LoadScene("Regime", engine::LoadSceneMode::Additive);
  EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Track");
  EXPECT_EQ(engine::GameObject::Find("RegimeRoot")->sceneHandle(),
            engine::SceneManager::GetSceneByName("Regime").handle);
  // A new object joins the active scene, here Track, and not the scene loaded last.
  auto& later = world.CreateObject("Later");
  EXPECT_EQ(later.sceneHandle(), engine::SceneManager::GetActiveScene().handle);
  engine::SceneManager::UnloadScene("Regime");
  EXPECT_EQ(engine::GameObject::Find("RegimeRoot"), nullptr);
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorAndChangesNothing) {
  engine::SceneManager::LoadScene("Menu");
  engine::LogCapture log;
  engine::SceneManager::LoadScene("Nowhere");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nowhere"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Menu");
  EXPECT_NE(engine::GameObject::Find("MenuRoot"), nullptr);
}

TEST_F(SceneTest, TagsLayersAndMasks) {
  auto& go = world.CreateObject("car");
  EXPECT_TRUE(go.CompareTag("Untagged"));
  go.SetTag("Player");
  EXPECT_EQ(engine::GameObject::FindWithTag("Player"), &go);
  world.layers().SetName(8, "Car");
  world.layers().SetName(9, "Ground");
  go.SetLayer(engine::LayerMask::NameToLayer("Car"));
  EXPECT_EQ(go.layer(), 8);
  // The unknown name adds no bit, which leaves 256 + 512 = 768.
  const engine::LayerMask mask = engine::LayerMask::GetMask({"Car", "Ground", "NoSuchLayer"});
  EXPECT_EQ(mask.value, (1u << 8) | (1u << 9));
  EXPECT_TRUE(mask.Contains(8));
  EXPECT_FALSE(mask.Contains(-1));
  // Valid layers are 0 to 31, so even the full mask has to answer false for 32.
  EXPECT_FALSE(engine::LayerMask::Everything().Contains(32));
  EXPECT_EQ(engine::LayerMask::LayerToName(0), "Default");
  // Captured from here on, so the count covers only the refused SetLayer, which leaves the layer
  // at 8.
  engine::LogCapture log;
  go.SetLayer(40);
  EXPECT_EQ(go.layer(), 8);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(SceneTest, ApplicationFactsAreSettableForTests) {
  EXPECT_FALSE(engine::Application::isMobilePlatform());
  world.application().platform = engine::RuntimePlatform::Android;
  EXPECT_TRUE(engine::Application::isMobilePlatform());
  engine::Screen::SetNeverSleep(true);
  EXPECT_TRUE(engine::Screen::neverSleep());
  engine::QualitySettings::SetQualityLevel(0);
  EXPECT_FALSE(engine::QualitySettings::shadows());
  // A level past the end is clamped to the last one, which has shadows, unlike level 0.
  engine::QualitySettings::SetQualityLevel(99);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(),
            static_cast<int>(engine::QualitySettings::names().size()) - 1);
  EXPECT_TRUE(engine::QualitySettings::shadows());
}

}  // namespace
