// The countersteer programs: the headless commands load none of the window's or the back-end
// server's libraries, nor the HTTP client's, and `countersteer` hands `play` and `backend` to
// the programs beside it.

#include "app/CommandRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = fs::path(COUNTERSTEER_BIN).parent_path();

// Every shared library the dynamic loader maps for the program, as it lists them when
// LD_TRACE_LOADED_OBJECTS is set (what ldd shows), without running the program.
std::string LoadedLibraries(const fs::path& program) {
  std::string out;
  const std::string command = "LD_TRACE_LOADED_OBJECTS=1 " + program.string();
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    ::pclose(pipe);
  }
  return out;
}

TEST(Programs, OnlyTheProgramsThatUseThemLoadTheWindowHttpAndDatabaseClientLibraries) {
  const std::string headless = LoadedLibraries(COUNTERSTEER_BIN);
  const std::string play = LoadedLibraries(kFolder / "countersteer-play");
  const std::string backend = LoadedLibraries(kFolder / "countersteer-backend");
  ASSERT_NE(headless.find("libc.so"), std::string::npos) << headless;
  for (const char* library : {"libSDL2", "libOpenGL", "libopenal"}) {
    EXPECT_EQ(headless.find(library), std::string::npos) << library << "\n" << headless;
    EXPECT_NE(play.find(library), std::string::npos) << library << "\n" << play;
    EXPECT_EQ(backend.find(library), std::string::npos) << library << "\n" << backend;
  }
  // The back-end client's HTTP client is a module loaded on its first connection.
  for (const char* library : {"libcpp-httplib", "libssl"}) {
    EXPECT_EQ(headless.find(library), std::string::npos) << library << "\n" << headless;
    EXPECT_NE(backend.find(library), std::string::npos) << library << "\n" << backend;
  }
  EXPECT_EQ(play.find("libcpp-httplib"), std::string::npos) << play;  // (FFmpeg's libraries bring libssl)
  for (const char* library : {"libpqxx", "libpq.so"}) {
    EXPECT_EQ(headless.find(library), std::string::npos) << library << "\n" << headless;
    EXPECT_EQ(play.find(library), std::string::npos) << library << "\n" << play;
    EXPECT_NE(backend.find(library), std::string::npos) << library << "\n" << backend;
  }
}

TEST(Programs, TheHelpListsTheCommandsOfEveryProgram) {
  const CommandRun run = RunCountersteer("--help");
  EXPECT_EQ(run.code, 0);
  for (const char* line : {"race ", "online ", "play                        Race in a window",
                           "backend                     Run the game back-end server"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  const CommandRun backend = RunCountersteer("backend --help");
  EXPECT_EQ(backend.code, 0);
  EXPECT_NE(backend.out.find("Usage: countersteer backend"), std::string::npos) << backend.out;
  EXPECT_NE(backend.out.find("--postgres"), std::string::npos) << backend.out;
}

// A copy of `countersteer` alone in a folder: `play` says which program is missing, exit 1.
TEST(Programs, AMissingProgramIsNamedAndExitsOne) {
  const fs::path dir = fs::temp_directory_path() / ("cs-programs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(COUNTERSTEER_BIN, dir / "countersteer");
  const std::string command = (dir / "countersteer").string() + " play --frames 1 2>&1";
  std::string out;
  int code = -1;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::remove_all(dir);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("cannot run the play command"), std::string::npos) << out;
  EXPECT_NE(out.find((dir / "countersteer-play").string()), std::string::npos) << out;
}

}  // namespace
