/*
 * Runs the physics components on game objects inside an engine context: frames of 0.02 s step the
 * engine world, and then transforms, bodies and hooks are checked. The fixture builds cars, walls
 * and zones whose listeners all write to one shared log, so the order of events across objects can
 * be compared as well as their content. Further tests follow bodies through switching off, copying
 * and destruction, and through the shutdown of the context. Moving colliders hang on a Rigidbody,
 * and a collider without one gets a static body.
 */
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <string>
#include <vector>

namespace {

using namespace physics;

// A collision adds to both lists, a trigger only to lines. An index into hits therefore matches
// the same index in lines only while no trigger has been heard.
struct Heard {
  std::vector<std::string> lines;
  std::vector<engine::Collision> hits;
};

// Writes what the physics hooks tell its object.
class Listener final : public engine::Component {
 public:
  explicit Listener(Heard& heard) : m_Heard(&heard) {}
  void OnCollisionEnter(const engine::Collision& c) override {
    m_Heard->hits.push_back(c);
    m_Heard->lines.push_back(gameObject().name() + " hit " + c.gameObject->name());
  }
  void OnTriggerEnter(engine::GameObject& other) override {
    m_Heard->lines.push_back(gameObject().name() + " enter " + other.name());
  }
  void OnTriggerExit(engine::GameObject& other) override {
    m_Heard->lines.push_back(gameObject().name() + " exit " + other.name());
  }

 private:
  Heard* m_Heard;
};

class PhysicsComponents : public ::testing::Test {
 protected:
  // The order of these members matters. The listeners hold a pointer to heard, which is declared
  // first and so destroyed last, after the context and the objects in it.
  Heard heard;
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }

  // Layer 8 here and layer 9 in Wall are the pair that the layer matrix test switches off.
  engine::GameObject& Car(const std::string& name, glm::vec3 at, int layer = 8) {
    engine::GameObject& go = world.CreateObject(name);
    go.SetLayer(layer);
    go.transform().SetPosition(at);
    auto& rb = go.AddComponent<Rigidbody>();
    // The mass is set while the body has no shape; the first test expects it to survive the
    // collider added next.
    rb.SetMass(1200.0f);
    go.AddComponent<BoxCollider>().size = {1.8f, 4.3f};
    go.AddComponent<Listener>(heard);
    return go;
  }

  engine::GameObject& Wall(const std::string& name, float x) {
    engine::GameObject& go = world.CreateObject(name);
    go.SetLayer(9);
    auto& chain = go.AddComponent<ChainCollider>();
    chain.points = {{x, -50.0f}, {x, 50.0f}};
    // The points are filled in after the component was added, so Refresh() is needed to build the
    // shape from them.
    chain.Refresh();
    go.AddComponent<Listener>(heard);
    return go;
  }

  engine::GameObject& Zone(const std::string& name, glm::vec3 at, glm::vec2 size) {
    engine::GameObject& go = world.CreateObject(name);
    go.transform().SetPosition(at);
    auto& box = go.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    box.Refresh();
    go.AddComponent<Listener>(heard);
    return go;
  }

  // Static bodies count too: a zone and a car make 2.
  int Bodies() { return PhysicsScene::Current().World().BodyCount(); }
};

TEST_F(PhysicsComponents, TransformFollowsTheBodyAndGameCodeMovesIt) {
  engine::GameObject& car = Car("car", {0.0f, 0.3f, 0.0f});
  auto* rb = car.GetComponent<Rigidbody>();
  EXPECT_NEAR(rb->mass(), 1200.0f, 1e-3f);
  rb->SetVelocity({0.0f, 0.0f, 10.0f});
  Frames(50);  // one second
  EXPECT_NEAR(car.transform().position().z, 10.0f, 0.05f);
  EXPECT_NEAR(car.transform().position().y, 0.3f, 1e-5f);  // height is the object's own

  // Placing the car (as on a start position) moves the body; the velocity stays.
  car.transform().SetPositionAndRotation({5.0f, 0.3f, 5.0f}, YawRotation(0.5f * kPi));
  Frames(1);
  EXPECT_NEAR(rb->position().x, 5.0f, 1e-3f);
  // One frame at 10 m/s adds 0.2 m to z = 5. The car now faces +x but still moves along z, since
  // the velocity is kept in world axes and does not turn with it.
  EXPECT_NEAR(rb->position().z, 5.2f, 1e-3f);
  const glm::vec3 forward = car.transform().forward();
  EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-3f);

  rb->SetAngularVelocity({0.0f, 1.0f, 0.0f});
  Frames(25);  // half a second turning toward +x
  // 25 frames are 0.5 s, and 1 rad/s adds 0.5 rad to the quarter turn the car already had.
  EXPECT_NEAR(YawOf(car.transform().rotation()), 0.5f * kPi + 0.5f, 1e-3f);
}

