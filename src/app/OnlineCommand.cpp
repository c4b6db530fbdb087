// `countersteer online`: a whole online race without a window. One or more headless players
// (the player and --bots N more), each its own game, stepped in turn in this process, go from
// the main menu's online button through the lobby window to a relay (the one given, a region's,
// or one started here on loopback), meet in a room by its row in the room list (typing its name
// and creating it when missing) or a random room, choose their cars in the car window the room
// screen opens, set or vote the track in the track window, press ready and race when the
// room's master starts, each driven by the autopilot. The player's view of the race is printed like `countersteer race` prints it.

#include "app/Command.h"
#include "app/RaceOutput.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/Address.h"
#include "platform/net/Clock.h"
#include "scenes/OnlineMeeting.h"
#include "scenes/RaceSession.h"
#include "server/relay/RelayRunner.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/MultiplayerSettings.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace app {
namespace {

using WallClock = std::chrono::steady_clock;

constexpr int kMaxBots = 15;
constexpr std::uint64_t kFrameMs = 20;  // one step of a race session
constexpr double kUnboundedRate = 1.0e9;
constexpr auto kConnectTimeout = std::chrono::seconds(20);
constexpr auto kMeetTimeout = std::chrono::seconds(30);
// A lone player waits longer: the others join from other processes or machines.
constexpr auto kLoneMeetTimeout = std::chrono::minutes(5);

struct OnlineArgs {
  std::string content = GameBalance::AssetDatabase::DefaultContentDir().string();
  std::string relay;
  std::optional<std::string> region;
  std::string room;
  bool random = false;
  std::string name;
  std::string track;
  std::string car;
  std::optional<int> color;
  int bots = 0;
  int players = 0;  // the room's players to wait for before the start; 0: this process's
  bool realtime = false;
  bool json = false;
};

// A relay on loopback for this process's players, on a port the system picks free.
class LocalRelay {
 public:
  ~LocalRelay() { Stop(); }
  bool Start() {
    const std::optional<std::uint16_t> port = FreeUdpPort();
    if (!port) return false;
    relay::RelayConfig config;
    config.port = *port;
    // Every client of this relay is one of ours, racing many times faster than real time, and
    // each sends its state stream at that faster pace: no flood bound applies.
    config.messagesPerSecond = kUnboundedRate;
    config.messageBurst = kUnboundedRate;
    m_Port = *port;
    m_Thread = std::thread([this, config] { m_Failed = !relay::RunRelay(config, m_Stop); });
    return true;
  }
  void Stop() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
  }
  std::string Address() const { return fmt::format("127.0.0.1:{0}", m_Port); }
  bool Failed() const { return m_Failed; }

 private:
  static std::optional<std::uint16_t> FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    std::optional<std::uint16_t> port;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    close(fd);
    return port;
  }

  std::atomic<bool> m_Stop{false};
  std::atomic<bool> m_Failed{false};
  std::uint16_t m_Port = 0;
  std::thread m_Thread;
};

// One headless player: its race session and its way into the room.
struct Player {
  std::unique_ptr<scenes::RaceSession> session;
  std::unique_ptr<scenes::OnlineMeeting> meeting;
};

// The regions to connect through: the relay given, or the settings' regions (one fixed by
// token, or the best ping of all when the token is empty).
std::optional<net::ConnectionSettings> Connection(const OnlineArgs& args, scenes::RaceSession& session,
                                                  const std::string& localRelay, std::string& error) {
  net::ConnectionSettings settings;
  if (!args.relay.empty() || !localRelay.empty()) {
    settings.regions.push_back({"relay", args.relay.empty() ? localRelay : args.relay});
    settings.fixedRegion = "relay";
    return settings;
  }
  engine::ContextScope scope(session.Context());
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  std::vector<std::string> tokens;
  if (multiplayer)
    for (const auto& server : multiplayer->Servers()) {
      if (server.ServerAddress().empty()) continue;
      settings.regions.push_back({server.ServerToken(), server.ServerAddress()});
      tokens.push_back(server.ServerToken());
    }
  const std::string& token = *args.region;
  const bool known = token.empty() || std::find(tokens.begin(), tokens.end(), token) != tokens.end();
  if (settings.regions.empty() || !known) {
    std::string list;
    for (const auto& t : tokens) list += (list.empty() ? "" : ", ") + t;
    error = fmt::format("unknown region \"{0}\"; regions: {1}", token, list.empty() ? "(none)" : list);
    return std::nullopt;
  }
  settings.fixedRegion = token;
  return settings;
}

