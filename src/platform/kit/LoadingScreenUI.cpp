#include "platform/kit/LoadingScreenUI.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <vector>

namespace kit {
namespace {

// The loads asked through the screen, per game.
struct LoadingState {
  int asked = 0;
  int done = 0;
  std::vector<std::string> waiting;  // names not yet built, in the order asked
  engine::Subscription loaded;
  std::function<bool()> extraDone;  // empty: no extra wait
  std::function<std::string()> extraText;
};

bool ExtraWaitDone(const LoadingState& state) { return !state.extraDone || state.extraDone(); }

LoadingState& State() { return engine::Context().Get<LoadingState>(); }

// The state when a load has been asked in the current game (none before, or with no game).
LoadingState* FindState() {
  engine::GameContext* context = engine::GameContext::Current();
  return context ? context->Find<LoadingState>() : nullptr;
}

void Ask(const std::string& name, engine::LoadSceneMode mode) {
  LoadingState& state = State();
  engine::SceneState& scenes = engine::World::Current().scenes();
  if (!state.loaded.Active()) {
    state.loaded = scenes.sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
      LoadingState& s = State();
      auto it = std::find(s.waiting.begin(), s.waiting.end(), scene.name);
      if (it == s.waiting.end()) return;
      s.waiting.erase(it);
      ++s.done;
    });
  }
  if (!scenes.IsRegistered(name)) {
    engine::Log::Error("LoadingScreenUI: no scene named \"{0}\"", name);
    return;  // nothing will come of it, so nothing is waited for
  }
  ++state.asked;
  state.waiting.push_back(name);
  scenes.LoadScene(name, mode);
}

}  // namespace

void LoadingScreenUI::LoadScene(const std::string& sceneName, engine::LoadSceneMode mode) {
  Ask(sceneName, mode);
  if (LoadingScreenUI* screen = Instance()) screen->Update();
}

void LoadingScreenUI::LoadScene(const std::string& trackSceneName, const std::string& regimeSceneName) {
  Ask(trackSceneName, engine::LoadSceneMode::Single);
  if (!regimeSceneName.empty()) Ask(regimeSceneName, engine::LoadSceneMode::Additive);
  if (LoadingScreenUI* screen = Instance()) screen->Update();
}

void LoadingScreenUI::ReloadCurrentScene() {
  engine::SceneState& scenes = engine::World::Current().scenes();
  const engine::Scene active = scenes.GetActiveScene();
  if (!active.IsValid()) return;
  std::vector<std::string> others;
  for (const engine::Scene& s : scenes.loadedScenes())
    if (!(s == active)) others.push_back(s.name);
  Ask(active.name, engine::LoadSceneMode::Single);
  for (const auto& name : others) Ask(name, engine::LoadSceneMode::Additive);
}

bool LoadingScreenUI::IsLoaded() {
  const LoadingState* state = FindState();
  return !state || (state->waiting.empty() && ExtraWaitDone(*state));
}

void LoadingScreenUI::SetExtraWait(std::function<bool()> done, std::function<std::string()> text) {
  LoadingState& state = State();
  state.extraDone = std::move(done);
  state.extraText = std::move(text);
}

void LoadingScreenUI::ClearExtraWait() {
  LoadingState* state = FindState();
  if (!state) return;
  state->extraDone = nullptr;
  state->extraText = nullptr;
}

void LoadingScreenUI::Awake() {
  Singleton<LoadingScreenUI>::Awake();
  if (IsDuplicate()) return;
  Update();
}

void LoadingScreenUI::Update() {
  const LoadingState* state = FindState();
  const bool scenesBuilt = !state || state->waiting.empty();
  const bool extraWaiting = state && scenesBuilt && !ExtraWaitDone(*state);
  m_Shown = !scenesBuilt || extraWaiting;
  m_Progress = (!state || state->asked == 0) ? 1.0f : float(state->done) / float(state->asked);
  m_Text = extraWaiting && state->extraText ? state->extraText() : std::string();
  if (!m_Shown && state) {
    // Start counting afresh for the next load.
    LoadingState& s = State();
    s.asked = s.done = 0;
  }
}

}  // namespace kit
