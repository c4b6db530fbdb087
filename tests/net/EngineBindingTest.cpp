// The client inside the engine: pumped each frame, notifications to enabled components only,
// networked objects as engine objects made from templates.

#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"

#include <gtest/gtest.h>

namespace {

// Counts the room events it hears.
class EventListener : public net::NetworkBehaviour {
 public:
  explicit EventListener(std::vector<int>* heard) : m_Heard(heard) {}
  void OnEvent(const net::EventData& e) override { m_Heard->push_back(e.code); }

 private:
  // The vector belongs to the test and has to outlive the component. A component copied by the
  // engine carries the same pointer, so the original and its copy write into one list.
  std::vector<int>* m_Heard;
};

// Streams a float from the owner; copies keep the last one read.
class Speedo : public engine::Component {
 public:
  float speed = 0.0f;
  bool viewAtAwake = false;
  // Looks for a view on the same object and hooks speed up to its stream. Without a view it leaves
  // before SetObserved, so the component can also sit on a plain object.
  void Awake() override {
    auto* view = GetComponent<net::NetworkView>();
    viewAtAwake = view && view->Bound();
    if (!view) return;
    // One callback serves both directions, so the write and the read have to agree on type and
    // order: one float out, one float in.
    view->SetObserved([this](net::Stream& s, const net::MessageInfo&) {
      if (s.IsWriting())
        s.SendNext(speed);
      else
        speed = s.ReceiveFloat();
    });
  }
};

// One player: a game context with its World, client and binding.
struct Game {
  engine::GameContext context;
  net::Client* client = nullptr;
  engine::GameObject* carTemplate = nullptr;

  explicit Game(nettest::NetWorld& world) {
    // World::Current and EngineBinding::Install take no context argument, so this player's context
    // has to be made current before they are called.
    engine::ContextScope scope(context);
    client = &context.Get<net::NetworkService>().Install(world.network.Clock(), [&world] { return world.network.CreateClient(); });
    net::EngineBinding& binding = net::EngineBinding::Install();
    carTemplate = &engine::World::Current().CreateObject("CarTemplate");
    carTemplate->AddComponent<Speedo>();
    carTemplate->SetActive(false);
    binding.RegisterTemplate("Car", *carTemplate);
  }
  // Runs f with this player's context current and passes its result back. The plain auto return
  // type drops references, so tests return pointers when they want an object.
  template <class F>
  auto In(F&& f) {
    engine::ContextScope scope(context);
    return f();
  }
  // Nothing here services the client by hand: it is pumped by the world's step. The 0.01 seconds
  // match the 10 ms by which the fixture advances the network.
  void Frame() {
    engine::ContextScope scope(context);
    engine::World::Current().Step(0.01f);
  }
};

class Binding : public ::testing::Test {
 protected:
  // Declared before the players because they are built from it and keep a callback that refers to
  // it; members are destroyed in reverse order, so it also goes last.
  nettest::NetWorld world;
  Game ann{world};
  Game bob{world};

  // Time moves first, then the relay handles what has arrived, then the players run. A message
  // between players may need several steps, hence RunUntil.
  void Step() {
    world.network.Advance(10);
    world.server->Service();
    ann.Frame();
    bob.Frame();
  }
  bool RunUntil(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000; ++i) {
      if (pred()) return true;
      Step();
    }
    return false;
  }
  // Ann enters first and so becomes actor 1, which a later test relies on. The last wait covers
  // Ann's view of the room too, so an event she sends to Others has Bob as a receiver.
  void SetUp() override {
    ann.client->Connect(world.Settings());
    bob.client->Connect(world.Settings());
    ASSERT_TRUE(RunUntil([&] { return ann.client->IsConnectedAndReady() && bob.client->IsConnectedAndReady(); }));
    ann.client->CreateRoom("room", {});
    ASSERT_TRUE(RunUntil([&] { return ann.client->InRoom(); }));
    bob.client->JoinRoom("room");
    ASSERT_TRUE(RunUntil([&] { return bob.client->InRoom() && ann.client->CurrentRoom()->PlayerCount() == 2; }));
  }
};

TEST_F(Binding, NotificationsReachOnlyEnabledComponents) {
  std::vector<int> heard;
  auto* listener = bob.In([&] {
    return &engine::World::Current().CreateObject("Listener").AddComponent<EventListener>(&heard);
  });
  ann.client->RaiseEvent(1, {}, {net::ReceiverGroup::Others});
  ASSERT_TRUE(RunUntil([&] { return heard.size() == 1; }));
  bob.In([&] {
    listener->SetEnabled(false);
    return 0;
  });
  ann.client->RaiseEvent(2, {}, {net::ReceiverGroup::Others});
  // Silence cannot be waited for, so 50 steps of 10 ms give the event half a second in which it
  // could still arrive wrongly.
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_EQ(heard, std::vector<int>{1});
  // Enabled again before it is destroyed, so that the silence after event 3 can be put down to the
  // destruction and not to the earlier disabling.
  bob.In([&] {
    listener->SetEnabled(true);
    engine::World::Current().Destroy(listener->gameObject());
    return 0;
  });
  ann.client->RaiseEvent(3, {}, {net::ReceiverGroup::Others});
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_EQ(heard, std::vector<int>{1});  // a destroyed component is never called
}

