/*
 * Runs one car of an online race on each client: the owner's instance writes the body's state to
 * the network stream, while a copy reads it, projects it ahead by the lag and blends its own body
 * toward the result. The set-up steps in Start build on each other: SetUp fills m_Run and hooks
 * the stream and the remote calls, and Register then uses the view and the car to join the race.
 * After that, control arrives through Serialize, the two remote calls, the statistics' events and
 * Update. Each remote call has a sending and a receiving half, told apart by IsMine.
 */
#include "race/MultiplayerCarController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rotation.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "race/AudioListener.h"
#include "race/online/MultiplayerRace.h"
#include "settings/B.h"
#include "settings/MultiplayerSettings.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace race {

// The computer driver feeds the car through UpdateControls; the owner streams what the car
// holds.
class MultiplayerCarController::CarInputs final : public kit::ICarControl {
 public:
  // The car is held as a Ref that each getter tests, so with an empty car the source reads as
  // neutral: 0, 0 and no brake.
  explicit CarInputs(engine::Ref<kit::CarController> car) : m_Car(std::move(car)) {}
  float Horizontal() const override { return m_Car ? m_Car->Horizontal() : 0.0f; }
  float Vertical() const override { return m_Car ? m_Car->Vertical() : 0.0f; }
  bool Brake() const override { return m_Car && m_Car->Brake(); }

 private:
  engine::Ref<kit::CarController> m_Car;
};

