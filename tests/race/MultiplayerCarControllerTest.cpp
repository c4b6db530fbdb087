// The networked car over the in-memory network: a relay and several clients in one process,
// each client its own game context with its own world, race and cars. The owner's car is
// followed by its copies, the two remote calls reach the copies only from the owner, and bad
// states are dropped.

#include "race/OnlineFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "race/AudioListener.h"
#include "race/MultiplayerCarController.h"
#include "race/RaceEntity.h"
#include "race/online/CarState.h"
#include "race/online/MultiplayerRace.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using race::MultiplayerCarController;

// The race controller's part in an online race, as a test sees it.
class TestRace final : public kit::RaceHost, public race::MultiplayerRace {
 public:
  // The registrations are declared last, so they are built after the other members and destroyed
  // before them. The entity is made in the body, once both registrations exist, and it goes before
  // step, the event it can reach through FixedUpdateAction.
  explicit TestRace(bool drift) : m_Host(*this), m_Race(*this) {
    if (drift)
      entity = std::make_unique<kit::DriftRaceEntity>(*this);
    else
      entity = std::make_unique<race::RaceEntity>(*this);
  }
  bool RaceIsStarted() const override { return started; }
  bool RaceIsEnded() const override { return false; }
  kit::CarController* PlayerCar() const override { return player; }
  std::vector<kit::CarController*> AllCars() const override { return cars; }
  engine::Event<>& FixedUpdateAction() override { return step; }
  bool IsMultiplayer() const override { return true; }
  void RaiseEndGame() override {}
  // Counts the call and sends nothing, so a finish on one client never finishes the copies on the
  // others in these tests.
  void SendFinishEvent() override { ++finishEvents; }
  void RaiseRatingOfPlayersChanged() override {}

  // The player pointer is set before the entity is told, so an entity that asks PlayerCar() while
  // adding the car already gets the right answer. cars and registered grow together and hold plain
  // pointers; nothing here takes a car out again.
  void AddMultiplayerCar(MultiplayerCarController& car) override {
    cars.push_back(car.Car());
    registered.push_back(&car);
    if (car.IsMine()) player = car.Car();
    entity->AddMultiplayerCar(car);
  }
  kit::BaseRaceEntity* RaceEntity() const override { return entity.get(); }
  void AddAiDriver(engine::GameObject&) override { ++aiDrivers; }

  bool started = false;
  int finishEvents = 0;
  int aiDrivers = 0;
  kit::CarController* player = nullptr;
  std::vector<kit::CarController*> cars;
  std::vector<MultiplayerCarController*> registered;
  engine::Event<> step;
  std::unique_ptr<kit::BaseRaceEntity> entity;

 private:
  kit::RaceHostRegistration m_Host;
  race::MultiplayerRaceRegistration m_Race;
};

// One player: a game context with its world, client, binding, race and car template.
struct Player : racetest::OnlinePlayer {
  std::unique_ptr<TestRace> race;

  // The scope makes this player's context current while the race is built, so each client gets its
  // own race. The multiplayer flag goes to the base alone: TestRace answers IsMultiplayer() with
  // true even for a solo player.
  Player(nettest::NetWorld& net, bool drift, bool multiplayer = true) : OnlinePlayer(net, multiplayer) {
    engine::ContextScope scope(context);
    race = std::make_unique<TestRace>(drift);
    AddCarTemplate("Coupe");
  }
  // The race is reset by hand because members are destroyed after the body, when the scope has
  // already ended. Here the client disconnects first, while the race still exists, and both steps
  // run with this player's context current.
  ~Player() {
    engine::ContextScope scope(context);
    client->Disconnect();
    race.reset();
  }
  // This player's networked car whose view belongs to actor, or nullptr.
  MultiplayerCarController* CarOf(int actor) const { return racetest::CarOfActor(race->registered, actor); }
};

