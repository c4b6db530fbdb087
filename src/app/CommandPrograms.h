#pragma once
// The commands that run in programs of their own beside `countersteer` (see Command.h): their
// names, their lines in --help (the same in both programs) and the programs' file names.

namespace app {

inline constexpr char kPlayCommand[] = "play";
inline constexpr char kPlayProgram[] = "countersteer-play";
inline constexpr char kPlayDescription[] = "Race in a window: drive with the keyboard or a game controller";

inline constexpr char kBackendCommand[] = "backend";
inline constexpr char kBackendProgram[] = "countersteer-backend";
inline constexpr char kBackendDescription[] =
    "Run the game back-end server (accounts, display names, statistics, leaderboards) over HTTP";

}  // namespace app
