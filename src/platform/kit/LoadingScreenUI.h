#pragma once
// The loading screen: loads scenes behind itself and tells the race scene when loading is done.
//
// Contract:
// - LoadScene(name, mode) asks the engine to load a scene (single or additive) and shows the
//   screen; LoadScene(track, regime) loads the track scene single and the regime scene
//   additively (a regime without a scene name adds none); ReloadCurrentScene loads the active scene again single and the other loaded
//   scenes again additively, as they were.
// - IsLoaded is true while no load asked through the screen is outstanding (so it is true in a
//   scene opened directly), false from a LoadScene call until every scene it asked for has
//   been built. Then the screen hides.
// - The static operations work with or without a screen object; the screen object (a
//   singleton kept across loads) only shows the state: Shown() and Progress() (0..1).
// - Unknown scene names are logged by the engine and count as done, so IsLoaded never hangs.
// - An extra wait (SetExtraWait, per game; ClearExtraWait ends it) holds IsLoaded false after
//   the scenes are built until its done() answers true; meanwhile the screen stays shown and
//   Text() is its text(). The online race uses it to wait for the other players. done() must
//   not ask IsLoaded.
// - UI state: each frame the screen object shows Panel (when set) exactly while Shown(), fills
//   ProgressBar to Progress() and writes Text() into ProgressText (or "Loading..." while scenes
//   load). BuildTemplate makes such an object: a canvas over every screen with a dark panel,
//   a bar and its label. When a template named by ResourcesSettings.m_LoadingScreenUI is
//   registered (engine::Templates) and no screen exists, LoadScene makes one from it.

#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/Singleton.h"

#include <functional>
#include <string>

namespace kit {

class LoadingScreenUI : public Singleton<LoadingScreenUI> {
 public:
  LoadingScreenUI() { KeepAlive = true; }
  LoadingScreenUI(const LoadingScreenUI&) = default;

  static void LoadScene(const std::string& sceneName, engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
  static void LoadScene(const std::string& trackSceneName, const std::string& regimeSceneName);
  static void ReloadCurrentScene();
  static bool IsLoaded();
  static void SetExtraWait(std::function<bool()> done, std::function<std::string()> text);
  static void ClearExtraWait();

  engine::Ref<engine::GameObject> Panel;
  engine::Ref<engine::Image> ProgressBar;
  engine::Ref<engine::Text> ProgressText;

  static void BuildTemplate(engine::GameObject& root);

  bool Shown() const { return m_Shown; }
  float Progress() const { return m_Progress; }
  // The line shown under the progress: the extra wait's text while only it holds the screen.
  const std::string& Text() const { return m_Text; }

  void Awake() override;
  void Update() override;

 private:
  static void EnsureScreen();
  void ShowState();
  bool m_Shown = false;
  float m_Progress = 1.0f;
  std::string m_Text;
};

}  // namespace kit