class OnlineCars : public racetest::OnlineGames<Player> {
 protected:
  // Brings up the given number of clients, gives each a car and returns once every client knows
  // every car. The drift flag picks the entity, and with it whether tests read StatisticsDrift()
  // or StatisticsRace().
  void Start(int players, bool drift, net::LinkConditions link = {}) {
    net = std::make_unique<nettest::NetWorld>(link);
    for (int i = 0; i < players; ++i) games.push_back(std::make_unique<Player>(*net, drift));
    ConnectAndJoin();
    // A failed ASSERT inside ConnectAndJoin leaves that function only, so the failure has to be
    // checked here before the rooms are used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return games[0]->client->CurrentRoom()->PlayerCount() == players; }));
    // Each client creates its own car, so ownership follows the client that made the call. Spacing
    // by actor number keeps the cars apart: actor 1 stands at z = 10, actor 2 at z = 20.
    for (auto& g : games)
      g->In([&] { return g->client->Instantiate("Coupe", {0, 0, 10.0f * static_cast<float>(g->client->LocalPlayer()->actorNumber)}, {1, 0, 0, 0}); });
    // With three players each race must list three cars, its own and two copies. Waiting for this
    // lets the tests use CarOf() for any pair of clients straight away.
    ASSERT_TRUE(RunUntil([&] {
      for (auto& g : games)
        if (static_cast<int>(g->race->registered.size()) != players) return false;
      return true;
    }));
  }
  // Turns an index into games into the network's actor number. The two are different numberings,
  // so cars and senders are always looked up through this.
  int Actor(std::size_t game) const { return games[game]->client->LocalPlayer()->actorNumber; }
};

TEST_F(OnlineCars, EveryClientRegistersItsOwnCarAndACopyOfEachOther) {
  Start(3, true);
  for (std::size_t i = 0; i < games.size(); ++i) {
    MultiplayerCarController* own = games[i]->CarOf(Actor(i));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsMine());
    EXPECT_EQ(games[i]->race->player, own->Car());
    EXPECT_NE(own->UserControl(), nullptr);
    EXPECT_NE(own->gameObject().GetComponent<race::AudioListener>(), nullptr);
    EXPECT_NE(own->StatisticsDrift(), nullptr);
    for (std::size_t j = 0; j < games.size(); ++j) {
      if (j == i) continue;
      MultiplayerCarController* copy = games[i]->CarOf(Actor(j));
      ASSERT_NE(copy, nullptr);
      EXPECT_FALSE(copy->IsMine());
      EXPECT_EQ(copy->UserControl(), nullptr);
      EXPECT_EQ(copy->gameObject().GetComponent<race::AudioListener>(), nullptr);
      EXPECT_FALSE(copy->gameObject().GetComponent<kit::PositioningCar>()->IsLocal());
      EXPECT_EQ(copy->NickNam, games[j]->client->NickName());
      // The thresholds are kept squared, so distances can be compared without a square root: 2 m
      // gives 4 and 5 m gives 25.
      EXPECT_FLOAT_EQ(copy->SqrDistanceFastLerp(), 4.0f);
      EXPECT_FLOAT_EQ(copy->SqrDistanceTeleport(), 25.0f);
    }
  }
}

// Only the first client gets key input; the other two learn of the drive through the link. The gap
// is taken between bodies at the same moment, so delay on the way counts towards it.
TEST_F(OnlineCars, CopiesFollowTheOwnersCarOverALossyLink) {
  net::LinkConditions link;
  link.delayMs = 50;
  link.jitterMs = 10;
  link.loss = 0.02;
  Start(3, true, link);
  MultiplayerCarController* own = games[0]->CarOf(Actor(0));
  float worst = 0.0f;
  for (int i = 0; i < 250; ++i) {
    games[0]->In([&] {  // the player drives: throttle, then a bend
      engine::InputState& input = engine::World::Current().input();
      input.SetKey(engine::KeyCode::UpArrow, true);
      input.SetKey(engine::KeyCode::RightArrow, i > 100);
      return 0;
    });
    Step();
    // The first 150 steps cover the pull-away and the turn into the bend, which begins at step
    // 101. The worst gap is then taken over the last 100 steps and both copies.
    if (i < 150) continue;
    for (std::size_t j = 1; j < games.size(); ++j) {
      const glm::vec3 copy = games[j]->CarOf(Actor(0))->Car()->RB()->position();
      worst = std::max(worst, glm::distance(copy, own->Car()->RB()->position()));
    }
  }
  EXPECT_GT(own->Car()->CurrentSpeed(), 1.0f);  // it moves (off a track the car is slow)
  EXPECT_LT(worst, 0.5f);
  // The copy's wheels follow the owner's inputs.
  EXPECT_FLOAT_EQ(games[1]->CarOf(Actor(0))->Car()->Vertical(), 1.0f);
}

