/*
 * Implements the per-World application state and the static accessors that read and write it. The
 * accessors go through App(), which looks up the current World on each call, so they follow a
 * change of context and keep no state of their own.
 */
#include "platform/engine/Application.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

ApplicationState::ApplicationState()
    : qualityLevels{{"Very Low", false}, {"Low", false}, {"Medium", true}, {"High", true}, {"Very High", true},
                    {"Ultra", true}} {
  // Index 3 is "High" in the list above.
  m_QualityLevel = 3;
}

void ApplicationState::SetQualityLevel(int level) {
  if (qualityLevels.empty()) {
    m_QualityLevel = 0;
    return;
  }
  // With the six default levels `last` is 5, so 9 becomes 5 and -1 becomes 0.
  const int last = static_cast<int>(qualityLevels.size()) - 1;
  if (level < 0 || level > last) {
    Log::Warning("Quality level {0} does not exist (0..{1}); using the nearest", level, last);
    level = std::max(0, std::min(level, last));
  }
  m_QualityLevel = level;
}

bool ApplicationState::shadowsOn() const {
  // qualityLevels is public and may have been shortened since the level was set, so the index is
  // checked again; out of range counts as no shadows.
  if (m_QualityLevel < 0 || m_QualityLevel >= static_cast<int>(qualityLevels.size())) return false;
  return qualityLevels[static_cast<std::size_t>(m_QualityLevel)].shadows;
}

namespace {
ApplicationState& App() { return World::Current().application(); }
}  // namespace

RuntimePlatform Application::platform() { return App().platform; }
bool Application::isMobilePlatform() { return App().isMobilePlatform(); }
int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }
const std::string& Application::version() { return App().version; }
void Application::Quit() { App().quitRequested = true; }
bool Application::quitRequested() { return App().quitRequested; }
const std::string& Application::streamingAssetsPath() { return App().streamingAssetsPath; }

bool Screen::neverSleep() { return App().neverSleep; }
void Screen::SetNeverSleep(bool on) { App().neverSleep = on; }
int Screen::width() { return App().screenWidth; }
int Screen::height() { return App().screenHeight; }
void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
  // Returns before anything is stored, so a refused size leaves the previous request and
  // dimensions in place.
  if (width < 1 || height < 1) {
    Log::Warning("Screen resolution {0}x{1} refused: width and height must be at least 1", width, height);
    return;
  }
  ApplicationState& app = App();
  app.requestedResolution = ResolutionRequest{width, height, fullScreen, preferredRefreshRate};
  app.screenWidth = width;
  app.screenHeight = height;
}

int QualitySettings::GetQualityLevel() { return App().qualityLevel(); }
void QualitySettings::SetQualityLevel(int level) { App().SetQualityLevel(level); }
// The names come in list order, so an index in the result is the level SetQualityLevel takes.
std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& q : App().qualityLevels) out.push_back(q.name);
  return out;
}
bool QualitySettings::shadows() { return App().shadowsOn(); }

}  // namespace engine
