// How closely a networked car's copies follow it, and what the car states cost on the wire.
//
// Fidelity: a relay and two clients in one process over an in-memory link of 100 ms round trip
// (50 ms each way), up to 20 ms jitter each way and 2% loss. The owner's car laps a shipped
// track, in the regime of the track's first preset, driven by a simple line follower that
// takes the bends a touch too fast; every frame the distance between it and its copy on the
// other client is taken, split into straights and drifts (slip over 10 degrees). Prints
// p50/p95/max of each and how often the copy was placed directly (a gap of DistanceTeleport
// or more). By default it runs CoastlineCircuit (race regime: long fast straights) and
// DriftPark (drift regime: the car slides through the bends).
//
// To show where a gap comes from it also splits it along the owner's direction of travel
// (positive: the copy is ahead) and sideways (positive: to the right), as a mean, which shows
// a steady bias, and as the p95 of its size; and it prints how far each client's estimate of
// the server's time is off (the relay reads the same in-memory clock, so the truth is known).
//
// Bandwidth: eight clients in one room on the same link, each with its car streaming at the
// client's send rate; prints bytes per second per client up and down, counting each message
// as one datagram with 28 bytes of UDP and IPv4 headers and 12 bytes of ENet headers.
//
// Usage: online_fidelity [track|all] [seconds] [seed]   (default all, 60, 5)

#include "RouteDriving.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/Client.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "race/MultiplayerCarController.h"
#include "race/online/MultiplayerRace.h"
#include "server/relay/RelayServer.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kFrameMs = 20;
constexpr double kHeaderBytes = 28.0 + 12.0;  // UDP + IPv4, ENet protocol and command headers

// Counts what a client's transport sends and receives.
class CountingTransport final : public net::Transport {
 public:
  struct Totals {
    std::uint64_t upBytes = 0, upMessages = 0, downBytes = 0, downMessages = 0;
  };
  CountingTransport(std::unique_ptr<net::Transport> inner, Totals& totals) : m_Inner(std::move(inner)), m_Totals(totals) {}
  net::PeerId Connect(std::string_view address) override { return m_Inner->Connect(address); }
  bool Send(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> data) override {
    m_Totals.upBytes += data.size();
    ++m_Totals.upMessages;
    return m_Inner->Send(peer, channel, data);
  }
  void Poll(std::vector<net::TransportEvent>& events) override {
    const std::size_t before = events.size();
    m_Inner->Poll(events);
    for (std::size_t i = before; i < events.size(); ++i)
      if (events[i].kind == net::TransportEvent::Kind::Received) {
        m_Totals.downBytes += events[i].data.size();
        ++m_Totals.downMessages;
      }
  }
  void Disconnect(net::PeerId peer, std::uint32_t reason) override { m_Inner->Disconnect(peer, reason); }
  void Flush() override { m_Inner->Flush(); }
  std::uint64_t BytesSent() const override { return m_Inner->BytesSent(); }

 private:
  std::unique_ptr<net::Transport> m_Inner;
  Totals& m_Totals;
};

// The race controller's part, as far as the cars need it.
class BenchRace final : public kit::RaceHost, public race::MultiplayerRace {
 public:
  BenchRace() : m_Host(*this), m_Race(*this) {}
  bool RaceIsStarted() const override { return true; }
  bool RaceIsEnded() const override { return false; }
  kit::CarController* PlayerCar() const override { return player; }
  std::vector<kit::CarController*> AllCars() const override { return cars; }
  engine::Event<>& FixedUpdateAction() override { return step; }
  bool IsMultiplayer() const override { return true; }
  void RaiseEndGame() override {}
  void SendFinishEvent() override {}
  void RaiseRatingOfPlayersChanged() override {}
  void AddMultiplayerCar(race::MultiplayerCarController& car) override {
    cars.push_back(car.Car());
    all.push_back(&car);
    if (car.IsMine()) player = car.Car();
  }
  kit::BaseRaceEntity* RaceEntity() const override { return nullptr; }
  void AddAiDriver(engine::GameObject&) override {}

  kit::CarController* player = nullptr;
  std::vector<kit::CarController*> cars;
  std::vector<race::MultiplayerCarController*> all;
  engine::Event<> step;

