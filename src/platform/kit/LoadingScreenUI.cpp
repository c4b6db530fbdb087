/*
 * Loads scenes by name and keeps count of them, so that the game can ask whether loading is over
 * and a screen can show how far it is. The static calls go through Ask, which writes the per-game
 * LoadingState; the engine's sceneLoaded event then strikes names off its waiting list. The screen
 * object holds no loading state of its own: its Update derives what to show from LoadingState each
 * frame and ShowState copies that into the UI. An extra wait is consulted only after the waiting
 * list is empty.
 */
#include "platform/kit/LoadingScreenUI.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/UI.h"
#include "settings/B.h"
#include "settings/ResourcesSettings.h"

#include <algorithm>
#include <vector>

namespace kit {
namespace {

// The loads asked through the screen, per game.
struct LoadingState {
  int asked = 0;
  int done = 0;
  // A scene asked for twice stands here twice, and each finished load removes one entry.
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
  // One subscription per game serves every load, made before the first LoadScene so that no
  // finished scene is missed.
  if (!state.loaded.Active()) {
    state.loaded = scenes.sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
      LoadingState& s = State();
      auto it = std::find(s.waiting.begin(), s.waiting.end(), scene.name);
      // Scenes loaded without going through Ask also raise this event; they must not raise the
      // done count.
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
  // Counted and listed before LoadScene, so the handler finds the name even if the scene were
  // built within that call.
  state.waiting.push_back(name);
  scenes.LoadScene(name, mode);
}

}  // namespace

void LoadingScreenUI::EnsureScreen() {
  if (Instance()) return;
  const GameBalance::ResourcesSettings* resources = GameBalance::B::ResourcesSettings();
  if (!resources || resources->LoadingScreenUI().empty()) return;
  engine::GameObject* original = engine::Templates::Current().Find(resources->LoadingScreenUI().name);
  if (!original) return;  // no screen to show: loading works the same without one
  engine::Instantiate(*original).SetActive(true);
}

void LoadingScreenUI::LoadScene(const std::string& sceneName, engine::LoadSceneMode mode) {
  EnsureScreen();
  Ask(sceneName, mode);
  // Refreshes the screen at once, so it shows the new load without waiting for its next frame.
  if (LoadingScreenUI* screen = Instance()) screen->Update();
}

void LoadingScreenUI::LoadScene(const std::string& trackSceneName, const std::string& regimeSceneName) {
  EnsureScreen();
  // The single load is asked first because it replaces the loaded scenes; asked after the regime,
  // it would take that scene away again.
  Ask(trackSceneName, engine::LoadSceneMode::Single);
  if (!regimeSceneName.empty()) Ask(regimeSceneName, engine::LoadSceneMode::Additive);
  if (LoadingScreenUI* screen = Instance()) screen->Update();
}

void LoadingScreenUI::ReloadCurrentScene() {
  engine::SceneState& scenes = engine::World::Current().scenes();
  const engine::Scene active = scenes.GetActiveScene();
  if (!active.IsValid()) return;
  // The names are copied before any load is asked, so the list does not depend on what the single
  // load does to the loaded scenes.
  std::vector<std::string> others;
  for (const engine::Scene& s : scenes.loadedScenes())
    if (!(s == active)) others.push_back(s.name);
  Ask(active.name, engine::LoadSceneMode::Single);
  for (const auto& name : others) Ask(name, engine::LoadSceneMode::Additive);
}

bool LoadingScreenUI::IsLoaded() {
  const LoadingState* state = FindState();
  // The order of the tests matters: done() is not called while a scene is still waiting.
  return !state || (state->waiting.empty() && ExtraWaitDone(*state));
}

void LoadingScreenUI::SetExtraWait(std::function<bool()> done, std::function<std::string()> text) {
  // Uses State rather than FindState, so a wait can be set before any load was asked. It replaces
  // an earlier wait.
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
  // The base class goes first, since IsDuplicate is read right after it; a duplicate leaves
  // without touching its UI.
  Singleton<LoadingScreenUI>::Awake();
  if (IsDuplicate()) return;
  Update();
}

void LoadingScreenUI::Update() {
  const LoadingState* state = FindState();
  const bool scenesBuilt = !state || state->waiting.empty();
  const bool extraWaiting = state && scenesBuilt && !ExtraWaitDone(*state);
  m_Shown = !scenesBuilt || extraWaiting;
  // With a track and a regime asked and one of them built, this is 1 / 2 = 0.5. With nothing asked
  // it is 1, which also avoids dividing by zero.
  m_Progress = (!state || state->asked == 0) ? 1.0f : float(state->done) / float(state->asked);
  m_Text = extraWaiting && state->extraText ? state->extraText() : std::string();
  if (!m_Shown && state) {
    // Start counting afresh for the next load.
    LoadingState& s = State();
    // Without this, a single scene asked after a finished pair would start at 2 of 3 instead of 0
    // of 1. m_Progress was computed above, so the bar still ends full.
    s.asked = s.done = 0;
  }
  ShowState();
}

void LoadingScreenUI::ShowState() {
  // Each reference is optional, so a screen may lack a bar or a label.
  if (engine::GameObject* panel = Panel.Get()) panel->SetActive(m_Shown);
  if (engine::Image* bar = ProgressBar.Get()) bar->fillAmount = m_Progress;
  if (engine::Text* text = ProgressText.Get()) text->text = m_Text.empty() ? std::string("Loading...") : m_Text;
}

void LoadingScreenUI::BuildTemplate(engine::GameObject& root) {
  using engine::UIFactory;
  root.AddComponent<engine::RectTransform>().Stretch();
  root.AddComponent<engine::Canvas>().sortingOrder = 90;  // over the screens, under message boxes
  engine::GameObject& panel = UIFactory::CreateObject(root.transform(), "Panel");
  engine::RectOf(panel).Stretch();
  panel.AddComponent<engine::Image>().color = engine::Color{0.05f, 0.06f, 0.08f, 1.0f};
  engine::Image& back = UIFactory::CreatePanel(panel.transform(), "ProgressBack", engine::Color{0.2f, 0.2f, 0.24f, 1.0f});
  engine::RectOf(back).Place({0.5f, 0.75f}, {0.0f, 0.0f}, {900.0f, 24.0f});
  engine::Image& bar = UIFactory::CreatePanel(back.transform(), "ProgressBar", engine::Color{0.95f, 0.62f, 0.15f, 1.0f});
  // The bar is a child of its dark backing and stretches over it, so a full bar covers the backing
  // exactly.
  engine::RectOf(bar).Stretch();
  engine::Text& text = UIFactory::CreateLabel(panel.transform(), "ProgressText", "Loading...", 36.0f);
  engine::RectOf(text).Place({0.5f, 0.75f}, {0.0f, -60.0f}, {1400.0f, 60.0f});
  auto& screen = root.AddComponent<LoadingScreenUI>();
  // ShowState reaches the UI only through these three references. Panel is the child and not the
  // root, so hiding it leaves the object with this component active and able to show it again.
  screen.Panel = engine::Ref<engine::GameObject>(&panel);
  screen.ProgressBar = engine::Ref<engine::Image>(&bar);
  screen.ProgressText = engine::Ref<engine::Text>(&text);
}

}  // namespace kit
