#pragma once
// One game regime (race or drift): its scene, the cars offered, the computer drivers' tuning
// and the steering and hand-brake help that the kit's car applies. Kind() says which regime it
// is, so that nothing above needs to test the asset's type; AsDrift() gives the drift tuning of
// a drift regime (nullptr for the race regime).

#include "settings/AiConfig.h"
#include "settings/Asset.h"
#include "settings/NamedRef.h"
#include "settings/WheelColliderConfig.h"

#include <string>
#include <vector>

namespace GameBalance {

class CarPreset;
class DriftRegimeSettings;

// What a regime ranks and shows: race positions, or drift points.
enum class RegimeKind { Race, Drift };

class RegimeSettings : public Asset {
 public:
  virtual RegimeKind Kind() const { return RegimeKind::Race; }
  virtual const DriftRegimeSettings* AsDrift() const { return nullptr; }

  const std::string& RegimeSceneName() const { return m_RegimeSceneName; }
  // Cleans references to deleted cars in place, then returns the same list.
  std::vector<AssetRef<CarPreset>>& AvailableCars() { return CleanList(m_AvailableCars); }
  void AddAvailableCar(const AssetRef<CarPreset>& car);
  const AiConfig& GetAiConfig() const { return m_AiConfog; }
  const std::string& RegimeCaption() const { return m_RegimeCaption; }
  const Sprite& RegimeImage() const { return m_RegimeImage; }
  bool EnableSteerAngleMultiplier() const { return m_EnableSteerAngleMultiplier; }
  float MinSteerAngleMultiplier() const { return m_MinSteerAngleMultiplier; }
  float MaxSteerAngleMultiplier() const { return m_MaxSteerAngleMultiplier; }
  float MaxSpeedForMinAngleMultiplier() const { return m_MaxSpeedForMinAngleMultiplier; }
  // Degrees per second of steering angle.
  float SteerAngleChangeSpeed() const { return m_SteerAngleChangeSpeed; }
  float MinSpeedForSteerHelp() const { return m_MinSpeedForSteerHelp; }
  float HelpSteerPower() const { return m_HelpSteerPower; }
  float OppositeAngularVelocityHelpPower() const { return m_OppositeVelocityHelpPower; }
  float PositiveAngularVelocityHelpPower() const { return m_PositiveAngularVelocityHelpPower; }
  float MaxAngularVelocityHelpAngle() const { return m_MaxAngularVelocityHelpAngle; }
  float AngularVelucityInMaxAngle() const { return m_AngularVelucityInMaxAngle; }
  float AngularVelucityInMinAngle() const { return m_AngularVelucityInMinAngle; }
  float HandBrakeForwardStiffness() const { return m_HandBrakeForwardStiffness; }
  float HandBrakeSidewaysStiffness() const { return m_HandBrakeSidewaysStiffness; }
  WheelColliderConfig FrontWheelsConfig() const { return m_FrontWheelsConfig; }
  WheelColliderConfig RearWheelsConfig() const { return m_RearWheelsConfig; }

 private:
  friend struct detail::AssetParsers;

  std::string m_RegimeSceneName;
  std::vector<AssetRef<CarPreset>> m_AvailableCars;
  AiConfig m_AiConfog;
  std::string m_RegimeCaption;
  Sprite m_RegimeImage;
  bool m_EnableSteerAngleMultiplier = true;
  float m_MinSteerAngleMultiplier = 0.05f;
  float m_MaxSteerAngleMultiplier = 1;
  float m_MaxSpeedForMinAngleMultiplier = 250;
  float m_SteerAngleChangeSpeed = 1;
  float m_MinSpeedForSteerHelp = 20;
  float m_HelpSteerPower = 0.8f;
  float m_OppositeVelocityHelpPower = 0.1f;
  float m_PositiveAngularVelocityHelpPower = 0.1f;
  float m_MaxAngularVelocityHelpAngle = 90;
  float m_AngularVelucityInMaxAngle = 0.5f;
  float m_AngularVelucityInMinAngle = 4;
  float m_HandBrakeForwardStiffness = 0.5f;
  float m_HandBrakeSidewaysStiffness = 0.5f;
  WheelColliderConfig m_FrontWheelsConfig;
  WheelColliderConfig m_RearWheelsConfig;
};

}  // namespace GameBalance