TEST_F(Binding, NetworkedObjectsAreEngineObjectsWithBoundViews) {
  net::View* view = ann.In([&] { return ann.client->Instantiate("Car", {1, 0, 2}, {1, 0, 0, 0}); });
  ASSERT_NE(view, nullptr);
  const std::int32_t id = view->ViewId();
  engine::GameObject* mine = ann.In([&] { return ann.context.Get<net::EngineBinding>().ObjectOf(id); });
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->activeSelf());
  EXPECT_TRUE(mine->GetComponent<Speedo>()->viewAtAwake);
  EXPECT_TRUE(mine->GetComponent<net::NetworkView>()->IsMine());

  ASSERT_TRUE(RunUntil([&] { return bob.context.Get<net::EngineBinding>().ObjectOf(id) != nullptr; }));
  engine::GameObject* copy = bob.context.Get<net::EngineBinding>().ObjectOf(id);
  EXPECT_FALSE(copy->GetComponent<net::NetworkView>()->IsMine());
  EXPECT_EQ(copy->GetComponent<net::NetworkView>()->OwnerActor(), 1);
  EXPECT_EQ(copy->transform().position(), glm::vec3(1, 0, 2));

  // 7.5 has an exact binary form, so the copy can be compared with ==. Bob's value starts at 0 and
  // changes through the observer callback when Ann's state arrives.
  mine->GetComponent<Speedo>()->speed = 7.5f;
  ASSERT_TRUE(RunUntil([&] { return copy->GetComponent<Speedo>()->speed == 7.5f; }));

  // The owner leaves: the copy's engine object goes.
  engine::Ref<engine::GameObject> watch(copy);
  // From here on copy may dangle, so the test asks watch, which turns false once the engine object
  // is gone.
  ann.client->LeaveRoom();
  ASSERT_TRUE(RunUntil([&] { return !watch; }));
  EXPECT_EQ(bob.client->FindView(id), nullptr);
}

TEST_F(Binding, DestroyingTheOwnedObjectDestroysItForEveryone) {
  net::View* view = ann.In([&] { return ann.client->Instantiate("Car", {}, {1, 0, 0, 0}); });
  const std::int32_t id = view->ViewId();
  ASSERT_TRUE(RunUntil([&] { return bob.context.Get<net::EngineBinding>().ObjectOf(id) != nullptr; }));
  engine::Ref<engine::GameObject> copy(bob.context.Get<net::EngineBinding>().ObjectOf(id));
  // Ann destroys through the engine's world, not through the client. Her client is expected to
  // have dropped the view with no step in between, while Bob's copy goes once the message reaches
  // him.
  ann.In([&] {
    engine::World::Current().Destroy(*ann.context.Get<net::EngineBinding>().ObjectOf(id));
    return 0;
  });
  EXPECT_EQ(ann.client->FindView(id), nullptr);
  ASSERT_TRUE(RunUntil([&] { return !copy; }));
}

TEST(BindingTemplates, AnUnknownTemplateIsLoggedAndTheViewLivesOn) {
  nettest::NetWorld world;
  Game solo(world);
  solo.client->Connect(world.Settings());
  for (int i = 0; i < 100 && !solo.client->IsConnectedAndReady(); ++i) {
    world.network.Advance(10);
    world.server->Service();
    solo.Frame();
  }
  solo.client->CreateRoom("r", {});
  for (int i = 0; i < 100 && !solo.client->InRoom(); ++i) {
    world.network.Advance(10);
    world.server->Service();
    solo.Frame();
  }
  engine::LogCapture log;
  net::View* view = solo.In([&] { return solo.client->Instantiate("Nope", {}, {1, 0, 0, 0}); });
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No template \"Nope\""));
}

TEST_F(Binding, CopiesOfNetworkedComponentsStartUnboundAndRegisterOnTheirOwn) {
  net::View* view = ann.In([&] { return ann.client->Instantiate("Car", {1, 0, 2}, {1, 0, 0, 0}); });
  ASSERT_NE(view, nullptr);
  const std::int32_t id = view->ViewId();
  ann.In([&] {
    engine::GameObject* mine = ann.context.Get<net::EngineBinding>().ObjectOf(id);
    // This is the engine's own Instantiate, not the client's, so the copy is local: its view is
    // unbound and reports id 0.
    engine::GameObject& plain = engine::World::Current().Instantiate(*mine);
    EXPECT_TRUE(mine->GetComponent<net::NetworkView>()->Bound());
    EXPECT_FALSE(plain.GetComponent<net::NetworkView>()->Bound());
    EXPECT_FALSE(plain.GetComponent<net::NetworkView>()->IsMine());
    EXPECT_EQ(plain.GetComponent<net::NetworkView>()->ViewId(), 0);
    return 0;
  });

  std::vector<int> heard;
  EventListener* copy = bob.In([&] {
    auto& listener = engine::World::Current().CreateObject("Listener").AddComponent<EventListener>(&heard);
    return engine::World::Current().Instantiate(listener);
  });
  ASSERT_NE(copy, nullptr);
  ann.client->RaiseEvent(1, {}, {net::ReceiverGroup::Others});
  ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }));  // the original and its copy
  bob.In([&] {
    engine::World::Current().Destroy(copy->gameObject());
    return 0;
  });
  ann.client->RaiseEvent(2, {}, {net::ReceiverGroup::Others});
  ASSERT_TRUE(RunUntil([&] { return heard.size() == 3; }));
  // The extra steps after the third entry would bring out a late fourth, which a destroyed but
  // still registered copy would add.
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_EQ(heard, (std::vector<int>{1, 1, 2}));  // the copy leaving unregistered only itself
}

}  // namespace
