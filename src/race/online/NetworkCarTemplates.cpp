/*
 * Prepares one dormant car object for each usable multiplayer preset and registers it with the
 * networking binding, which makes networked cars from it by name. Each template carries a link
 * component that finishes a car when it wakes: it joins the car to its positioning, sets the laps
 * and the reset source, and picks the colour. That work waits until then because the owner, and so
 * the colour, is known only for an actual car.
 */
#include "race/online/NetworkCarTemplates.h"

#include "lobby/RoomProtocol.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "race/MultiplayerCarController.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/MultiplayerSettings.h"

namespace race {
namespace {

// Finishes a networked car when it wakes: what the race controller does for the cars it makes
// itself, which a copy of a template cannot carry over (the reset source is a callback).
class NetworkCarLink final : public engine::Component {
 public:
  explicit NetworkCarLink(GameBalance::AssetRef<GameBalance::CarPreset> preset) : m_Preset(std::move(preset)) {}

  void Awake() override {
    auto* car = GetComponent<kit::CarController>();
    auto* positioning = GetComponent<kit::PositioningCar>();
    if (!car || !positioning) return;
    positioning->SetLapsCount(kit::WorldLoading::LapsCount());
    if (!positioning->Car()) positioning->SetCar(car);
    // The callback is held by the car and may outlast the positioning, so it keeps a weak
    // reference and gives no pose once that is gone.
    engine::Ref<kit::PositioningCar> weak(positioning);
    car->SetResetPointSource([weak]() -> std::optional<kit::CarPose> {
      if (!weak) return std::nullopt;
      const kit::PositioningCar::ResetPoint point = weak->GetResetPoint();
      weak->CarWasReset(point.position);
      return kit::CarPose{point.position, point.rotation};
    });
    TakeColor(*car);
  }

 private:
  void TakeColor(kit::CarController& car) {
    auto* view = GetComponent<net::NetworkView>();
    if (!view || !view->Bound()) return;
    // The own car takes the local selection directly; a copy has to look up its owner in the room
    // and, if the owner is not there, keeps the template's paint.
    if (view->IsMine()) {
      if (auto color = kit::WorldLoading::SelectedColor()) car.SetColor(*color);
      return;
    }
    const GameBalance::CarPreset* preset = m_Preset.get();
    const net::Room* room = net::NetworkService::Current().CurrentRoom();
    const net::Player* owner = room ? room->GetPlayer(view->OwnerActor()) : nullptr;
    if (!preset || !owner) return;
    const std::optional<std::int32_t> index = lobby::RoomProtocol::GetCarColorIndex(*owner);
    // The one colour rule of the menus and the race set-up: an index outside the car's list is
    // its first colour; a car without colours keeps its paint.
    if (!index) return;
    if (auto color = preset->ColorAt(*index)) car.SetColor(*color);
  }

  GameBalance::AssetRef<GameBalance::CarPreset> m_Preset;
};

}  // namespace

std::size_t RegisterNetworkCarTemplates(engine::World& world) {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) {
    engine::Log::Error("Online race: no multiplayer settings, so no networked cars");
    return 0;
  }
  net::EngineBinding& binding = net::EngineBinding::Install();
  std::size_t count = 0;
  for (const auto& ref : settings->AvailableCarsForMultiplayer()) {
    const GameBalance::CarPreset* preset = ref.get();
    if (!preset) continue;
    const GameBalance::CarTemplateData& data = preset->CarTemplate();
    engine::GameObject& object = world.CreateObject(data.name.empty() ? "Car" : data.name);
    // Must come before the components are added, so that the template does not wake as a car of
    // the race.
    object.SetActive(false);
    engine::DontDestroyOnLoad(object);
    object.AddComponent<NetworkCarLink>(ref);
    object.AddComponent<kit::PositioningCar>();
    object.AddComponent<kit::CarController>(data.config, data.body);
    object.AddComponent<net::NetworkView>();
    object.AddComponent<MultiplayerCarController>();
    // The key stays the preset's own name even when that is empty and the object is called "Car",
    // because car creation asks for the template by that name.
    binding.RegisterTemplate(data.name, object);
    ++count;
  }
  return count;
}

}  // namespace race