TEST_F(PhysicsComponents, CollisionsReachBothObjectsWithTheImpact) {
  Wall("wall", 10.0f);
  engine::GameObject& car = Car("car", {0.0f, 0.0f, 0.0f});
  car.transform().SetRotation(YawRotation(0.5f * kPi));  // facing the wall
  car.GetComponent<Rigidbody>()->SetVelocity({20.0f, 0.0f, 0.0f});
  Frames(50);
  ASSERT_EQ(heard.hits.size(), 2u);
  // The wall hears of the impact before the car does; hits[1] below relies on this order.
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"wall hit car", "car hit wall"}));
  for (const engine::Collision& c : heard.hits) EXPECT_NEAR(glm::length(c.relativeVelocity), 20.0f, 0.5f);
  const engine::Collision& onCar = heard.hits[1];
  // The component's normal points toward the object that is told. This is the reverse of
  // physics::Collision, whose normal runs from the receiver to the other body.
  EXPECT_NEAR(onCar.normal.x, -1.0f, 1e-3f);  // toward the car
  EXPECT_NEAR(onCar.point.x, 10.0f, 0.05f);
  EXPECT_LT(car.transform().position().x, 10.0f);
}

TEST_F(PhysicsComponents, TriggerZonesSeeCarsComeAndGo) {
  Zone("zone", {0.0f, 0.0f, 10.0f}, {10.0f, 2.0f});
  engine::GameObject& car = Car("car", {0.0f, 0.0f, 0.0f});
  car.GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 20.0f});
  Frames(60);
  // 60 frames at 0.4 m carry the car 24 m, well past the zone at z = 10. The zone is told first on
  // entering and on leaving, and the lifecycle test builds on that order.
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"zone enter car", "car enter zone",
                                                   "zone exit car", "car exit zone"}));
}

TEST_F(PhysicsComponents, BodiesFollowTheObjectLifecycle) {
  engine::GameObject& zone = Zone("zone", {0.0f, 0.0f, 0.0f}, {20.0f, 20.0f});
  engine::GameObject& car = Car("car", {0.0f, 0.0f, 0.0f});
  Frames(1);
  EXPECT_EQ(Bodies(), 2);
  EXPECT_EQ(heard.lines.size(), 2u);  // both entered

  car.SetActive(false);
  Frames(1);
  // The zone is told first, so its line being the last one shows that the inactive car heard
  // nothing of the exit.
  EXPECT_EQ(heard.lines.back(), "zone exit car");
  // Switching the object off keeps its body and only disables it.
  EXPECT_FALSE(car.GetComponent<Rigidbody>()->body().Enabled());

  car.SetActive(true);
  Frames(1);
  EXPECT_EQ(heard.lines.back(), "car enter zone");

  car.GetComponent<Rigidbody>()->SetEnabled(false);  // a disabled body touches nothing too
  heard.lines.clear();
  Frames(1);
  // Unlike the switched-off object above, the car is still active here and only its Rigidbody is
  // disabled, so it hears the exit as well.
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"zone exit car", "car exit zone"}));
  car.GetComponent<Rigidbody>()->SetEnabled(true);
  // The car has to enter the zone again before the log is cleared, or its destruction would cause
  // no exit.
  Frames(1);

  heard.lines.clear();
  engine::Destroy(car);  // outside a frame: at once
  Frames(2);
  EXPECT_EQ(Bodies(), 1);
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"zone exit car"}));
  engine::Destroy(zone);
  Frames(1);
  EXPECT_EQ(Bodies(), 0);
}

