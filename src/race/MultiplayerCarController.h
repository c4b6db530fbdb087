#pragma once
// The networked car of an online race: on the owner's client it gives the car the player's input
// and streams the car's state to the copies; on every other client it pulls the copy toward
// that state. It passes on the owner's drift total and race time, registers the car with the
// race, and keeps the name label over the car facing the camera.
//
// Contract:
// - Set-up, before the first frame, in this order: without race-loading parameters or a race
//   (kit::RaceHost) the component removes itself; with no NetworkView on the object it logs an
//   error and removes itself; in a single-player race it removes the view and itself. Then the
//   car is taken from the object; the owner gets the player's UserControl (or, with
//   MultiplayerSettings.EnableAiForDebug, the computer driver) and the audio listener; a copy's
//   positioning becomes non-local (it finishes only when forced). With no MultiplayerRace
//   registered, "GameController not found" is logged and the car stays out of the race;
//   otherwise it is registered and its drift or race statistic is found and hooked up. Last the
//   squared thresholds and the owner's nickname are taken.
// - The state stream is CarState's seven items. A copy drops a short, mistyped or non-finite
//   state (logged), extrapolates the rest by the lag (|network time - send time|, at most 1 s)
//   and calls SyncRigidbody, then feeds the received inputs to the car.
// - SyncRigidbody: below DistanceFastSync the slow factors, below DistanceTeleport the fast
//   ones, else an exact jump (both comparisons strict, on squared lengths); rotations blend the
//   short way; velocity is taken over, of the angular velocity only the vertical part.
// - "UpdateTotalScore" and "RPCOnFinishRace" (one float each) go from the owner to the others
//   and are accepted only on a copy, only from the view's owner and only when finite. The race
//   time received stays the copy's race time after the copy is finished too (race regime; a
//   drift car's copy keeps its own). "RPCOnFinishRace" carries a second value, the integer 1
//   when the end-of-game countdown finished the car (0 when it crossed the line), which the
//   copy's statistic records (MarkFinishedBy); it is sent in both regimes.
// - The name label: the ShowNickNameCode key toggles it; while active it takes the rotation of
//   the main camera (the active object tagged "MainCamera").

#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/kit/IMultiplayerCar.h"
#include "platform/net/NetworkBehaviour.h"
#include "race/online/CarState.h"
#include "settings/NamedRef.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class CarController;
class CarStatistic;
class CarStatisticsDriftRegime;
class ICarControl;
}  // namespace kit
namespace net {
class NetworkView;
class Stream;
class Value;
struct MessageInfo;
}  // namespace net
namespace physics {
class Rigidbody;
}

namespace race {

class MultiplayerCarController : public net::NetworkBehaviour, public kit::IMultiplayerCar {
 public:
  // The tag of the camera the name labels face.
  static constexpr const char* MainCameraTag = "MainCamera";
  // Lag beyond this is taken as this: a copy is never thrown further ahead than one second.
  static constexpr float MaxLagSeconds = 1.0f;

  GameBalance::Sprite m_carimage;              // the car's picture for statistics and panels
  std::string NickNam;                         // the owner's name, taken before the first frame
  engine::Ref<engine::GameObject> NickNameText;  // the name label over the car; may be empty

  // The input source of the owner's car: the player's UserControl while enabled, else the
  // inputs the car was given by its driver (the computer driver); nullptr on copies.
  const kit::ICarControl* UserControl() const;
  kit::CarController* Car() const override { return m_Run->car.Get(); }
  net::NetworkView* NetworkView() const { return m_Run->networkView.Get(); }
  std::string NickName() const override;
  bool IsMine() const override;
  int OwnerActor() const override;
  float SqrDistanceFastLerp() const { return m_Run->sqrDistanceFastLerp; }
  float SqrDistanceTeleport() const { return m_Run->sqrDistanceTeleport; }
  kit::CarStatisticsDriftRegime* StatisticsDrift() const { return m_Run->statisticsDrift; }
  kit::CarStatistic* StatisticsRace() const { return m_Run->statisticsRace; }
  // The owner's entry in MultiplayerSettings.NickNameColors (by its place among the room's
  // players), -1 when there are no colours or no owner. The label's colour is scene content.
  int NickNameColorIndex() const { return m_Run->nickNameColorIndex; }
  // States dropped because they were short, mistyped or not finite.
  int DroppedStates() const { return m_Run->droppedStates; }
  // Times SyncRigidbody placed the car directly (a gap of DistanceTeleport or more).
  int Teleports() const { return m_Run->teleports; }

  void SyncRigidbody(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& velocity,
                     float angularSpeed);

  // Sending form: the owner's drift total to the other players.
  void UpdateTotalScore();
  // Receiving form, on a copy.
  void UpdateTotalScore(float totalScore);
  // The owner's car finished: its race time to the other players.
  void OnFinishRace();
  // Receiving form, on a copy.
  void RPCOnFinishRace(float time, bool byCountdown);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Reads the car's own inputs as the computer driver set them.
  class CarInputs;

  bool SetUp();
  void TakeInput();
  void Register();
  void HookStatistics();
  void TakeSyncSettings();
  void TakeNickNameColor();
  void Serialize(net::Stream& stream, const net::MessageInfo& info);
  void Receive(net::Stream& stream, const net::MessageInfo& info);
  // A remote call's single float, when it may be taken: on a copy, from the owner, finite.
  bool AcceptCall(const char* method, const std::vector<net::Value>& args, const net::MessageInfo& info,
                  float& value) const;
  void KeepOwnerRaceTime();
  void UpdateNickNameText();
  physics::Rigidbody* RB() const;

  // What the component finds and learns as it runs; a copy finds its own.
  struct Run {
    engine::Ref<engine::Component> userControl;  // the kit's UserControl, when it is the source
    std::shared_ptr<CarInputs> aiInputs;         // the car's own inputs, when another driver feeds it
    engine::Ref<kit::CarController> car;
    engine::Ref<net::NetworkView> networkView;
    float sqrDistanceFastLerp = 0.0f;
    float sqrDistanceTeleport = 0.0f;
    kit::CarStatisticsDriftRegime* statisticsDrift = nullptr;
    kit::CarStatistic* statisticsRace = nullptr;
    kit::CarStatistic* finishStatistic = nullptr;  // the car's laps, in either regime
    // The smoothing factors, taken with the thresholds at set-up (the settings' defaults when
    // none are loaded).
    float slowPosSyncLerp = 0.1f;
    float slowRotSyncLerp = 0.1f;
    float fastPosSyncLerp = 0.3f;
    float fastRotSyncLerp = 0.3f;
    int nickNameColorIndex = -1;
    // The main camera the label last faced, looked up again only once it is gone or inactive
    // (a lookup walks every object of the world).
    engine::Ref<engine::GameObject> mainCamera;
    int droppedStates = 0;
    int teleports = 0;
    // The race time the owner sent. A copy's clock runs on until the owner's finish event
    // arrives, which comes after this call; the owner's figure is taken again then.
    std::optional<float> ownerRaceTime;
    std::vector<engine::Subscription> subscriptions;
  };
  engine::Fresh<Run> m_Run;
};

}  // namespace race