std::unique_ptr<scenes::RaceSession> MakeSession(const OnlineArgs& args, int index) {
  const bool bot = index > 0;
  scenes::RaceOptions options;
  options.contentDir = args.content;
  options.online = true;
  options.presented = false;
  options.track = args.track;
  options.unlockedCarIndex = index;  // the bots spread over the cars
  if (!bot) {
    options.car = args.car;
    options.color = args.color;
    options.profileFile = engine::Prefs::ProfilePath("default");
  }
  options.seed = static_cast<std::uint64_t>(WallClock::now().time_since_epoch().count());
  return std::make_unique<scenes::RaceSession>(options);
}

// The room capacity of the default content, for --help: read from its multiplayer settings
// file alone (a few hundred bytes), the asset's default when that cannot be read.
int ShippedRoomCapacity() {
  static const int capacity = [] {
    std::ifstream in(GameBalance::AssetDatabase::DefaultContentDir() / "settings" / "MultiplayerSettings.json");
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    const auto it = doc.is_object() ? doc.find("m_MaxPlayersInRoom") : doc.end();
    return doc.is_object() && it != doc.end() && it->is_number_integer() ? it->get<int>() : 4;
  }();
  return capacity;
}

int RoomCapacity(scenes::RaceSession& session) {
  engine::ContextScope scope(session.Context());
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  return multiplayer ? multiplayer->MaxPlayersInRoom() : 0;
}

std::string NickOf(const OnlineArgs& args, scenes::RaceSession& session, int index) {
  if (index > 0) return fmt::format("Bot {0}", index);
  if (!args.name.empty()) return args.name;
  engine::ContextScope scope(session.Context());
  return kit::PlayerProfile::NickName();
}

// Steps every player's meeting until pred holds for all or one fails; false on failure or
// timeout (error set).
template <class Pred>
bool MeetUntil(std::vector<Player>& players, Pred pred, WallClock::duration timeout, const char* what,
               std::string& error) {
  const auto until = WallClock::now() + timeout;
  while (WallClock::now() < until) {
    bool all = true;
    for (std::size_t i = 0; i < players.size(); ++i) {
      players[i].meeting->Step();
      if (players[i].meeting->Failed()) {
        error = players[i].meeting->Error();
        return false;
      }
      if (!pred(i)) all = false;
    }
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  error = fmt::format("timed out {0}", what);
  return false;
}

// The race is over for every player; its result stands only if the relay still answers each
// of them (a relay that died unnoticed would leave a table made of frozen copies). Waits at
// most for the connection's time-out, which then reports the loss.
bool ConfirmConnections(std::vector<Player>& players, std::string& error) {
  const auto since = WallClock::now();
  const auto until = since + std::chrono::seconds(30);
  std::vector<bool> heard(players.size(), false);
  while (WallClock::now() < until) {
    const auto waited = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::now() - since).count());
    bool all = true;
    for (std::size_t i = 0; i < players.size(); ++i) {
      players[i].meeting->Service();
      if (const std::string cause = players[i].meeting->LostCause(); !cause.empty()) {
        error = fmt::format("{0}: lost the connection to the room ({1}); the race has no result",
                            players[i].meeting->NickName(), cause);
        return false;
      }
      if (!heard[i]) heard[i] = players[i].meeting->HeardWithin(waited);
      all = all && heard[i];
    }
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  error = "lost the connection to the room: the relay stopped answering; the race has no result";
  return false;
}

nlohmann::json ClientsJson(std::vector<Player>& players) {
  nlohmann::json clients = nlohmann::json::array();
  for (auto& p : players) {
    const scenes::RaceSnapshot snap = p.session->Snapshot();
    int finished = 0, laps = 0;
    nlohmann::json places = nlohmann::json::array();
    for (const auto& c : snap.cars) {
      finished += c.finished ? 1 : 0;
      if (c.player) laps = c.lapsCompleted;
      places.push_back(c.name);
    }
    clients.push_back({{"name", p.meeting->NickName()},
                       {"car", p.session->CarName()},
                       {"laps", laps},  // of its own car, as it drove them
                       {"cars", snap.cars.size()},
                       {"cars_finished", finished},
                       {"places", places},  // the standings as this client has them
                       {"error", p.session->Error()}});
  }
  return clients;
}

