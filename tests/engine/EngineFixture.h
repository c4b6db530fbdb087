#pragma once
// A game context with its World made current, and a component that records its hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class EngineTest : public ::testing::Test {
 protected:
  Journal journal;  // declared first: it outlives the objects that write to it
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
};

// Writes "<id>.<Hook>" for each hook it gets.
class Recorder : public engine::Component {
 public:
  Recorder(Journal& journal, std::string id) : m_Journal(&journal), m_Id(std::move(id)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnCollisionEnter(const engine::Collision&) override { Note("OnCollisionEnter"); }
  void OnTriggerEnter(engine::GameObject&) override { Note("OnTriggerEnter"); }
  void OnTriggerExit(engine::GameObject&) override { Note("OnTriggerExit"); }

  void Note(const std::string& what) { m_Journal->push_back(m_Id + "." + what); }
  const std::string& id() const { return m_Id; }
  void SetId(std::string id) { m_Id = std::move(id); }

 private:
  Journal* m_Journal;
  std::string m_Id;
};

// Entries of the journal that start with the prefix.
inline Journal Only(const Journal& j, const std::string& prefix) {
  Journal out;
  for (const auto& e : j)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

}  // namespace enginetest