TEST_F(PhysicsComponents, CopiesOfATemplateGetBodiesOfTheirOwn) {
  engine::GameObject& original = Car("template", {0.0f, 0.0f, 0.0f});
  original.SetActive(false);
  // The template is inactive while it is copied, so both copies are switched on by hand before
  // their bodies are checked.
  engine::GameObject& a = world.Instantiate(original, {0.0f, 0.0f, 10.0f}, YawRotation(0.0f));
  engine::GameObject& b = world.Instantiate(original, {0.0f, 0.0f, 20.0f}, YawRotation(0.0f));
  a.SetActive(true);
  b.SetActive(true);
  Frames(1);
  auto* ra = a.GetComponent<Rigidbody>();
  auto* rbb = b.GetComponent<Rigidbody>();
  ASSERT_TRUE(ra->HasBody());
  ASSERT_TRUE(rbb->HasBody());
  // Two handles on one Box2D body would pass the mass check below, but the copies would then move
  // together.
  EXPECT_NE(ra->body().Raw(), rbb->body().Raw());
  EXPECT_NEAR(ra->mass(), 1200.0f, 1e-3f);
  EXPECT_NEAR(ra->position().z, 10.0f, 1e-4f);
  EXPECT_NEAR(rbb->position().z, 20.0f, 1e-4f);
}

TEST_F(PhysicsComponents, AColliderAddedBeforeItsRigidbodyMovesOntoIt) {
  engine::GameObject& go = world.CreateObject("late");
  auto& box = go.AddComponent<BoxCollider>();
  box.size = {2.0f, 2.0f};
  box.Refresh();
  EXPECT_EQ(box.attachedRigidbody(), nullptr);  // static for now
  auto& rb = go.AddComponent<Rigidbody>();
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  // One body in all: the static one that held the box is gone, not left behind empty.
  EXPECT_EQ(Bodies(), 1);
  // And onto a parent's body from a child.
  engine::GameObject& child = world.CreateObject("bumper", &go.transform());
  child.transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
  auto& bumper = child.AddComponent<BoxCollider>();
  EXPECT_EQ(bumper.attachedRigidbody(), &rb);
  // Box2D chains a body's fixtures in a list. A second entry shows that the child's shape joined
  // the box on the same body.
  EXPECT_EQ(rb.body().Raw()->GetFixtureList()->GetNext() != nullptr, true);
}

TEST_F(PhysicsComponents, QueriesAndLayerMatrix) {
  Wall("wall", 10.0f);
  Zone("zone", {5.0f, 0.0f, 0.0f}, {2.0f, 2.0f});
  // The ray runs at height 1 although the colliders are flat: height plays no part in queries. The
  // zone at x = 5 is nearer than the wall but is skipped, because triggers must be asked for.
  auto hit = Physics::Raycast({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 30.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject->name(), "wall");
  EXPECT_NEAR(hit->distance, 10.0f, 0.05f);
  hit = Physics::Raycast({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 30.0f, kAllLayers, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject->name(), "zone");
  EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 30.0f, MaskOf(3)));
  EXPECT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 30.0f, engine::LayerMask::Of(9)));
  EXPECT_EQ(Physics::OverlapBox({5.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.5f}, 0.0f, kAllLayers, true).size(), 1u);

  Physics::IgnoreLayerCollision(8, 9);
  // Set as (8, 9) and read as (9, 8): the matrix is symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  // z = 20 keeps the car clear of the zone, while the wall, which reaches from z = -50 to 50,
  // still stands in its way at x = 10.
  engine::GameObject& car = Car("car", {0.0f, 0.0f, 20.0f});
  car.GetComponent<Rigidbody>()->SetVelocity({20.0f, 0.0f, 0.0f});
  Frames(50);
  EXPECT_TRUE(heard.hits.empty());
  EXPECT_GT(car.transform().position().x, 15.0f);
}

TEST(PhysicsSceneLifetime, ContextShutsDownWithBodiesStillAlive) {
  auto context = std::make_unique<engine::GameContext>();
  // A weak pointer watches the Box2D world without keeping it alive, so it expires when the last
  // real owner lets go.
  std::weak_ptr<PhysicsWorld> box2d;
  {
    engine::ContextScope scope(*context);
    engine::World& world = context->Get<engine::World>();
    engine::GameObject& go = world.CreateObject("car");
    go.AddComponent<Rigidbody>();
    go.AddComponent<BoxCollider>();
    world.Step(0.02f);
    box2d = PhysicsScene::Current().SharedWorld();
    EXPECT_EQ(box2d.lock()->BodyCount(), 1);
  }
  // The physics scene goes before the world and its components; the components that still
  // point at the Box2D world find it gone, and none of them brings a new one up on the way out.
  context.reset();
  // A component that still owned a share of the world would keep this from expiring.
  EXPECT_TRUE(box2d.expired());
}

}  // namespace