int Run(const OnlineArgs& args) {
  if (!args.relay.empty() && !net::SplitAddress(args.relay)) {
    std::cerr << fmt::format("--relay \"{0}\": expected HOST:PORT with a port of 1 to 65535\n", args.relay);
    return kExitBadInput;
  }
  if (args.bots < 0 || args.bots > kMaxBots) {
    std::cerr << fmt::format("--bots must be 0 to {0}\n", kMaxBots);
    return kExitBadInput;
  }
  std::vector<Player> players;
  for (int i = 0; i <= args.bots; ++i) {
    Player p;
    p.session = MakeSession(args, i);
    const bool prepared = p.session->Prepare();
    if (i == 0)  // every player reads the same content: its warnings once
      for (const auto& warning : p.session->Warnings()) std::cerr << warning << "\n";
    if (!prepared) {
      std::cerr << p.session->Error() << "\n";
      return kExitBadInput;
    }
    players.push_back(std::move(p));
  }
  if (const int room = RoomCapacity(*players.front().session); static_cast<int>(players.size()) > room) {
    std::cerr << fmt::format("--bots {0}: a room holds {1} players, so at most {2} bots\n", args.bots, room, room - 1);
    return kExitBadInput;
  } else if (args.players > room) {
    std::cerr << fmt::format("--players {0}: a room holds {1} players\n", args.players, room);
    return kExitBadInput;
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);

  LocalRelay localRelay;
  std::string localAddress;
  if (args.relay.empty() && !args.region) {
    if (!localRelay.Start()) {
      std::cerr << "could not find a free port for a relay on loopback\n";
      return kExitFailure;
    }
    localAddress = localRelay.Address();
  }
  std::string error;
  const std::optional<net::ConnectionSettings> connection = Connection(args, *players.front().session, localAddress, error);
  if (!connection) {
    std::cerr << error << "\n";
    return kExitBadInput;
  }
  // The region in the room list's drop-down: the one asked for, or the automatic entry (which
  // takes the relay given, or the one started here).
  const scenes::MeetingPlan plan{args.random ? std::string() : (args.room.empty() ? std::string("countersteer") : args.room),
                                 std::max(static_cast<int>(players.size()), args.players), args.track,
                                 args.region ? *args.region : std::string()};
  // Players of other processes are awaited as a lone player awaits the others.
  const bool awaitsOthers = players.size() == 1 || plan.minPlayers > static_cast<int>(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    players[i].meeting = std::make_unique<scenes::OnlineMeeting>(*players[i].session, *connection,
                                                          NickOf(args, *players[i].session, static_cast<int>(i)), plan);
    if (!players[i].meeting->Connect()) {
      std::cerr << players[i].meeting->Error() << "\n";
      return kExitFailure;
    }
  }
  const bool quiet = args.json;
  if (!quiet) std::cout << fmt::format("Connecting {0} player(s)...\n", players.size()) << std::flush;
  if (!MeetUntil(players, [&](std::size_t i) { return players[i].meeting->Connected() || players[i].meeting->InRoom(); },
                 kConnectTimeout, "connecting to the relay", error)) {
    std::cerr << error << (localRelay.Failed() ? " (the local relay could not start)" : "") << "\n";
    return kExitFailure;
  }
  // One after the other, so that every player finds the room the first one made.
  auto inRoomOrNext = [&](std::size_t i) {
    if (i == 0 || players[i - 1].meeting->InRoom()) players[i].meeting->FindRoom();
    return players[i].meeting->Began();
  };
  if (!quiet && awaitsOthers)
    std::cout << fmt::format("Waiting in room \"{0}\" for another player...\n", plan.room.empty() ? "(random)" : plan.room)
              << std::flush;
  if (!MeetUntil(players, inRoomOrNext, awaitsOthers ? kLoneMeetTimeout : kMeetTimeout,
                 "waiting for the race to start", error)) {
    std::cerr << error << "\n";
    return kExitFailure;
  }

  // A fast run steps every player's game in turn, faster than real time: their state streams
  // must then follow the game clock, which only players of this process share. With players of
  // other processes in the room the run goes at wall-clock speed.
  const int inRoom = players.front().meeting->RoomPlayerCount();
  const bool others = inRoom > static_cast<int>(players.size());
  const bool realtime = args.realtime || others;
  if (others && !args.realtime && !quiet)
    std::cout << fmt::format("{0} player(s) from elsewhere in the room: racing in real time\n",
                             inRoom - static_cast<int>(players.size()))
              << std::flush;
  net::ManualClock simulated(players.front().meeting->NetworkTimeMs());
  if (!realtime)
    for (auto& p : players) p.meeting->FollowClock(&simulated);

  scenes::RaceSession& mine = *players.front().session;
  if (!quiet)
    std::cout << fmt::format("Racing online on {0} ({1}) in the {2} with {3} player(s)\n", mine.TrackName(),
                             mine.RegimeName(), mine.CarName(), players.size())
              << std::flush;
  const auto wallStart = WallClock::now();
  RaceProgress progress(args.json);
  int frame = 0;
  for (bool running = true; running;) {
    running = false;
    for (auto& p : players) {
      if (p.session->Over())
        p.meeting->Service();
      else
        running = p.session->Step() || running;
    }
    ++frame;
    simulated.Advance(kFrameMs);
    if (realtime) std::this_thread::sleep_until(wallStart + std::chrono::milliseconds(frame * static_cast<long long>(kFrameMs)));
    progress.Frame(mine);
  }
  for (auto& p : players)
    if (!p.session->Error().empty()) {
      // A relay that died unnoticed shows first as a race that cannot go on (the others never
      // load, nobody finishes): a lost connection is then the cause to report.
      std::string lost;
      if (!ConfirmConnections(players, lost))
        std::cerr << lost << "\n";
      else
        std::cerr << p.meeting->NickName() << ": " << p.session->Error() << "\n";
      return kExitFailure;
    }
  // The last messages (finish events, race times) leave before the players go.
  for (int i = 0; i < 10; ++i) {
    for (auto& p : players) p.meeting->Service();
    simulated.Advance(kFrameMs);
  }
  for (auto& p : players) p.meeting->FollowClock(nullptr);
  if (!ConfirmConnections(players, error)) {
    std::cerr << error << "\n";
    return kExitFailure;
  }
  const scenes::RaceSnapshot result = mine.Snapshot();
  const double wall = std::chrono::duration<double>(WallClock::now() - wallStart).count();
  progress.Done(result);
  if (args.json) {
    nlohmann::json out = Json(mine, result, wall);
    out["room"] = plan.room;
    out["clients"] = ClientsJson(players);
    std::cout << out.dump(2) << "\n";
    return result.calledOff ? kExitFailure : kExitOk;
  }
  PrintResult(mine, result, wall);
  return result.calledOff ? kExitFailure : kExitOk;
}

