/*
 * Opens the window and its OpenGL context, then runs the frame for a World: input in, pictures and
 * sound out. Opening builds everything in dependency order into one Impl, whose destructor undoes
 * it in reverse, so a failure at any step just returns. In each frame PollEvents feeds SDL events
 * to the World's input, Render draws into the back buffer and syncs the audio, and Present swaps
 * it onto the screen. Pixels must be read back between those last two. The timed calls add their
 * elapsed time to the shared m_Stats.
 */
#include "platform/window/FrontEnd.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/window/AudioPlayer.h"
#include "platform/window/detail/Fonts.h"
#include "platform/window/detail/Gl.h"
#include "platform/window/detail/InputFeeder.h"
#include "platform/window/detail/CanvasPainter.h"
#include "platform/window/detail/EffectsRenderer.h"
#include "platform/window/detail/SceneRenderer.h"
#include "platform/window/detail/VideoRenderer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

namespace window {
namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time on a monotonic clock, so a change of the system time cannot distort it; time spent
// waiting counts too.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

struct FrontEnd::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  // Each flag records that its ImGui backend started, so the destructor shuts down only what was
  // initialised.
  bool imguiSdl = false, imguiGl = false;
  std::unique_ptr<detail::SceneRenderer> scene;
  std::unique_ptr<detail::EffectsRenderer> effects;  // smoke, skid trails, blob shadows
  std::unique_ptr<detail::VideoRenderer> videos;
  std::unique_ptr<detail::InputFeeder> input;
  std::unique_ptr<detail::CanvasPainter> canvases;
  std::unique_ptr<AudioPlayer> audio;

  // The parts are released by hand because members are otherwise destroyed after this body has
  // run, when the GL context they draw with would already be gone. The ImGui backends go before
  // their context, and the GL context before its window. Every step tolerates a part that was
  // never created, which lets Open return early from anywhere.
  ~Impl() {
    audio.reset();
    canvases.reset();
    videos.reset();
    effects.reset();
    scene.reset();
    input.reset();
    if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (imgui) ImGui::DestroyContext(imgui);
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
};

// Both numbers must use up their whole side of the x: "1280x720" splits at 4 and reads 4 and 3
// characters, while "1280x720p" fails because 3 of 4 are read. The outputs are written only on
// success, so a caller's defaults survive bad text.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  try {
    std::size_t used = 0;
    const int w = std::stoi(text.substr(0, x), &used);
    if (used != x) return false;
    const int h = std::stoi(text.substr(x + 1), &used);
    if (used != text.size() - x - 1) return false;
    if (w < 160 || h < 160 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<FrontEnd> FrontEnd::Open(const WindowOptions& options, std::string& error) {
  if (!HasDisplay()) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // SDL applies these attributes when it creates the window and context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
  if (!impl->window) {
    error = std::string("no OpenGL 3.3 window: ") + SDL_GetError();
    return nullptr;
  }
  impl->gl = SDL_GL_CreateContext(impl->window);
  if (!impl->gl) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // The swap interval and all GL calls below act on the current context, so this comes first.
  SDL_GL_MakeCurrent(impl->window, impl->gl);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Compares major before minor: 3.2 is refused, while 4.0 passes although its minor is below 3.
  if (major < 3 || (major == 3 && minor < 3)) {
    error = "no OpenGL 3.3: the driver offers " + std::to_string(major) + "." + std::to_string(minor);
    return nullptr;
  }

  impl->scene = std::make_unique<detail::SceneRenderer>();
  if (!impl->scene->Ok()) {
    error = "the OpenGL driver did not build the scene shader";
    return nullptr;
  }
  impl->effects = std::make_unique<detail::EffectsRenderer>();
  impl->videos = std::make_unique<detail::VideoRenderer>();
  IMGUI_CHECKVERSION();
  impl->imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's own is stored
  io.LogFilename = nullptr;
  impl->imguiSdl = ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->gl);
  impl->imguiGl = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!impl->imguiSdl || !impl->imguiGl) {
    error = "Dear ImGui could not start on this OpenGL context";
    return nullptr;
  }
  const std::filesystem::path font = detail::FindTextFont();
  // The painter adds its fonts to ImGui's atlas in its constructor, so it needs the ImGui context
  // made above and must exist before the first frame starts.
  impl->canvases = std::make_unique<detail::CanvasPainter>(font, options.contentDir);
  impl->input = std::make_unique<detail::InputFeeder>();
  if (options.audio) impl->audio = AudioPlayer::Open();