namespace {

class DestroyOnEnter final : public engine::Component {
 public:
  // Runs in the middle of a frame, where Destroy only marks the object; outside a frame it takes
  // effect at once.
  void OnTriggerEnter(engine::GameObject& other) override { engine::Destroy(other); }
};

TEST_F(PhysicsComponents, AHookMayDestroyWhatEnteredItDuringTheFrame) {
  engine::GameObject& zone = Zone("zone", {0.0f, 0.0f, 10.0f}, {10.0f, 2.0f});
  zone.AddComponent<DestroyOnEnter>();
  engine::GameObject& car = Car("car", {0.0f, 0.0f, 0.0f});
  // The plain reference dangles once the car is destroyed, so the test asks this handle, which
  // then reads as false.
  engine::Ref<engine::GameObject> watch(car);
  car.GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 20.0f});
  Frames(60);
  EXPECT_FALSE(watch);
  // The body that remains is the zone's own static one.
  EXPECT_EQ(Bodies(), 1);
  // Marked for destruction by the zone's hook, the car hears nothing more.
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"zone enter car", "zone exit car"}));
}

}  // namespace

namespace {

TEST_F(PhysicsComponents, ValuesThatAreNotNumbersAreRefused) {
  engine::GameObject& car = Car("car", {1.0f, 0.0f, 2.0f});
  auto* rb = car.GetComponent<Rigidbody>();
  rb->SetVelocity({0.0f, 0.0f, 5.0f});
  engine::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  rb->SetPosition({nan, 0.0f, 0.0f});
  rb->SetVelocity({0.0f, 0.0f, std::numeric_limits<float>::infinity()});
  rb->SetRotation(glm::quat(nan, 0.0f, 0.0f, 0.0f));
  rb->SetAngularVelocity({0.0f, nan, 0.0f});
  // Box2D would carry a value that is not a number from one step into the next, so a few frames
  // bring out any that slipped through.
  Frames(5);
  EXPECT_NEAR(rb->position().x, 1.0f, 1e-4f);
  // A refused value leaves the last good one in place: still 5 m/s, not 0.
  EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-3f);
  EXPECT_TRUE(std::isfinite(YawOf(rb->rotation())));
  // Four refused calls share a single warning, which keeps code that repeats a bad value from
  // flooding the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

// Instantiate: a copied car keeps its mass, drag and shape settings and gets its own body and
// shape, which move on their own.
TEST_F(PhysicsComponents, ACopyGetsItsOwnBodyAndShapeWithTheSameSettings) {
  engine::GameObject& original = Car("car", {0.0f, 0.0f, 0.0f});
  original.GetComponent<Rigidbody>()->SetDrag(0.3f, 0.7f);
  original.GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 10.0f});
  engine::GameObject& copy = world.Instantiate(original, glm::vec3(20.0f, 0.0f, 0.0f), glm::quat(1, 0, 0, 0));
  Rigidbody* a = original.GetComponent<Rigidbody>();
  Rigidbody* b = copy.GetComponent<Rigidbody>();
  // The original is active here, unlike the template above, so the copy must have its body
  // straight away, before any frame has run.
  ASSERT_TRUE(a->HasBody() && b->HasBody());
  EXPECT_NE(a->body().Raw(), b->body().Raw());
  EXPECT_FLOAT_EQ(b->mass(), 1200.0f);
  EXPECT_FLOAT_EQ(copy.GetComponent<BoxCollider>()->size.y, 4.3f);
  EXPECT_TRUE(copy.GetComponent<BoxCollider>()->HasShape());
  EXPECT_EQ(copy.GetComponent<BoxCollider>()->attachedRigidbody(), b);
  EXPECT_FLOAT_EQ(b->velocity().z, 0.0f);  // the original's motion is not copied
  Frames(10);
  // Ten frames at 10 m/s make 2 m; the limit of 1 leaves room for the drag set above.
  EXPECT_GT(original.transform().position().z, 1.0f);
  EXPECT_NEAR(copy.transform().position().z, 0.0f, 1e-4f);
  EXPECT_NEAR(copy.transform().position().x, 20.0f, 1e-4f);
}

}  // namespace
