// `countersteer profile`: looks at or changes a player's stored profile, the same stored
// preferences the game reads: money, bought and completed markers, or everything. It refuses
// while a game holds the profile, so it never changes money under a running game.

#include "app/Command.h"
#include "platform/engine/ProfileLock.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/kit/data/PlayerProfile.h"
#include "scenes/RaceChoice.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <iostream>
#include <optional>

namespace app {
namespace {

// Money is optional so that leaving out --money differs from giving 0: "--money 0" counts as
// something to do and simply prints the profile.
struct ProfileArgs {
  std::string content = GameBalance::AssetDatabase::DefaultContentDir().string();
  std::string profile = "default";
  std::optional<long long> money;
  bool unlockAll = false;
  bool reset = false;
  bool show = false;
};

// Walks the current asset database, so content must have been loaded first; Run does that whenever
// --show is given. A locked asset gets a price or a track to complete after it according to its
// unlock type, and any other type prints just "locked".
template <class T>
void ShowLocks(const char* kind) {
  for (const auto& asset : GameBalance::AssetDatabase::Current().AllOf<T>()) {
    std::string state = asset->IsUnlocked() ? "unlocked" : "locked";
    if (!asset->IsUnlocked() && asset->GetUnlockType() == kit::UnlockType::UnlockByMoney)
      state += fmt::format(" (price {0})", asset->GetPrice());
    if (!asset->IsUnlocked() && asset->GetUnlockType() == kit::UnlockType::UnlockByTrackComleted)
      state += fmt::format(" (complete {0})", asset->GetCompleteTrackForUnlock() ? asset->GetCompleteTrackForUnlock()->name() : "?");
    std::cout << fmt::format("  {0} {1}: {2}\n", kind, asset->name(), state);
  }
}

// The changes run in a fixed order whatever the order of the flags: reset, money, unlocks, then
// the printout.
int Run(const ProfileArgs& args) {
  if (!args.money && !args.unlockAll && !args.reset && !args.show) {
    std::cerr << "say what to do: --money N, --unlock-all, --reset or --show\n";
    return kExitBadInput;
  }
  const std::filesystem::path file = engine::Prefs::ProfilePath(args.profile);
  // Taken before the preferences are opened and declared before the context, so it is released
  // only after the context is destroyed on return. Even a plain --show needs it and fails while a
  // game is running.
  engine::ProfileLock lock(file, engine::ProfileLock::Mode::Alone);
  if (!lock.held()) {
    std::cerr << fmt::format("profile \"{0}\" is in use by a running game; close the game first\n", args.profile);
    return kExitFailure;
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  engine::GameContext context;
  // Makes this context the current one, which Prefs::Current() below relies on to find the
  // preferences just placed in it.
  engine::ContextScope scope(context);
  context.Emplace<engine::Prefs>(file);
  engine::Prefs& prefs = engine::Prefs::Current();
  scenes::RaceChoice content;
  // Content is loaded only for the options that name cars and tracks, and before any change:
  // "--reset --show" with a bad content folder returns here with the profile untouched.
  if ((args.unlockAll || args.show) && !content.LoadContent(args.content)) {
    std::cerr << content.Error() << "\n";
    return kExitBadInput;
  }
  // Going first keeps "--reset --money 500" from wiping out the money it has just added.
  if (args.reset) prefs.DeleteAll();
  if (args.money) kit::PlayerProfile::AddMoney(*args.money);
  if (args.unlockAll) {
    // All the markers are set inside one Batch call, whose result decides the exit code. A reset
    // or added money lies outside it and has already been carried out when this fails.
    const bool ok = prefs.Batch([] {
      // Only cars sold for money get a bought marker. Those that wait on a track are covered by
      // the loop below, which marks every track completed whatever its own unlock type.
      for (const auto& car : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>())
        if (car->GetUnlockType() == kit::UnlockType::UnlockByMoney) kit::PlayerProfile::SetBought(car->name());
      for (const auto& track : GameBalance::AssetDatabase::Current().AllOf<GameBalance::TrackPreset>()) {
        if (track->GetUnlockType() == kit::UnlockType::UnlockByMoney) kit::PlayerProfile::SetBought(track->name());
        kit::PlayerProfile::SetCompleted(track->name());
      }
      return true;
    });
    if (!ok) {
      std::cerr << "the profile could not be written\n";
      return kExitFailure;
    }
  }
  // Printed after the changes, so the amount shown is the resulting balance, not the sum added.
  std::cout << fmt::format("profile {0} ({1}): money {2}\n", args.profile, file.string(), kit::PlayerProfile::Money());
  if (args.show) {
    // The key is checked first so that a profile with no stored nickname prints "(none yet)"
    // instead of asking for one.
    std::cout << fmt::format("  nickname: {0}\n", prefs.HasKey("nn") ? kit::PlayerProfile::NickName() : std::string("(none yet)"));
    ShowLocks<GameBalance::TrackPreset>("track");
    ShowLocks<GameBalance::CarPreset>("car");
  }
  return kExitOk;
}

const CommandRegistration registration(40, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand(
      "profile", "Show or change a player's stored profile: money, unlocks (exit 1 while a game holds the profile)");
  // The options hold references to these fields and fill them during parsing, after this function
  // has returned. Shared ownership, passed on by the copy in the returned lambda, keeps them alive
  // until Run reads them.
  auto args = std::make_shared<ProfileArgs>();
  cmd->add_option("--profile", args->profile, "Profile name")->capture_default_str();
  cmd->add_option("--content", args->content, "Content folder whose cars and tracks --unlock-all and --show name")
      ->capture_default_str();
  cmd->add_option("--money", args->money, "Add this much money (negative takes it; kept within 0 and 2147483647)");
  cmd->add_flag("--unlock-all", args->unlockAll, "Mark every car and track bought and every track completed");
  cmd->add_flag("--reset", args->reset, "Forget everything stored (done first when combined)");
  cmd->add_flag("--show", args->show, "List money, nickname and what is locked");
  return [args]() { return Run(*args); };
});

}  // namespace
}  // namespace app