 private:
  kit::RaceHostRegistration m_Host;
  race::MultiplayerRaceRegistration m_Race;
};

struct Game {
  engine::GameContext context;
  net::Client* client = nullptr;
  std::unique_ptr<BenchRace> race;
  CountingTransport::Totals totals;

  Game(net::MemoryNetwork& network, const std::string& track) {
    engine::ContextScope scope(context);
    GameBalance::B::Settings();
    client = &context.Get<net::NetworkService>().Install(network.Clock(), [&network, this] {
      return std::make_unique<CountingTransport>(network.CreateClient(), totals);
    });
    net::EngineBinding& binding = net::EngineBinding::Install();
    auto coupe = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe");
    kit::WorldLoading::SetPlayerCar(coupe);
    for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::TrackPreset>())
      if (preset->SceneName() == track) {  // the track's regime tunes the car
        kit::WorldLoading::SetLoadingTrack(preset);
        break;
      }
    kit::WorldLoading::SetIsMultiplayer(true);
    engine::World& world = engine::World::Current();
    if (!track.empty()) {
      kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
      engine::SceneManager::LoadScene(track);
      world.Step(0.02f);
    }
    race = std::make_unique<BenchRace>();
    engine::GameObject& car = world.CreateObject("Coupe");
    car.SetActive(false);
    car.AddComponent<kit::CarController>(coupe->CarTemplate().config, coupe->CarTemplate().body);
    car.AddComponent<kit::PositioningCar>();
    car.AddComponent<net::NetworkView>();
    car.AddComponent<race::MultiplayerCarController>();
    engine::DontDestroyOnLoad(car);
    binding.RegisterTemplate("Coupe", car);
  }
  void Frame() {
    engine::ContextScope scope(context);
    engine::World::Current().Step(kFrameMs / 1000.0f);
  }
};

struct Session {
  net::MemoryNetwork network;
  std::unique_ptr<net::Transport> serverHost;
  std::unique_ptr<relay::RelayServer> server;
  std::vector<std::unique_ptr<Game>> games;

  Session(const net::LinkConditions& link, int players, const std::string& track, std::uint32_t seed)
      : network(link, seed) {
    serverHost = network.Listen("eu");
    server = std::make_unique<relay::RelayServer>(*serverHost, network.Clock(), relay::RelayConfig{});
    net::ConnectionSettings settings;
    settings.regions = {{"eu", "eu"}};
    for (int i = 0; i < players; ++i) {
      games.push_back(std::make_unique<Game>(network, track));
      games.back()->client->SetNickName("P" + std::to_string(i + 1));
      games.back()->client->Connect(settings);
    }
    Until([&] { return std::all_of(games.begin(), games.end(), [](auto& g) { return g->client->IsConnectedAndReady(); }); });
    games[0]->client->CreateRoom("bench", {});
    Until([&] { return games[0]->client->InRoom(); });
    for (std::size_t i = 1; i < games.size(); ++i) games[i]->client->JoinRoom("bench");
    Until([&] {
      return std::all_of(games.begin(), games.end(),
                         [&](auto& g) { return g->client->InRoom() && g->client->CurrentRoom()->PlayerCount() == players; });
    });
  }
  // Every client is in the room; otherwise says which is not.
  bool Ready() const {
    for (std::size_t i = 0; i < games.size(); ++i)
      if (!games[i]->client->InRoom()) {
        std::fprintf(stderr, "set-up failed: client %zu is not in the room (state %d, cause %d)\n", i + 1,
                     static_cast<int>(games[i]->client->State()), static_cast<int>(games[i]->client->LastDisconnectCause()));
        return false;
      }
    return true;
  }
  ~Session() {
    for (auto& g : games) {
      engine::ContextScope scope(g->context);
      g->client->Disconnect();
      g->race.reset();
    }
    games.clear();
  }
  void Step() {
    network.Advance(kFrameMs);
    server->Service();
    for (auto& g : games) g->Frame();
  }
  template <class P>
  void Until(P pred) {
    for (int i = 0; i < 5000 && !pred(); ++i) Step();
  }
  bool SpawnCars(const std::vector<glm::vec3>& at, const glm::quat& rotation) {
    if (!Ready()) return false;
    for (std::size_t i = 0; i < games.size(); ++i) {
      engine::ContextScope scope(games[i]->context);
      games[i]->client->Instantiate("Coupe", at[i % at.size()], rotation);
    }
    Until([&] {
      return std::all_of(games.begin(), games.end(), [&](auto& g) { return g->race->all.size() == games.size(); });
    });
    return Ready();
  }
};