// The score is changed on the owner's statistics alone and must turn up on both copies. 1234 is
// exact in a float, so the comparison needs no tolerance.
TEST_F(OnlineCars, TheDriftTotalReachesTheCopiesOnlyFromTheOwner) {
  Start(3, true);
  games[0]->In([&] {
    games[0]->CarOf(Actor(0))->StatisticsDrift()->UpdateScore(1234.0f);
    return 0;
  });
  ASSERT_TRUE(RunUntil([&] {
    return games[1]->CarOf(Actor(0))->StatisticsDrift()->TotalScore() == 1234.0f &&
           games[2]->CarOf(Actor(0))->StatisticsDrift()->TotalScore() == 1234.0f;
  }));

  // Calls that are not the owner's to its copy change nothing.
  MultiplayerCarController* copy = games[1]->CarOf(Actor(0));
  MultiplayerCarController* own = games[1]->CarOf(Actor(1));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One call as the view would receive it: the target car, the actor number given as sender, and
  // the arguments.
  struct Case {
    MultiplayerCarController* car;
    int sender;
    std::vector<net::Value> args;
  };
  const std::vector<Case> cases = {
      {copy, Actor(2), {99.0f}},  // a player who does not own the car
      {own, Actor(0), {99.0f}},   // the owner's own car
      {copy, Actor(0), {nan}},
      {copy, Actor(0), {}},
      {copy, Actor(0), {"99"}},
  };
  games[1]->In([&] {
    engine::LogCapture log;
    for (const Case& c : cases) {
      const float before = c.car->StatisticsDrift()->TotalScore();
      // Invoking the view directly skips the relay, so the test can name any sender and pass
      // arguments of any type or count. A stored NaN would also be caught by the next check, since
      // NaN never equals the earlier total.
      c.car->NetworkView()->view()->Invoke("UpdateTotalScore", c.args, net::MessageInfo{c.sender, 0});
      EXPECT_EQ(c.car->StatisticsDrift()->TotalScore(), before);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "only the car's owner"));
    return 0;
  });
}

TEST_F(OnlineCars, TheRaceTimeReachesTheCopiesWhenTheOwnersCarFinishes) {
  Start(2, false);
  games[0]->In([&] {
    MultiplayerCarController* own = games[0]->CarOf(Actor(0));
    ASSERT_NE(own->StatisticsRace(), nullptr);
    // The time is set before the finish, because the finish is what passes it on. 83.25 is exact
    // in binary, so the wait can compare with ==.
    own->StatisticsRace()->SetRaceTime(83.25f);
    own->gameObject().GetComponent<kit::PositioningCar>()->ForceFinish();
  });
  ASSERT_TRUE(RunUntil([&] { return games[1]->CarOf(Actor(0))->StatisticsRace()->TotalRaceTime() == 83.25f; }));
  // The copy is finished by the finish event, not by the call.
  EXPECT_FALSE(games[1]->CarOf(Actor(0))->gameObject().GetComponent<kit::PositioningCar>()->IsFinished());
  // The finish is reported once, by the owner's race.
  EXPECT_EQ(games[0]->race->finishEvents, 1);
}

