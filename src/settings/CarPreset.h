#pragma once
// A car the player can choose: caption, drivable car, paint options, unlock rule.

#include "platform/kit/data/LockedContent.h"
#include "settings/CarColorPreset.h"
#include "settings/CarTemplateData.h"
#include "settings/NamedRef.h"

#include <optional>
#include <string>
#include <vector>

namespace GameBalance {

class CarPreset : public kit::LockedContent {
 public:
  // Display name; also the "cn" player property, unique among cars.
  const std::string& CarCaption() const { return m_CarCaption; }
  // The model shown on the car-selection stand; may be empty (then the drivable car is shown).
  const TemplateRef& CarTemplateForSelectMenu() const { return m_CarTemplateForSelectMenu; }
  const CarTemplateData& CarTemplate() const { return m_CarTemplate; }
  const std::vector<CarColorPreset>& AvailibleColors() const { return m_AvailibleColors; }
  const std::string& Description() const { return m_Description; }

  float GetPower() const { return m_CarTemplate.config.MaxMotorTorque; }
  float GetControl() const { return m_CarTemplate.config.MaxSteerAngle; }
  float GetMass() const { return m_CarTemplate.body.Mass; }

  // A uniformly random paint option (drawn from the context's Random); none when the car has
  // no colours, and it keeps its template paint.
  std::optional<CarColorPreset> GetRandomColor() const;

  // The paint at a stored index: entry 0 when the index is negative or past the list (a
  // designer shortened it), none when the list is empty.
  std::optional<CarColorPreset> ColorAt(int index) const;
  // Index of the first entry equal to the colour; -1 when none matches.
  int IndexOfColor(const CarColorPreset& color) const;

 private:
  friend struct detail::AssetParsers;

  std::string m_CarCaption;
  TemplateRef m_CarTemplateForSelectMenu;
  CarTemplateData m_CarTemplate;
  std::vector<CarColorPreset> m_AvailibleColors;
  std::string m_Description;
};

}  // namespace GameBalance
