#pragma once
// The platform facts the game asks about, headless: which platform it runs on, whether the
// screen may sleep, the quality levels, the target frame rate, the version, quit.
// ApplicationState lives in each World; Application, Screen and QualitySettings are static
// accessors on the current context's World. Tests set what a phone would report.

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

// A screen mode the game asked for (Screen::SetResolution); a front end that can change its
// window or display applies it, headless it is only recorded.
struct ResolutionRequest {
  int width = 0;
  int height = 0;
  bool fullScreen = false;
  int preferredRefreshRate = 0;  // Hz, 0: the display's own
};

struct QualityLevel {
  std::string name;
  bool shadows = true;
};

class ApplicationState {
 public:
  ApplicationState();

  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  bool neverSleep = false;         // the screen never dims while the game runs
  int screenWidth = 1920;          // pixels, landscape phone by default
  int screenHeight = 1080;
  int targetFrameRate = -1;        // -1: the platform's default
  std::string version = "1.0";
  bool quitRequested = false;
  std::vector<QualityLevel> qualityLevels;
  // Read-only files shipped with the game and opened by path (an intro video).
  std::string streamingAssetsPath = "StreamingAssets";
  // The last resolution asked for, if any; screenWidth and screenHeight follow it.
  std::optional<ResolutionRequest> requestedResolution;

  bool isMobilePlatform() const {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
  }
  int qualityLevel() const { return m_QualityLevel; }
  // Out-of-range levels are clamped into the list (logged as a warning).
  void SetQualityLevel(int level);
  bool shadowsOn() const;

 private:
  int m_QualityLevel = 0;
};

struct Application {
  static RuntimePlatform platform();
  static bool isMobilePlatform();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static const std::string& version();
  static void Quit();
  static bool quitRequested();
  static const std::string& streamingAssetsPath();
};

struct Screen {
  static bool neverSleep();
  static void SetNeverSleep(bool on);
  static int width();
  static int height();
  // Asks for a screen mode: recorded in requestedResolution, width and height follow it;
  // sizes below 1 are refused with a warning.
  static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate = 0);
};

struct QualitySettings {
  static int GetQualityLevel();
  static void SetQualityLevel(int level);
  static std::vector<std::string> names();
  static bool shadows();  // whether the current level draws shadows
};

}  // namespace engine