namespace {

// The same two strings are used to register, send and unregister, so sender and receiver have to
// agree on them.
const char* const kUpdateTotalScore = "UpdateTotalScore";
const char* const kOnFinishRace = "RPCOnFinishRace";

// NaN and infinity survive further arithmetic, so one bad component rejects the whole vector.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The player's input while it drives the car; otherwise (the computer driver, or a driver that
// disabled the player's input) the inputs the car was last given.
const kit::ICarControl* MultiplayerCarController::UserControl() const {
  // The Ref holds a plain Component, hence the cast. Casting a null pointer gives null, so on a
  // copy, where TakeInput does not run, this falls through to aiInputs, which is empty there too.
  if (const auto* player = dynamic_cast<const kit::UserControl*>(m_Run->userControl.Get()); player && player->enabled())
    return player;
  return m_Run->aiInputs.get();
}

// Looks the owner up by actor number in the current room and gives an empty string when the view
// is unbound, there is no room or the owner is not in it. Start stores the result in NickNam,
// which therefore does not follow later changes in the room.
std::string MultiplayerCarController::NickName() const {
  const net::NetworkView* view = NetworkView();
  if (!view || !view->Bound()) return {};
  const net::Room* room = net::NetworkService::Current().CurrentRoom();
  const net::Player* owner = room ? room->GetPlayer(view->OwnerActor()) : nullptr;
  return owner ? owner->nickName : std::string();
}

bool MultiplayerCarController::IsMine() const {
  const net::NetworkView* view = NetworkView();
  return view && view->IsMine();
}

// Without a view the answer is 0, which is also the tie key RaceEntity::Add uses by default.
int MultiplayerCarController::OwnerActor() const {
  const net::NetworkView* view = NetworkView();
  return view ? view->OwnerActor() : 0;
}

physics::Rigidbody* MultiplayerCarController::RB() const { return m_Run->car ? m_Run->car->RB() : nullptr; }

// Nothing may follow a failed SetUp, because the component is then marked for destruction and its
// view may be missing. Until TakeSyncSettings has run both squared thresholds are 0, and as no
// squared distance is below 0, SyncRigidbody would jump instead of blending.
void MultiplayerCarController::Start() {
  if (!SetUp()) return;
  Register();
  TakeSyncSettings();
  NickNam = NickName();
  TakeNickNameColor();
}

// Steps 1 to 5 of the set-up; false when the component has removed itself.
bool MultiplayerCarController::SetUp() {
  if (!kit::WorldLoading::HasLoadingParams() || !kit::CurrentRaceHost()) {
    engine::Destroy(*this);
    return false;
  }
  // The view is looked up before the single-player test because that branch has to destroy the
  // view as well.
  m_Run->networkView = engine::Ref<net::NetworkView>(GetComponent<net::NetworkView>());
  if (!m_Run->networkView) {
    engine::Log::Error("{0} has no NetworkView: the car is neither registered nor synchronised", gameObject().name());
    engine::Destroy(*this);
    return false;
  }
  if (!kit::WorldLoading::IsMultiplayer()) {
    engine::Destroy(*m_Run->networkView);
    engine::Destroy(*this);
    return false;
  }
  // An object without a car does not stop the set-up: TakeInput, Serialize and HookStatistics each
  // test for the car and return.
  m_Run->car = engine::Ref<kit::CarController>(GetComponent<kit::CarController>());
  // This callback and the two remote calls below capture this, so OnDestroy has to withdraw all
  // three.
  m_Run->networkView->SetObserved([this](net::Stream& stream, const net::MessageInfo& info) { Serialize(stream, info); });
  m_Run->networkView->RegisterRpc(kUpdateTotalScore, [this](const std::vector<net::Value>& args, const net::MessageInfo& info) {
    float value = 0.0f;
    if (AcceptCall(kUpdateTotalScore, args, info, value)) UpdateTotalScore(value);
  });
  m_Run->networkView->RegisterRpc(kOnFinishRace, [this](const std::vector<net::Value>& args, const net::MessageInfo& info) {
    float value = 0.0f;
    if (!AcceptCall(kOnFinishRace, args, info, value)) return;
    // A second value, 1, says the countdown finished the car (older owners send the time only).
    const std::int32_t* byCountdown = args.size() > 1 ? args[1].As<std::int32_t>() : nullptr;
    // With a single value the pointer stays null and the flag is false, so {93.5} is taken like
    // {93.5, 0}, while {93.5, 1} reports the countdown.
    RPCOnFinishRace(value, byCountdown && *byCountdown == 1);
  });
  // IsMine asks the view in m_Run, so this choice has to come after the view is stored.
  if (IsMine())
    TakeInput();
  else if (auto* positioning = GetComponent<kit::PositioningCar>())
    positioning->SetIsLocal(false);  // the owner's finish event finishes the copy
  return true;
}

void MultiplayerCarController::TakeInput() {
  if (!m_Run->car) return;
  auto* input = GetComponent<kit::UserControl>();
  // A control already on the object is reused, so a second one is not added beside it.
  if (!input) input = &gameObject().AddComponent<kit::UserControl>();
  m_Run->userControl = engine::Ref<engine::Component>(input);
  // Made even when the player drives: UserControl() falls back to it as soon as the player's
  // control is disabled, with no further switch.
  m_Run->aiInputs = std::make_shared<CarInputs>(m_Run->car);
  const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (settings && settings->EnableAiForDebug()) {
    if (MultiplayerRace* race = CurrentMultiplayerRace()) {
      // Disabling the control also makes UserControl() stream the car's own inputs instead of the
      // player's. It happens only when a race can supply the other driver, otherwise nobody would
      // drive the car.
      input->SetEnabled(false);
      race->AddAiDriver(gameObject());
    } else {
      engine::Log::Warning("No race to give {0} the computer driver; the player drives it", gameObject().name());
    }
  }
  if (!GetComponent<AudioListener>()) gameObject().AddComponent<AudioListener>();
}

void MultiplayerCarController::Register() {
  MultiplayerRace* race = CurrentMultiplayerRace();
  if (!race) {
    engine::Log::Error("GameController not found");
    return;
  }
  // Registration comes before HookStatistics because the race entity makes the car's statistic
  // when the car is added, and StandingOf looks for it afterwards.
  race->AddMultiplayerCar(*this);
  HookStatistics();
}

void MultiplayerCarController::HookStatistics() {
  MultiplayerRace* race = CurrentMultiplayerRace();
  kit::BaseRaceEntity* entity = race ? race->RaceEntity() : nullptr;
  kit::CarController* car = Car();
  if (!entity || !car) return;
  const kit::Standing standing = entity->StandingOf(car);
  if (kit::CarStatisticsDriftRegime* drift = standing.drift) {
    m_Run->statisticsDrift = drift;
    // The event's value is ignored and the sending overload reads the total itself. That overload
    // returns on a copy, so a score received from the owner is not sent out again even if applying
    // it raises this event.
    m_Run->subscriptions.push_back(drift->TotalScoreChanged.Subscribe([this](float) { UpdateTotalScore(); }));
  } else if (standing.laps) {
    m_Run->statisticsRace = standing.laps;
  }
  // Every regime tells the copies how the car finished; the race regime also its race time.
  m_Run->finishStatistic = standing.laps;
  if (kit::PositioningCar* positioning = m_Run->finishStatistic ? m_Run->finishStatistic->PositioningCar() : nullptr)
    m_Run->subscriptions.push_back(positioning->OnFinishRaceAction->Subscribe([this] { OnFinishRace(); }));
}

// Distances are stored squared so that SyncRigidbody can compare them without a square root: a
// threshold of 5 becomes 25, and an offset of (3, 0, 4) gives exactly 25 and is no longer below
// it. The values are copied because the reference may point at the local defaults.
void MultiplayerCarController::TakeSyncSettings() {
  const GameBalance::MultiplayerSettings defaults;
  const GameBalance::MultiplayerSettings* loaded = GameBalance::B::MultiplayerSettings();
  const GameBalance::MultiplayerSettings& settings = loaded ? *loaded : defaults;
  m_Run->sqrDistanceFastLerp = settings.DistanceFastSync() * settings.DistanceFastSync();
  m_Run->sqrDistanceTeleport = settings.DistanceTeleport() * settings.DistanceTeleport();
  m_Run->slowPosSyncLerp = settings.SlowPosSyncLerp();
  m_Run->slowRotSyncLerp = settings.SlowRotSyncLerp();
  m_Run->fastPosSyncLerp = settings.FastPosSyncLerp();
  m_Run->fastRotSyncLerp = settings.FastRotSyncLerp();
}

void MultiplayerCarController::TakeNickNameColor() {
  const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  const net::NetworkView* view = NetworkView();
  const net::Room* room = net::NetworkService::Current().CurrentRoom();
  if (!settings || settings->NickNameColors().empty() || !view || !room) return;
  const auto& colors = settings->NickNameColors();  // no colours: no index, and no division by zero
  // Counts the players listed before the owner. With three colours and the owner in fifth place,
  // place is 4 and the index 4 % 3 = 1. An owner who is not in the room leaves the index at -1.
  int place = 0;
  for (const auto& [actor, player] : room->players) {
    if (actor == view->OwnerActor()) {
      m_Run->nickNameColorIndex = place % static_cast<int>(colors.size());
      return;
    }
    ++place;
  }
}

void MultiplayerCarController::Serialize(net::Stream& stream, const net::MessageInfo& info) {
  if (!m_Run->car) return;
  // One callback serves both directions, and the stream's mode decides whether this instance sends
  // or receives.
  if (stream.IsWriting()) {
    physics::Rigidbody* rb = RB();
    if (!rb) return;
    online::CarState state;
    state.position = rb->position();
    state.rotation = rb->rotation();
    state.velocity = rb->velocity();
    // Only the vertical spin travels; SyncRigidbody keeps the copy's own x and z spin.
    state.angularSpeed = rb->angularVelocity().y;
    if (const kit::ICarControl* input = UserControl()) {
      state.horizontal = input->Horizontal();
      state.vertical = input->Vertical();
      state.brake = input->Brake();
    }
    state.Write(stream);
  } else {
    Receive(stream, info);
  }
}

void MultiplayerCarController::Receive(net::Stream& stream, const net::MessageInfo& info) {
  std::string why;
  const std::optional<online::CarState> state = online::CarState::Read(stream, &why);
  if (!state) {
    // Logged once per car and then every hundredth time, so a faulty peer cannot flood the log.
    if (m_Run->droppedStates++ % 100 == 0)
      engine::Log::Warning("Car state for {0} from player {1} dropped: {2}", gameObject().name(), info.sender, why);
    return;
  }
  const double now = net::NetworkService::Current().Time();
  // The absolute value turns a send time that lies ahead of the local network time into a positive
  // lag.
  float lag = static_cast<float>(std::abs(now - info.SentTime()));
  // The comparison is negated so that NaN, which fails every comparison, also becomes the maximum.
  // A lag of 0.2 stays, 3.0 becomes 1.0.
  if (!(lag <= MaxLagSeconds)) lag = MaxLagSeconds;
  const online::CarState ahead = state->Extrapolated(lag);
  // Position and rotation are the extrapolated ones; velocity and angular speed go in as they were
  // sent.
  SyncRigidbody(ahead.position, ahead.rotation, state->velocity, state->angularSpeed);
  m_Run->car->UpdateControls(state->horizontal, state->vertical, state->brake);
}

void MultiplayerCarController::SyncRigidbody(const glm::vec3& position, const glm::quat& rotation,
                                             const glm::vec3& velocity, float angularSpeed) {
  physics::Rigidbody* b = RB();
  if (!b) return;
  // Everything is tested before the body is touched, so a bad value cannot leave it half updated.
  // The quaternion's length stops being finite as soon as one of its four components is not, which
  // covers them all with one test.
  if (!Finite(position) || !Finite(velocity) || !std::isfinite(angularSpeed) || !std::isfinite(glm::length(rotation))) return;
  const glm::vec3 from = b->position();
  const glm::vec3 offset = position - from;
  const float d2 = glm::dot(offset, offset);
  if (d2 < m_Run->sqrDistanceFastLerp) {
    // Each call closes a fraction of the gap: with a factor of 0.1 and a gap of 2 the body is
    // moved by 0.2, leaving 1.8 for later states to close.
    b->MovePosition(from + offset * m_Run->slowPosSyncLerp);
    b->MoveRotation(engine::NlerpShortWay(b->rotation(), rotation, m_Run->slowRotSyncLerp));
  } else if (d2 < m_Run->sqrDistanceTeleport) {
    b->MovePosition(from + offset * m_Run->fastPosSyncLerp);
    b->MoveRotation(engine::NlerpShortWay(b->rotation(), rotation, m_Run->fastRotSyncLerp));
  } else {
    ++m_Run->teleports;
    b->MovePosition(position);
    // Here the received rotation reaches the body without a blend, so it is brought to unit length
    // first.
    b->MoveRotation(glm::normalize(rotation));
  }
  // Velocity is set in all three cases, so that between two states the body moves on at the
  // owner's speed.
  b->SetVelocity(velocity);
  const glm::vec3 spin = b->angularVelocity();
  b->SetAngularVelocity({spin.x, angularSpeed, spin.z});
}

bool MultiplayerCarController::AcceptCall(const char* method, const std::vector<net::Value>& args,
                                          const net::MessageInfo& info, float& value) const {
  const net::NetworkView* view = NetworkView();
  // The owner refuses these calls too, since its own statistics are the source of the figures.
  if (!view || view->IsMine() || info.sender != view->OwnerActor()) {
    engine::Log::Warning("\"{0}\" for {1} from player {2} ignored: only the car's owner sends it to its copies", method,
                         gameObject().name(), info.sender);
    return false;
  }
  // A whole number may travel as an integer; both are numbers.
  std::optional<float> received;
  // An empty list leaves received unset and is refused below. An integer 1200 is taken as 1200.0.
  if (!args.empty()) {
    if (const float* f = args.front().As<float>()) received = *f;
    if (const std::int32_t* i = args.front().As<std::int32_t>()) received = static_cast<float>(*i);
  }
  if (!received || !std::isfinite(*received)) {
    engine::Log::Warning("\"{0}\" for {1} ignored: it carries no finite number", method, gameObject().name());
    return false;
  }
  // Written only on success; after a refusal the caller's variable is unchanged and must not be
  // used.
  value = *received;
  return true;
}

void MultiplayerCarController::UpdateTotalScore() {
  // IsMine is true only when there is a view, so the view needs no test of its own before the call
  // is sent.
  if (!IsMine() || !m_Run->statisticsDrift) return;
  m_Run->networkView->Rpc(kUpdateTotalScore, net::ReceiverGroup::Others, {m_Run->statisticsDrift->TotalScore()});
}

void MultiplayerCarController::UpdateTotalScore(float totalScore) {
  if (m_Run->statisticsDrift) m_Run->statisticsDrift->UpdateScore(totalScore);
}

void MultiplayerCarController::OnFinishRace() {
  if (!IsMine() || !m_Run->finishStatistic) return;
  const std::int32_t byCountdown = m_Run->finishStatistic->FinishedByCountdown() ? 1 : 0;
  // The time has to come first because AcceptCall reads the front value. The flag travels as a
  // 32-bit integer, the type the receiver asks for.
  m_Run->networkView->Rpc(kOnFinishRace, net::ReceiverGroup::Others, {m_Run->finishStatistic->TotalRaceTime(), byCountdown});
}

void MultiplayerCarController::RPCOnFinishRace(float time, bool byCountdown) {
  // The mark comes before the regime test because it applies to drift cars as well; only the time
  // is skipped for them.
  if (m_Run->finishStatistic) m_Run->finishStatistic->MarkFinishedBy(byCountdown);
  if (!m_Run->statisticsRace) return;  // a drift car's copy keeps its own race time
  m_Run->ownerRaceTime = time;
  m_Run->statisticsRace->SetRaceTime(time);
}

void MultiplayerCarController::Update() {
  KeepOwnerRaceTime();
  UpdateNickNameText();
}

void MultiplayerCarController::KeepOwnerRaceTime() {
  // Does nothing until the owner's time has arrived and the copy counts as finished. If the owner
  // sent 93.50 and the copy's own finish left 93.62, the next Update puts 93.50 back. RaceEntity
  // passes this time to its sort, so the rating depends on it too.
  if (!m_Run->ownerRaceTime || !m_Run->statisticsRace || !m_Run->statisticsRace->IsFinished()) return;
  if (m_Run->statisticsRace->TotalRaceTime() != *m_Run->ownerRaceTime) m_Run->statisticsRace->SetRaceTime(*m_Run->ownerRaceTime);
}

void MultiplayerCarController::UpdateNickNameText() {
  engine::GameObject* label = NickNameText.Get();
  if (!label) return;
  const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  const engine::KeyCode toggle = settings ? settings->ShowNickNameCode() : engine::KeyCode::Tab;
  // The key is read before the test for an active label; the other way round a hidden label could
  // not be switched on again.
  if (engine::Input::GetKeyDown(toggle))
    label->SetActive(!label->activeSelf());
  if (!label->activeInHierarchy()) return;
  engine::GameObject* camera = m_Run->mainCamera.Get();
  // The remembered camera is checked again each frame, since it may have been destroyed, switched
  // off or given another tag. If none is found the label keeps its last rotation and the search is
  // repeated on the next frame.
  if (!camera || !camera->activeInHierarchy() || !camera->CompareTag(MainCameraTag)) {
    camera = engine::GameObject::FindWithTag(MainCameraTag);
    m_Run->mainCamera = engine::Ref<engine::GameObject>(camera);
  }
  // Copying the rotation keeps the label parallel to the camera's view instead of aiming it at the
  // camera's position.
  if (camera) label->transform().SetRotation(camera->transform().rotation());
}

void MultiplayerCarController::OnDestroy() {
  // The subscribed callbacks capture this, so they have to end with the component. After an early
  // exit from SetUp the list is simply empty.
  m_Run->subscriptions.clear();
  // The view may outlive this component (when only the component goes): leave nothing of it there.
  if (net::NetworkView* component = NetworkView()) {
    component->SetObserved(nullptr);
    if (net::View* view = component->view()) {
      view->UnregisterRpc(kUpdateTotalScore);
      view->UnregisterRpc(kOnFinishRace);
    }
  }
}

}  // namespace race