TEST_F(OnlineCars, ShortMistypedOrNonFiniteStatesAreDropped) {
  Start(2, true);
  MultiplayerCarController* copy = games[1]->CarOf(Actor(0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Where the position is finite it lies 50 m out, far past the 5 m jump distance, so a state
  // accepted by mistake would visibly move the car. An all-zero quaternion has no length and
  // cannot be normalised to a rotation.
  const std::vector<std::vector<net::Value>> bad = {
      {},
      {glm::vec3(50, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(0), 0.0f, 0.0f, 0.0f},  // six items
      {glm::vec3(50, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(0), 0.0f, 0.0f, 0.0f, std::int32_t{1}},
      {glm::vec3(nan, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(0), 0.0f, 0.0f, 0.0f, false},
      {glm::vec3(50, 0, 0), glm::quat(0, 0, 0, 0), glm::vec3(0), 0.0f, 0.0f, 0.0f, false},
      {glm::vec3(50, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(0), std::numeric_limits<float>::infinity(), 0.0f, 0.0f,
       false},
  };
  games[1]->In([&] {
    const glm::vec3 before = copy->Car()->RB()->position();
    const int dropped = copy->DroppedStates();
    for (const auto& items : bad) {
      net::Stream stream(items);
      // The sender is the car's real owner, so the content of the state is the sole reason left
      // for dropping it.
      copy->NetworkView()->view()->Observe(stream, net::MessageInfo{Actor(0), 0});
    }
    EXPECT_EQ(copy->DroppedStates(), dropped + static_cast<int>(bad.size()));
    EXPECT_EQ(copy->Car()->RB()->position(), before);
    return 0;
  });
}

TEST_F(OnlineCars, AnEngineCopyKeepsTheNameButNotTheLinksOrCounts) {
  Start(2, true);
  MultiplayerCarController* remote = games[1]->CarOf(Actor(0));
  games[1]->In([&] {
    net::Stream shortState(std::vector<net::Value>{});
    // Raises the original's count to 1 first; otherwise a zero on the copy would not show that the
    // count was left behind.
    remote->NetworkView()->view()->Observe(shortState, net::MessageInfo{Actor(0), 0});
    EXPECT_EQ(remote->DroppedStates(), 1);
    MultiplayerCarController* copy = engine::World::Current().Instantiate(*remote);
    // ASSERT_NE returns without a value and cannot be used in a lambda that returns int, hence the
    // expectation followed by an early return.
    EXPECT_NE(copy, nullptr);
    if (!copy) return 0;
    EXPECT_EQ(copy->NickNam, remote->NickNam);
    EXPECT_EQ(copy->DroppedStates(), 0);
    EXPECT_EQ(copy->Teleports(), 0);
    // No step runs after Instantiate, so the copy has not started yet and its links must still be
    // empty.
    EXPECT_EQ(copy->Car(), nullptr);  // found again at its own start, on its own object
    EXPECT_EQ(copy->NetworkView(), nullptr);
    EXPECT_EQ(copy->StatisticsDrift(), nullptr);
    EXPECT_NE(remote->Car(), nullptr);
    return 0;
  });
}

// A copy standing at the origin, facing +z, with its thresholds set.
class SyncBands : public OnlineCars {
 protected:
  // The scope stays open for the whole test, so the tests call the copy directly without In(). The
  // body is moved to the origin because the car was created 10 m or more away, which alone would
  // count as a jump.
  void SetUp() override {
    Start(2, true);
    copy = games[1]->CarOf(Actor(0));
    scope = std::make_unique<engine::ContextScope>(games[1]->context);
    copy->Car()->RB()->SetPosition({0, 0, 0});
    copy->Car()->RB()->SetRotation({1, 0, 0, 0});
  }
  // Closes the scope while the game that owns the context still exists.
  void TearDown() override { scope.reset(); }
  MultiplayerCarController* copy = nullptr;
  std::unique_ptr<engine::ContextScope> scope;
};

TEST_F(SyncBands, SmallGapsAreSmoothedLargeOnesJumped) {
  // expected is the x reached from the origin after one call. At 1.99 m the squared gap is 3.96,
  // below 4, so the car moves 0.199 m; at exactly 2 m it is no longer below 4, and the fast factor
  // gives 0.6 m.
  struct Case {
    float distance;
    float expected;
  };
  // Slow factor 0.1 below 2 m, fast 0.3 below 5 m, a jump from 5 m (strict comparisons).
  for (const Case c : {Case{1.0f, 0.1f}, Case{1.99f, 0.199f}, Case{2.0f, 0.6f}, Case{3.0f, 0.9f}, Case{4.99f, 1.497f},
                       Case{5.0f, 5.0f}, Case{12.0f, 12.0f}}) {
    // Each case starts from the origin again; otherwise the previous move would shorten the gap
    // being tested.
    copy->Car()->RB()->SetPosition({0, 0, 0});
    copy->SyncRigidbody({c.distance, 0, 0}, {1, 0, 0, 0}, {0, 0, 0}, 0.0f);
    EXPECT_NEAR(copy->Car()->RB()->position().x, c.expected, 1e-4f) << c.distance;
  }
}

TEST_F(SyncBands, RotationsBlendTheShortWayAndOnlyTheVerticalSpinIsTaken) {
  const glm::quat target = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
  // A quaternion and its negative are the same rotation. Blended without choosing the nearer sign,
  // 10% of the way would be 32 degrees of a 320-degree turn instead of 4. Position and target
  // agree, so the slow factor applies.
  copy->SyncRigidbody({0, 0, 0}, -target, {3, 0, 4}, 1.5f);  // the same turn, written the long way
  const float yaw = glm::degrees(glm::angle(copy->Car()->RB()->rotation()));
  EXPECT_NEAR(yaw, 4.0f, 0.2f);  // 10% of 40 degrees, not a turn through the other side
  // Velocity is taken over whole, not blended like position and rotation.
  EXPECT_EQ(copy->Car()->RB()->velocity(), glm::vec3(3, 0, 4));
  EXPECT_FLOAT_EQ(copy->Car()->RB()->angularVelocity().y, 1.5f);
}

TEST_F(SyncBands, TheLagExtrapolatesAndIsClampedToOneSecond) {
  for (int i = 0; i < 100; ++i) Step();  // some server time behind us
  const std::uint64_t now = games[1]->client->ServerTimeMs();
  // Delivers a state as if sent at sentMs and returns how far the car moved from the origin. At 1
  // m/s the lag in seconds equals the extrapolated metres, and the slow factor then takes a tenth
  // of that.
  auto send = [&](std::uint64_t sentMs) {
    copy->Car()->RB()->SetPosition({0, 0, 0});
    net::Stream out;
    race::online::CarState state;
    state.position = {0, 0, 0};
    state.velocity = {1.0f, 0, 0};
    state.Write(out);
    net::Stream in(out.Items());
    copy->NetworkView()->view()->Observe(in, net::MessageInfo{Actor(0), sentMs});
    return copy->Car()->RB()->position().x;
  };
  EXPECT_NEAR(send(now), 0.0f, 1e-4f);              // no lag, no extrapolation: the car stands
  EXPECT_NEAR(send(now - 500), 0.05f, 1e-3f);       // 0.5 m ahead, 10% of the way
  EXPECT_NEAR(send(now + 500), 0.05f, 1e-3f);       // a clock ahead gives the same lag
  // Without the clamp the target would be 9 m away, past the jump distance, and the car would land
  // at 9 instead of 0.1.
  EXPECT_NEAR(send(now - 9000), 0.1f, 1e-3f);       // at most one second
}

// The check is on the result after Write and Read together, so it holds whichever of the two
// normalises the rotation and clamps the inputs.
TEST(CarStateStream, SevenItemsRoundTripNormalisedAndClamped) {
  race::online::CarState state;
  state.position = {1, 2, 3};
  state.rotation = glm::quat(2, 0, 0, 0);  // not unit length
  state.velocity = {4, 0, 5};
  state.angularSpeed = 0.5f;
  state.horizontal = 3.0f;
  state.vertical = -7.0f;
  state.brake = true;
  net::Stream out;
  state.Write(out);
  ASSERT_EQ(out.Count(), 7u);
  net::Stream in(out.Items());
  const auto read = race::online::CarState::Read(in);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->position, state.position);
  EXPECT_FLOAT_EQ(glm::length(read->rotation), 1.0f);
  EXPECT_FLOAT_EQ(read->horizontal, 1.0f);
  EXPECT_FLOAT_EQ(read->vertical, -1.0f);
  EXPECT_TRUE(read->brake);
}

TEST(CarStateStream, ExtrapolationTurnsAsFarAsTheOwnerDid) {
  race::online::CarState state;
  state.velocity = {0, 0, 10};
  state.angularSpeed = 1.0f;  // rad/s
  const auto ahead = state.Extrapolated(0.5f);
  EXPECT_NEAR(ahead.position.z, 5.0f, 1e-5f);
  // glm::angle gives the size of the turn, not its direction; the direction is covered by the
  // comparison with the physics below.
  EXPECT_NEAR(glm::degrees(glm::angle(ahead.rotation)), glm::degrees(0.5f), 1e-2f);  // about 28.6 degrees
}

// The physics turns a body with positive vertical spin the way the extrapolation does.
TEST(CarStateStream, YawTurnMatchesThePhysics) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  engine::GameObject& object = world.CreateObject("body");
  auto& body = object.AddComponent<physics::Rigidbody>();
  // With no drag the spin stays at 1 rad/s, so the 25 steps of 0.02 s turn the body by the same
  // 0.5 rad that YawTurn is asked for.
  body.SetDrag(0.0f, 0.0f);
  world.Step(0.02f);
  const glm::quat start = body.rotation();
  body.SetAngularVelocity({0, 1.0f, 0});
  for (int i = 0; i < 25; ++i) world.Step(0.02f);
  const glm::quat expected = start * race::online::YawTurn(1.0f, 0.5f);
  // The absolute value accepts either sign of the same rotation. A turn the wrong way would be 1
  // rad off and give cos(0.5), about 0.88, well under the limit.
  EXPECT_GT(std::abs(glm::dot(body.rotation(), expected)), 0.999f);
}

TEST(OnlineCarSetUp, InASinglePlayerRaceTheViewAndTheComponentGo) {
  nettest::NetWorld net;
  Player solo(net, true, /*multiplayer=*/false);
  solo.In([&] {
    engine::GameObject& car = engine::World::Current().Instantiate(*solo.carTemplate);
    car.SetActive(true);
    // The component decides in the first step after activation; the car itself must survive that.
    engine::World::Current().Step(0.02f);
    EXPECT_EQ(car.GetComponent<MultiplayerCarController>(), nullptr);
    EXPECT_EQ(car.GetComponent<net::NetworkView>(), nullptr);
    EXPECT_NE(car.GetComponent<kit::CarController>(), nullptr);
    EXPECT_TRUE(solo.race->registered.empty());
    return 0;
  });
}

TEST(OnlineCarSetUp, ACarWithoutAViewIsLoggedAndLeftAlone) {
  nettest::NetWorld net;
  Player solo(net, true);
  solo.In([&] {
    engine::LogCapture log;
    engine::GameObject& car = engine::World::Current().CreateObject("bare");
    car.AddComponent<MultiplayerCarController>();
    engine::World::Current().Step(0.02f);
    // The component removes itself and never reaches the race, while its object stays.
    EXPECT_EQ(car.GetComponent<MultiplayerCarController>(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no NetworkView"));
    EXPECT_TRUE(solo.race->registered.empty());
    return 0;
  });
}

TEST_F(OnlineCars, TheKeyTogglesTheLabelAndOnlyAShownLabelFacesTheCamera) {
  Start(2, true);
  games[0]->In([&] {
    engine::World& world = engine::World::Current();
    engine::GameObject& camera = world.CreateObject("camera");
    camera.SetTag(MultiplayerCarController::MainCameraTag);
    // A turn of 1 rad sets the camera apart from the labels' initial rotation, so a match after
    // the step shows that they were turned.
    camera.transform().SetRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    std::vector<engine::GameObject*> labels;
    for (MultiplayerCarController* car : games[0]->race->registered) {
      engine::GameObject& label = world.CreateObject("label");
      car->NickNameText = engine::Ref<engine::GameObject>(&label);
      labels.push_back(&label);
    }
    world.Step(0.02f);
    for (auto* label : labels) EXPECT_GT(std::abs(glm::dot(label->transform().rotation(), camera.transform().rotation())), 0.999f);

    world.input().SetKey(engine::KeyCode::Tab, true);  // one press hides every label
    world.Step(0.02f);
    // The key is released for a further step to show that the toggle answers to the press: a
    // release that also toggled would bring the labels back.
    world.input().SetKey(engine::KeyCode::Tab, false);
    world.Step(0.02f);
    for (auto* label : labels) EXPECT_FALSE(label->activeSelf());
    camera.transform().SetRotation(glm::quat(1, 0, 0, 0));
    world.Step(0.02f);
    // Hidden labels keep the old 1 rad turn, so the product with the camera's new rotation is
    // about 0.88. Had they followed, it would be 1.
    for (auto* label : labels) EXPECT_LT(std::abs(glm::dot(label->transform().rotation(), glm::quat(1, 0, 0, 0))), 0.999f);
    return 0;
  });
}

}  // namespace