const CommandRegistration registration(25, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("online", "Run an online race of headless players through a relay");
  auto args = std::make_shared<OnlineArgs>();
  cmd->add_option("--content", args->content, "Content folder to race with")->capture_default_str();
  auto* relay = cmd->add_option("--relay", args->relay, "Relay to connect to, HOST:PORT (default: one started here on loopback)");
  auto* region = cmd->add_option("--region", args->region, "Region of the settings to connect to; \"\" picks the best ping");
  relay->excludes(region);
  auto* room = cmd->add_option("--room", args->room, "Room to join, created when missing (default: \"countersteer\")");
  auto* random = cmd->add_flag("--random", args->random, "Join a random room, creating one when none is free");
  room->excludes(random);
  cmd->add_option("--name", args->name, "Nickname of the player, kept as the profile's nickname as the nickname dialog keeps it (default: the profile's)");
  cmd->add_option("--track", args->track,
                  "Track asset name the room races on when this player makes or starts the room (default: the room's, "
                  "the first multiplayer track for a new room)");
  cmd->add_option("--car", args->car, "Car asset name (default: the first unlocked multiplayer car; the bots take the next ones)");
  cmd->add_option("--color", args->color, "Index of the car's paint colour");
  cmd->add_option("--bots", args->bots,
                  fmt::format("Extra headless players racing from this process: 0 to the room's capacity less one "
                              "(m_MaxPlayersInRoom of the content's MultiplayerSettings: {0}, so 0 to {1}), never more "
                              "than {2}",
                              ShippedRoomCapacity(), ShippedRoomCapacity() - 1, kMaxBots))
      ->check(CLI::Range(0, kMaxBots).description(""));
  cmd->add_option("--players", args->players,
                  "Players the room waits for before the race starts, counting those of other processes (default: this "
                  "process's, at least 2)")
      ->check(CLI::Range(0, kMaxBots + 1).description(""));
  cmd->add_flag("--realtime", args->realtime,
                "Run at wall-clock speed instead of as fast as possible (always so when players of other processes are in the "
                "room; a fast run sends each car's state many times a wall-clock second, so a relay given with --relay or "
                "--region must allow that message rate)");
  cmd->add_flag("--json", args->json, "Print one JSON object with the result instead of tables");
  return [args]() { return Run(*args); };
});

}  // namespace
}  // namespace app