  std::unique_ptr<FrontEnd> front(new FrontEnd(std::move(impl)));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString may answer null, which a std::string cannot be built from.
  front->m_RendererName = renderer ? renderer : "";
  if (front->m_Impl->canvases->HasSystemFont()) front->m_TextFont = font;
  engine::Log::Info("Window: {0}x{1} on {2}", front->width(), front->height(), front->m_RendererName);
  return front;
}

FrontEnd::FrontEnd(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
FrontEnd::~FrontEnd() = default;

AudioPlayer* FrontEnd::audio() const { return m_Impl->audio.get(); }

// Counts drawable pixels, which on a high-DPI screen exceed the window's size in points.
int FrontEnd::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_Impl->window, &w, &h);
  return w;
}

int FrontEnd::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_Impl->window, &w, &h);
  return h;
}

bool FrontEnd::PollEvents(engine::World& world) {
  const auto start = Clock::now();
  bool open = true;
  int points = 0, unused = 0;
  SDL_GetWindowSize(m_Impl->window, &points, &unused);
  // A window 1280 points wide with a 2560-pixel drawable gives 2; a width of zero falls back to 1.
  const float pixelsPerPoint = points > 0 ? static_cast<float>(width()) / static_cast<float>(points) : 1.0f;
  SDL_Event event;
  while (SDL_PollEvent(&event)) open = m_Impl->input->Feed(event, world.input(), pixelsPerPoint) && open;
  m_Impl->input->FeedAxes(world.input());
  m_Stats.inputSeconds += Since(start);
  return open;
}

void FrontEnd::Render(engine::World& world) {
  const auto start = Clock::now();
  const int w = width(), h = height();
  world.application().screenWidth = w;
  world.application().screenHeight = h;
  detail::VideoRenderer& videos = *m_Impl->videos;
  videos.Update(world);
  // The far-plane films are drawn from a callback that the scene renderer is given, the near-plane
  // ones after the effects, and the canvases last, over everything.
  m_Impl->scene->Draw(world, w, h, [&] { videos.Draw(engine::VideoRenderMode::CameraFarPlane, w, h); });
  if (m_Impl->effects->Ok()) m_Impl->effects->Draw(world, w, h);
  videos.Draw(engine::VideoRenderMode::CameraNearPlane, w, h);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Paint adds to ImGui's draw list, so it must run between NewFrame and ImGui::Render.
  m_Impl->canvases->Paint(world);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (m_Impl->audio) m_Impl->audio->Sync(world);
  m_Stats.drawSeconds += Since(start);
}

void FrontEnd::Present() {
  const auto start = Clock::now();
  // With vsync on, the swap can block until the display refreshes, and that wait is counted in
  // drawSeconds.
  SDL_GL_SwapWindow(m_Impl->window);
  ++m_Stats.frames;
  m_Stats.drawSeconds += Since(start);
}

void FrontEnd::Draw(engine::World& world) {
  Render(world);
  Present();
}

Pixels FrontEnd::ReadPixels() const {
  Pixels out;
  out.width = width();
  out.height = height();
  const auto rowBytes = static_cast<std::size_t>(out.width) * 4;
  std::vector<std::uint8_t> upsideDown(rowBytes * static_cast<std::size_t>(out.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the back buffer, whose content is undefined after a swap.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, upsideDown.data());
  out.rgba.resize(upsideDown.size());
  for (int y = 0; y < out.height; ++y) {
    // OpenGL's rows start at the bottom: at height 720, output row 0 comes from row 719.
    const auto from = static_cast<std::size_t>(out.height - 1 - y) * rowBytes;
    std::copy_n(upsideDown.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                out.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes));
  }
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the window is opaque
  return out;
}

bool FrontEnd::SaveScreenshot(const std::filesystem::path& file) const {
  const Pixels pixels = ReadPixels();
  std::error_code ec;
  // The error code keeps this from throwing; if the folder could not be made, the write below
  // fails and is logged.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
    engine::Log::Error("Window: could not write the screenshot {0}", file.string());
    return false;
  }
  return true;
}

}  // namespace window
