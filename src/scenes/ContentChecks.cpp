/*
 * Checks the game's content before use and keeps the track data it had to load on the way.
 * CheckContentForUse hands two extra checks to GameBalance::CheckContent: one for tracks and
 * prices, one for effects divisors. TrackContentCheck reads the track files on several threads,
 * reports from one thread in file order, and keeps only faultless tracks, which its later start
 * position checks look up. A finding that concerns an unused track is mostly lowered to a warning.
 */
#include "scenes/ContentChecks.h"

#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "settings/CarPreset.h"
#include "settings/EffectsContentCheck.h"
#include "settings/ContentLoader.h"
#include "settings/GameSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <mutex>
#include <thread>
#include <set>
#include <string>
#include <vector>

namespace scenes {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A kit line reads "<path>: <what>"; answers the file relative to the content folder, and what.
std::pair<std::string, std::string> SplitLine(const fs::path& dir, const std::string& line) {
  // The search is for a colon followed by a space, so the colon of a drive such as "C:/" does not
  // split the line. A line without one is charged to the track folder, with its whole text as the
  // finding.
  const auto colon = line.find(": ");
  std::string file = colon == std::string::npos ? std::string(GameBalance::kTrackGeometryFolder) : line.substr(0, colon);
  const std::string what = colon == std::string::npos ? line : line.substr(colon + 2);
  std::error_code ec;
  const fs::path relative = fs::relative(file, dir, ec);
  // A relative path that begins with ".." lies outside the content folder and is not used. The
  // file then stays as written, except that a bare name such as "oval.json" gets the track folder
  // put in front.
  if (!ec && !relative.empty() && relative.native().rfind("..", 0) != 0) file = relative.generic_string();
  else if (fs::path(file).parent_path().empty()) file = std::string(GameBalance::kTrackGeometryFolder) + "/" + file;
  return {file, what};
}

// One track file read and judged.
struct ReadTrack {
  kit::TrackLoadResult loaded;
  kit::TrackFindings findings;
};

// Reads and judges files[i] for each i of `which` into the answer's slot i. The files share
// nothing, and reading them is most of a race's start-up, so up to four threads read them side
// by side; what each finds is the same as read one after the other.
std::vector<ReadTrack> ReadTracks(const std::vector<fs::path>& files, const std::vector<std::size_t>& which) {
  // Sized for all files before any thread starts, so the vector never moves and each thread writes
  // only to its own slots. Files not named in `which` keep an empty slot.
  std::vector<ReadTrack> out(files.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&] {
    // fetch_add gives each index to exactly one thread; a thread stops when the indexes run out.
    for (std::size_t k; (k = next.fetch_add(1)) < which.size();) {
      try {
        ReadTrack& slot = out[which[k]];
        slot.loaded = kit::LoadTrackFile(files[which[k]]);
        slot.findings = kit::JudgeLoadedTrackFile(files[which[k]], slot.loaded);
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is caught here.
        // The first one is kept for the caller and later ones are dropped, while the remaining
        // files are still read.
        std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may answer 0 when it does not know, hence the floor of 1. With 12 files
  // and 8 cores this gives 4: three helpers and the calling thread.
  const std::size_t threads = std::min<std::size_t>({which.size(), 4, std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  // Rethrown only after every helper is joined: destroying a thread that is still joinable would
  // end the program. After the joins, `failure` can also be read without the lock.
  if (failure) std::rethrow_exception(failure);
  return out;
}

// Runs the track checks over one content folder. It holds references to all its arguments, so they
// must outlive it. The order in Run matters: CheckFiles fills m_Out.tracks, and the two start
// position checks after it find nothing to compare without that.
class TrackContentCheck {
 public:
  TrackContentCheck(const fs::path& dir, GameBalance::AssetDatabase& assets, const TrackInUse& inUse,
                    CheckedContent& out)
      : m_Dir(dir), m_Assets(assets), m_InUse(inUse), m_Out(out) {
    // Files are known by scene name but use is judged by preset, so the scenes in use are gathered
    // first. A scene shared by several presets counts as used when one of them is.
    for (const auto& track : assets.AllOf<GameBalance::TrackPreset>())
      if (Used(*track)) m_UsedScenes.insert(track->SceneName());
  }

  void Run() {
    CheckPresetsHaveFiles();
    CheckFiles();
    CheckGridSizes();
    CheckRoomStarts();
  }

 private:
  // An empty m_InUse means that every track counts as used.
  bool Used(const GameBalance::TrackPreset& track) const { return !m_InUse || m_InUse(track); }

  // A fault where it can spoil the race, a warning where it cannot.
  void Report(bool used, const std::string& file, const std::string& field, const std::string& what) {
    if (used) m_Out.report.Fault(file, field, what);
    else m_Out.report.Warn(file, field, what + " (not used by this race)");
  }

  // Looks from the presets to the files, where CheckFiles looks from the files themselves. A
  // preset with an empty scene name is passed over here.
  void CheckPresetsHaveFiles() {
    for (const auto& track : m_Assets.AllOf<GameBalance::TrackPreset>()) {
      if (track->SceneName().empty()) continue;
      const std::string file = std::string(GameBalance::kTrackGeometryFolder) + "/" + track->SceneName() + ".json";
      const fs::path path = kit::TrackFilePath(m_Dir, track->SceneName());
      // The error code overloads keep a file system error from throwing. A path that cannot be
      // examined then counts as having no track file.
      std::error_code ec;
      if (path.empty())
        Report(Used(*track), track->file(), "m_SceneName",
               "scene \"" + track->SceneName() + "\" is not a plain scene name");
      else if (fs::is_directory(path, ec))
        Report(Used(*track), track->file(), "m_SceneName",
               "scene \"" + track->SceneName() + "\": " + file + " is a folder, not a track file");
      else if (!fs::exists(path, ec))
        Report(Used(*track), track->file(), "m_SceneName",
               "scene \"" + track->SceneName() + "\" has no track file " + file);
    }
  }

  void CheckFiles() {
    const fs::path folder = kit::TrackFolder(m_Dir);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;  // each preset above already names what is missing
    const std::vector<fs::path> files = kit::TrackFiles(folder, ec);
    if (ec) return m_Out.report.Fault(GameBalance::kTrackGeometryFolder, "", "cannot be read: " + ec.message());
    if (files.empty()) return m_Out.report.Fault(GameBalance::kTrackGeometryFolder, "", "holds no track files");
    // Names that differ only in case are one file on a case-blind file system: the later one
    // is refused unread.
    std::map<std::string, std::string> lowerNames;
    std::vector<std::string> sameAs(files.size());
    std::vector<std::size_t> toRead;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string relative = std::string(GameBalance::kTrackGeometryFolder) + "/" + files[i].filename().string();
      // emplace leaves an existing entry alone. If "Oval.json" comes before "oval.json", the
      // second is not added and `other` still holds the path of the first, which goes into sameAs
      // for the message.
      auto [other, added] = lowerNames.emplace(Lower(files[i].stem().string()), relative);
      if (added) toRead.push_back(i);
      else sameAs[i] = other->second;
    }
    // The slots of refused files stay empty; the loop below skips those files before it touches
    // their slot.
    std::vector<ReadTrack> read = ReadTracks(files, toRead);
    for (std::size_t i = 0; i < files.size(); ++i) {
      const fs::path& file = files[i];
      const std::string scene = file.stem().string();
      // When a use test is given, a file that no used preset names counts as unused, so its faults
      // become warnings.
      const bool used = !m_InUse || m_UsedScenes.count(scene) > 0;
      const std::string relative = std::string(GameBalance::kTrackGeometryFolder) + "/" + file.filename().string();
      if (!sameAs[i].empty()) {
        // Passing true makes this a fault even for a track this race does not use.
        Report(true, relative, "", "differs only in case from " + sameAs[i] +
                                       "; track files must differ in more than case");
        continue;
      }
      const kit::TrackFindings& findings = read[i].findings;
      for (const auto& line : findings.faults) {
        const auto [where, what] = SplitLine(m_Dir, line);
        Report(used, where, "", what);
      }
      for (const auto& line : findings.warnings) {
        const auto [where, what] = SplitLine(m_Dir, line);
        m_Out.report.Warn(where, "", what);
      }
      // The loaded data is moved out, so the slot must not be read afterwards. Dereferencing Track
      // relies on a failed load being listed among the faults.
      if (findings.faults.empty())
        m_Out.tracks.emplace(scene, std::make_shared<const kit::TrackData>(std::move(*read[i].loaded.Track)));
    }
  }

  // Answers null for a track that has no file or has faults. Callers skip it, since the problem
  // was reported already and a start position count would add nothing.
  const kit::TrackData* Sound(const GameBalance::TrackPreset& track) const {
    auto it = m_Out.tracks.find(track.SceneName());
    return it == m_Out.tracks.end() ? nullptr : it->second.get();
  }

  // The player's car and each computer car take a start position of their own.
  void CheckGridSizes() {
    for (const auto& track : m_Assets.AllOf<GameBalance::TrackPreset>()) {
      const kit::TrackData* data = Sound(*track);
      if (!data) continue;
      // Converted to int because the next test subtracts 1: with no start positions an unsigned
      // size would wrap to a huge number and let any count pass. With 8 positions, 7 computer cars
      // pass and 8 are reported.
      const int starts = static_cast<int>(data->StartPositions.size());
      if (track->AIsCount() > starts - 1)
        Report(Used(*track), track->file(), "m_AIsCount",
               fmt::format("{0} computer cars and the player's need {1} start positions, but track file "
                           "tracks/{2}.json has {3}; at most {4} computer cars",
                           track->AIsCount(), track->AIsCount() + 1, track->SceneName(), starts, starts - 1));
    }
  }

  // A room's players each start from a position of their own: every multiplayer track has at
  // least as many start positions as a room holds players.
  void CheckRoomStarts() {
    for (const auto& multiplayer : m_Assets.AllOf<GameBalance::MultiplayerSettings>()) {
      const int players = multiplayer->MaxPlayersInRoom();
      for (const auto& ref : multiplayer->AvailableTracksForMultiplayer()) {
        const GameBalance::TrackPreset* track = ref.get();
        const kit::TrackData* data = Sound(*track);
        if (!data) continue;  // faulted by the track checks
        const int starts = static_cast<int>(data->StartPositions.size());
        // As many positions as players is enough: 6 players on 6 positions pass. The finding is
        // filed under the multiplayer settings, which hold the player limit, but its severity
        // follows the track's use.
        if (starts < players)
          Report(Used(*track), multiplayer->file(), "m_MaxPlayersInRoom",
                 fmt::format("a room holds {0} players but track \"{1}\" has {2} start positions", players,
                             track->name(), starts));
      }
    }
  }

  const fs::path& m_Dir;
  GameBalance::AssetDatabase& m_Assets;
  const TrackInUse& m_InUse;
  CheckedContent& m_Out;
  std::set<std::string> m_UsedScenes;
};

// Prices of content bought with money: never negative (buying would give money) and never
// beyond what any player could hold, which only a slip of the keyboard writes.
template <class T>
void CheckPricesOf(const GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report) {
  for (const auto& asset : assets.AllOf<T>()) {
    // The price of content unlocked in another way is not examined. For the rest, 0 and kMostPrice
    // itself are both accepted.
    if (asset->GetUnlockType() != kit::UnlockType::UnlockByMoney) continue;
    const int price = asset->GetPrice();
    if (price < 0)
      report.Fault(asset->file(), "Price", fmt::format("price {0} is negative; content bought with money costs 0 or more", price));
    else if (price > kMostPrice)
      report.Fault(asset->file(), "Price", fmt::format("price {0} is beyond the most any content may cost ({1})", price, kMostPrice));
  }
}

}  // namespace

void CheckPrices(const GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report) {
  CheckPricesOf<GameBalance::CarPreset>(assets, report);
  CheckPricesOf<GameBalance::TrackPreset>(assets, report);
}

CheckedContent CheckContentForUse(const std::filesystem::path& dir, GameBalance::AssetDatabase& assets,
                                  const TrackInUse& inUse) {
  CheckedContent out;
  out.report = GameBalance::CheckContent(
      dir, assets, {[&](const fs::path& d, GameBalance::AssetDatabase& a, GameBalance::ContentReport& report) {
        // The track check writes to a result of its own because out.report is assigned from
        // CheckContent's return value, which would overwrite anything put there during the call.
        // Its findings go into the report that CheckContent passes in, and only the tracks are
        // moved to `out`.
        CheckedContent tracks;
        TrackContentCheck(d, a, inUse, tracks).Run();
        report.Append(tracks.report);
        CheckPrices(a, report);
        out.tracks = std::move(tracks.tracks);
      },
      [](const fs::path&, GameBalance::AssetDatabase& a, GameBalance::ContentReport& report) {
        GameBalance::CheckEffectsDivisors(a, report);
      }});
  return out;
}

// Runs the same checks for callers that want only the report; the loaded tracks are dropped.
GameBalance::ContentReport CheckGameContent(const std::filesystem::path& dir, GameBalance::AssetDatabase& assets) {
  return CheckContentForUse(dir, assets).report;
}

// Explains why a track preset cannot be raced, for a caller that already knows it is not listed:
// the lists themselves are not searched here. An empty answer means that no preset has that name.
std::string TrackNotListed(const GameBalance::AssetDatabase& assets, const std::string& assetName, bool online) {
  const auto preset = assets.Find<GameBalance::TrackPreset>(assetName);
  if (!preset) return {};
  std::string owner = online ? "the multiplayer settings" : "the game settings";
  if (online) {
    // With several settings assets the last one's file is named; with none, the general wording
    // above stays.
    for (const auto& mp : assets.AllOf<GameBalance::MultiplayerSettings>()) owner = mp->file();
  } else {
    for (const auto& game : assets.AllOf<GameBalance::GameSettings>()) owner = game->file();
  }
  return fmt::format("track preset \"{0}\" ({1}) exists but is not listed in {2} of {3}; add \"{0}\" to that list "
                     "to race it",
                     assetName, preset->file(), online ? "m_AvailableTracksForMultiplayer" : "m_Tracks", owner);
}

}  // namespace scenes