// Throttle for the speed the bends ahead allow, steering toward a point a little ahead.
void DriveAlong(kit::CarController& car, const kit::PositioningCar& positioning) {
  const float speed = car.CurrentSpeed();
  const float progress = positioning.ProgressDistance();
  const float safe = kittest::SafeSpeedAhead(progress, speed);
  // A touch faster than safe into the bends, so that the car slides.
  const float vertical = speed < safe * 1.15f ? 1.0f : -0.5f;
  car.UpdateControls(kittest::SteerAlongRoute(car, progress), vertical, false);
}

double Percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A signed figure per frame: its mean and the p95 of its size.
struct Signed {
  std::vector<float> values;
  void Add(float v) { values.push_back(v); }
  double Mean() const {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
  }
  double P95OfSize() const {
    std::vector<float> sizes;
    for (float v : values) sizes.push_back(std::abs(v));
    return Percentile(sizes, 0.95);
  }
};

// How far the client's idea of the server's time is off, ms (the relay runs on the same clock).
float ServerTimeError(const Game& game, net::MemoryNetwork& network) {
  return static_cast<float>(static_cast<std::int64_t>(game.client->ServerTimeMs()) -
                            static_cast<std::int64_t>(network.Clock().NowMs()));
}

net::LinkConditions Link() {
  net::LinkConditions link;
  link.delayMs = 50;
  link.jitterMs = 20;
  link.loss = 0.02;
  return link;
}

