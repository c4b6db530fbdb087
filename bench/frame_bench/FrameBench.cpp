// Frames per second of `countersteer play`'s loop on an 8-car race (the player's autopilot and
// 7 computer drivers) at 1280x720, and what the front end itself costs per frame. Run it under
// a display; on a machine without one:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/frame_bench/frame_bench [--frames N]
//       [--track NAME] [--window WxH] [--without NAME]
//
// Each frame is what play does: the race steps 0.02 s of game time, the window's events are
// polled, the scene and the UI are drawn and shown (no vsync). Printed: the frame rate, the
// wall time per frame of the race step and of the front end, the front end's own CPU time on
// the main thread, and the whole process's CPU per frame (Mesa's software renderer draws on
// threads of its own). The goal is 60 frames a second or more. --without leaves out the mesh
// renderers of objects whose name holds NAME ("Ground", "Walls", "Car"), to see what each
// part of the picture costs.

#include "bench/support/GridOf8Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/window/FrontEnd.h"
#include "scenes/RaceSession.h"

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 1500;
  std::string track = "Coastline", size = "1280x720", without;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--track") track = argv[i + 1];
    else if (flag == "--window") size = argv[i + 1];
    else if (flag == "--without") without = argv[i + 1];  // leaves out renderers of objects so named
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  window::WindowOptions windowOptions;
  windowOptions.vsync = false;
  if (!window::ParseWindowSize(size, windowOptions.width, windowOptions.height)) {
    std::cerr << "--window wants WIDTHxHEIGHT\n";
    return 2;
  }
  const bench::GridOf8Content content(COUNTERSTEER_CONTENT_DIR, "frame_bench_content");
  scenes::RaceOptions options;
  options.contentDir = content.Dir();
  options.track = track;
  options.seed = 1;
  scenes::RaceSession session(options);
  if (!session.Prepare()) {
    std::cerr << session.Error() << "\n";
    return 2;
  }
  std::string why;
  auto front = window::FrontEnd::Open(windowOptions, why);
  if (!front) {
    std::cerr << "frame_bench needs a display with OpenGL 3.3 (" << why << "); run it under xvfb-run\n";
    return 2;
  }
  engine::World& world = session.Context().Get<engine::World>();
  session.Begin();

  using Clock = std::chrono::steady_clock;
  double stepWall = 0.0, frontWall = 0.0, frontCpu = 0.0;
  const double cpu0 = ProcessCpu();
  const auto start = Clock::now();
  int done = 0;
  for (; done < frames; ++done) {
    const auto t0 = Clock::now();
    if (!session.Step()) break;
    if (!without.empty() && done == 5) {
      engine::ContextScope scope(session.Context());
      for (engine::MeshRenderer* r : world.Each<engine::MeshRenderer>())
        if (r->gameObject().name().find(without) != std::string::npos) r->SetEnabled(false);
    }
    const auto t1 = Clock::now();
    const double c1 = ThreadCpu();
    front->PollEvents(world);
    front->Draw(world);
    frontCpu += ThreadCpu() - c1;
    frontWall += std::chrono::duration<double>(Clock::now() - t1).count();
    stepWall += std::chrono::duration<double>(t1 - t0).count();
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ProcessCpu() - cpu0;
  const double n = std::max(1, done);
  std::cout << fmt::format("frame_bench: {0} frames of an 8-car race on {1} at {2}x{3} on {4}\n", done, track,
                           front->width(), front->height(), front->rendererName());
  std::cout << fmt::format("  {0:.1f} frames a second (goal: 60 or more)\n", n / wall);
  std::cout << fmt::format("  race step    {0:6.2f} ms a frame (wall)\n", 1000.0 * stepWall / n);
  std::cout << fmt::format("  front end    {0:6.2f} ms a frame (wall), {1:.2f} ms of its own CPU on the main thread\n",
                           1000.0 * frontWall / n, 1000.0 * frontCpu / n);
  std::cout << fmt::format("  process CPU  {0:6.2f} ms a frame over all threads\n", 1000.0 * cpu / n);
  return 0;
}
