#pragma once
// The drift regime: a regime with the drift-scoring tuning the kit's drift statistics read.
// A regime asset of this type is what makes a race a drift race.

#include "settings/RegimeSettings.h"

namespace GameBalance {

class DriftRegimeSettings : public RegimeSettings {
 public:
  RegimeKind Kind() const override { return RegimeKind::Drift; }
  const DriftRegimeSettings* AsDrift() const override { return this; }

  float WaitDriftTime() const { return m_WaitDriftTime; }
  float WaitEndDriftTime() const { return m_WaitEndDriftTime; }
  float MinAngle() const { return m_MinAngle; }
  float MaxAngle() const { return m_MaxAngle; }
  float MinSpeed() const { return m_MinSpeed; }
  float ScorePerMeter() const { return m_ScorePerMeter; }
  int MaxMultiplier() const { return m_MaxMultiplier; }
  float MinScoreForIncMultiplier() const { return m_MinScoreForIncMultiplier; }
  float MoneyForDriftMultiplier() const { return m_MoneyForDriftMultiplier; }

 private:
  friend struct detail::AssetParsers;

  float m_WaitDriftTime = 1;
  float m_WaitEndDriftTime = 1;
  float m_MinAngle = 10;
  float m_MaxAngle = 90;
  float m_MinSpeed = 20;
  float m_ScorePerMeter = 100;
  int m_MaxMultiplier = 5;
  float m_MinScoreForIncMultiplier = 2000;
  float m_MoneyForDriftMultiplier = 0.004f;
};

}  // namespace GameBalance