bool Fidelity(const std::string& track, int seconds, std::uint32_t seed) {
  Session session(Link(), 2, track, seed);
  Game& owner = *session.games[0];
  Game& watcher = *session.games[1];
  glm::vec3 pole{0.0f};
  glm::quat facing{1, 0, 0, 0};
  {
    engine::ContextScope scope(owner.context);
    if (const kit::TrackScene* scene = kit::TrackScene::Current(); scene && !scene->StartPositions().empty()) {
      pole = scene->StartPositions()[0]->transform().position();
      facing = scene->StartPositions()[0]->transform().rotation();
    }
  }
  if (!session.SpawnCars({pole, pole + glm::vec3(0, 0, -2000.0f)}, facing)) return false;  // the watcher's car parks far away
  race::MultiplayerCarController* mine = nullptr;
  race::MultiplayerCarController* copy = nullptr;
  for (auto* c : owner.race->all) if (c->IsMine()) mine = c;
  for (auto* c : watcher.race->all) if (!c->IsMine()) copy = c;
  {
    engine::ContextScope scope(owner.context);
    mine->gameObject().GetComponent<kit::UserControl>()->SetEnabled(false);
  }
  std::vector<float> straight, drift;
  std::vector<float> slips;  // of the drift frames, degrees
  Signed along, sideways, ownerClock, watcherClock;
  float driven = 0.0f;
  const int frames = seconds * 1000 / static_cast<int>(kFrameMs);
  for (int f = 0; f < frames; ++f) {
    {
      engine::ContextScope scope(owner.context);
      DriveAlong(*mine->Car(), *mine->gameObject().GetComponent<kit::PositioningCar>());
    }
    session.Step();
    driven += mine->Car()->CurrentSpeed() * kFrameMs / 1000.0f;
    if (f < 100) continue;  // the copy first catches up with the start
    const physics::Rigidbody& body = *mine->Car()->RB();
    const glm::vec3 offset = copy->Car()->RB()->position() - body.position();
    const float gap = glm::length(offset);
    const glm::vec3 travel = glm::length(body.velocity()) > 1.0f ? glm::normalize(body.velocity()) : body.rotation() * glm::vec3(0, 0, 1);
    along.Add(glm::dot(offset, travel));
    sideways.Add(glm::dot(offset, glm::normalize(glm::cross(glm::vec3(0, 1, 0), travel))));
    ownerClock.Add(ServerTimeError(owner, session.network));
    watcherClock.Add(ServerTimeError(watcher, session.network));
    const float slip = std::abs(mine->Car()->VelocityAngle());
    const bool sliding = slip > 10.0f && mine->Car()->CurrentSpeed() > 3.0f;
    (sliding ? drift : straight).push_back(gap);
    if (sliding) slips.push_back(slip);
  }
  const GameBalance::TrackPreset* preset = nullptr;
  {
    engine::ContextScope scope(owner.context);
    preset = kit::WorldLoading::LoadingTrack();
  }
  std::printf("fidelity on %s (%s regime), %d s, link 100 ms round trip, 20 ms jitter, 2%% loss, send rate %d/s, seed %u\n",
              track.c_str(), preset && preset->RegimeSettings() ? preset->RegimeSettings()->RegimeCaption().c_str() : "default",
              seconds, owner.client->SendRate(), seed);
  std::printf("  straights: %zu frames, gap p50 %.3f m, p95 %.3f m, max %.3f m\n", straight.size(), Percentile(straight, 0.5),
              Percentile(straight, 0.95), Percentile(straight, 1.0));
  std::printf("  drifts:    %zu frames, gap p50 %.3f m, p95 %.3f m, max %.3f m\n", drift.size(), Percentile(drift, 0.5),
              Percentile(drift, 0.95), Percentile(drift, 1.0));
  if (!slips.empty())
    std::printf("  slip in the drifts: p50 %.0f deg, p95 %.0f deg\n", Percentile(slips, 0.5), Percentile(slips, 0.95));
  std::printf("  gap along the path: mean %+.3f m, p95 %.3f m; sideways: mean %+.3f m, p95 %.3f m\n", along.Mean(),
              along.P95OfSize(), sideways.Mean(), sideways.P95OfSize());
  std::printf("  server time error: owner mean %+.1f ms, p95 %.1f ms; watcher mean %+.1f ms, p95 %.1f ms\n", ownerClock.Mean(),
              ownerClock.P95OfSize(), watcherClock.Mean(), watcherClock.P95OfSize());
  std::printf("  owner drove %.0f m (mean %.1f km/h)\n", static_cast<double>(driven),
              static_cast<double>(driven) / seconds * 3.6);
  std::printf("  teleports of the copy: %d; states dropped: %d\n", copy->Teleports(), copy->DroppedStates());
  return true;
}

bool Bandwidth(int seconds, std::uint32_t seed) {
  const int players = 8;
  Session session(Link(), players, "", seed);
  std::vector<glm::vec3> spots;
  for (int i = 0; i < players; ++i) spots.emplace_back(10.0f * static_cast<float>(i), 0.0f, 0.0f);
  if (!session.SpawnCars(spots, {1, 0, 0, 0})) return false;
  for (auto& g : session.games) g->totals = {};
  const int frames = seconds * 1000 / static_cast<int>(kFrameMs);
  for (int f = 0; f < frames; ++f) session.Step();
  double up = 0, down = 0;
  for (auto& g : session.games) {
    up += static_cast<double>(g->totals.upBytes) + kHeaderBytes * static_cast<double>(g->totals.upMessages);
    down += static_cast<double>(g->totals.downBytes) + kHeaderBytes * static_cast<double>(g->totals.downMessages);
  }
  up /= players * seconds * 1024.0;
  down /= players * seconds * 1024.0;
  std::printf("bandwidth, %d cars in one room, %d s: per client %.2f KiB/s up, %.2f KiB/s down (UDP+IP+ENet headers included)\n",
              players, seconds, up, down);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string track = argc > 1 ? argv[1] : "all";
  const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;
  const auto seed = static_cast<std::uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 5);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  bool ok = true;
  for (const std::string& t : track == "all" ? std::vector<std::string>{"CoastlineCircuit", "DriftPark"} : std::vector<std::string>{track})
    ok = Fidelity(t, seconds, seed) && ok;
  ok = Bandwidth(std::min(seconds, 20), seed) && ok;
  return ok ? 0 : 1;
}
