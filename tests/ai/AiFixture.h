#pragma once
// A small world for the computer driver: a race host whose start a test switches (the kit
// tests' FakeRaceHost), a square route on the track's positioning, and a car model the test
// moves by hand.

#include <gtest/gtest.h>

#include "ai/DriftAIControlll.h"
#include "ai/DrivenCar.h"
#include "engine/EngineFixture.h"
#include "kit/FakeRaceHost.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/PositioningSystem.h"

#include <memory>
#include <vector>

namespace aitest {

// A car that goes where the test puts it; it records what the driver sends.
class FakeCar : public ai::DrivenCar {
 public:
  explicit FakeCar(engine::GameObject& body) : m_Body(&body) {}
  struct Controls {
    float horizontal, vertical;
    bool brake;
  };
  float progress = 0.0f;
  float speed = 0.0f;  // m/s
  float maxSteer = 30.0f;
  std::vector<Controls> sent;
  int resets = 0;

  float ProgressDistance() const override { return progress; }
  float CurrentSpeed() const override { return speed; }
  float MaxSteerAngle() const override { return maxSteer; }
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const override {
    return m_Body->transform().InverseTransformPoint(world);
  }
  glm::vec3 Position() const override { return m_Body->transform().position(); }
  void UpdateControls(float h, float v, bool brake) override { sent.push_back({h, v, brake}); }
  void ResetPosition() override { ++resets; }

 private:
  engine::GameObject* m_Body;
};

class AiTest : public enginetest::EngineTest {
 protected:
  kittest::FakeRaceHost host;  // registered in the test's context
  engine::GameObject& car = world.CreateObject("AI car");
  std::shared_ptr<FakeCar> model = std::make_shared<FakeCar>(car);

  // A 1 km square route, driven along +z on its first side from (0, 0).
  void MakeRoute() {
    auto& track = world.CreateObject("Track");
    auto& positioning = track.AddComponent<kit::PositioningSystem>();
    positioning.SetRoute({{0, 0}, {0, 250}, {0, 500}, {0, 750}, {0, 1000}, {-1000, 1000}, {-1000, 0}},
                         {{50, -5}, {60, -5}}, 10.0f);
  }

  ai::DriftAIControlll& AddDriver(const GameBalance::AiConfig& config = {}) {
    auto& driver = car.AddComponent<ai::DriftAIControlll>();
    driver.SetCar(model);
    driver.SetAiConfig(config);
    return driver;
  }

  // Puts the car on the first side at `z`, turned `yaw` degrees off the route.
  void Place(float z, float yaw) {
    car.transform().SetPosition({0.0f, 0.0f, z});
    car.transform().SetEulerAngles({0.0f, yaw, 0.0f});
    model->progress = kit::PositioningSystem::PositioningAndAiPath().Project({0.0f, z}).distance;
  }
};

}  // namespace aitest
