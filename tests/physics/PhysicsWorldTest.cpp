/*
 * Steps the Box2D wrapper with a fixed 0.02 s and checks what game code sees of it: contacts and
 * triggers reported to receivers, layer filtering, ray and overlap queries, surfaces, refused
 * shapes and the mapping between 3D values and the plane. A typical test builds bodies with the
 * Wall and Box helpers, hands them a receiver, steps the world and then reads what the receiver
 * wrote down. Two tests reach past the wrapper into Box2D itself, to look at the vertices of a
 * chain and at the step profile.
 */
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace physics;

// Keeps what one body is told, in order of arrival, so that tests can compare whole sequences. A
// trigger line carries the layer of the other side: a zone on layer 7 writes "enter:1" when a box
// on layer 1 comes in.
struct Recorder final : ContactReceiver {
  std::vector<Collision> hits;
  std::vector<std::string> triggers;  // "enter:<layer>" / "exit:<layer>"
  void OnCollisionEnter(const Collision& c) override { hits.push_back(c); }
  void OnTriggerEnter(const TriggerContact& t) override {
    triggers.push_back("enter:" + std::to_string(t.other.layer));
  }
  void OnTriggerExit(const TriggerContact& t) override {
    triggers.push_back("exit:" + std::to_string(t.other.layer));
  }
};

// At 20 m/s a body covers 0.4 m per step; the step counts in the loops below are chosen with that
// in mind.
constexpr float kDt = 0.02f;

// One static vertical edge, 100 m long, at the given x. The body stays at the origin and the
// points carry the offset. The default layer 3 is what the collision test expects to read back as
// the other side's layer.
Body Wall(PhysicsWorld& world, float x, ContactReceiver* receiver = nullptr, int layer = 3) {
  Body wall = world.CreateBody({.type = BodyType::Static, .receiver = receiver});
  ChainShape chain;
  chain.points = {{x, -50.0f}, {x, 50.0f}};
  world.AddChain(wall, chain, {.layer = layer});
  return wall;
}

// A dynamic box the size of a car, 1.8 by 4.4 m, on layer 1 unless told otherwise. Its side lies
// 0.9 m from the centre, so it meets a wall at x = 10 when its centre gets to about 9.1.
Body Box(PhysicsWorld& world, glm::vec2 at, glm::vec2 velocity, ContactReceiver* receiver,
         int layer = 1) {
  Body body = world.CreateBody({.position = at, .receiver = receiver});
  world.AddBox(body, {.halfSize = {0.9f, 2.2f}}, {.layer = layer});
  body.SetMass(1200.0f, 2000.0f);
  body.SetVelocity(velocity);
  return body;
}

TEST(PhysicsWorld, CollisionReachesBothSidesWithTheImpactVelocity) {
  PhysicsWorld world;
  Recorder car, wall;
  Wall(world, 10.0f, &wall);
  Box(world, {0.0f, 0.0f}, {20.0f, 0.0f}, &car);
  // 9.1 m at 0.4 m per step take about 23 steps, so 50 leave room. The loop stops at the first
  // hit, which keeps a later bounce from adding to the counts.
  for (int i = 0; i < 50 && car.hits.empty(); ++i) world.Step(kDt);

  ASSERT_EQ(car.hits.size(), 1u);
  ASSERT_EQ(wall.hits.size(), 1u);
  const Collision& c = car.hits[0];
  // This is the speed before the impact. Read after the solver had stopped the box, it would be
  // close to zero.
  EXPECT_NEAR(glm::length(c.relativeVelocity), 20.0f, 0.5f);
  EXPECT_LT(c.relativeVelocity.x, 0.0f);  // the wall comes toward the car
  EXPECT_NEAR(c.normal.x, 1.0f, 1e-3f);   // from the car toward the wall
  EXPECT_EQ(c.other.layer, 3);
  EXPECT_EQ(c.other.receiver, &wall);
  EXPECT_NEAR(c.point.x, 10.0f, 0.1f);
  // The velocity is that of the other side as seen from the receiver: 0 - 20 = -20 for the car and
  // 20 - 0 = 20 for the wall.
  EXPECT_NEAR(wall.hits[0].relativeVelocity.x, 20.0f, 0.5f);
  EXPECT_EQ(wall.hits[0].other.receiver, &car);
}

TEST(PhysicsWorld, FastBodiesNeverTunnelThroughBorders) {
  for (float speed : {30.0f, 70.0f, 95.0f}) {
    PhysicsWorld world;
    Wall(world, 5.0f);
    // The box is 0.1 m wide and moves up to 95 * 0.02 = 1.9 m in a step, so checking overlaps only
    // at the end of a step could miss the wall altogether. The bullet flag asks Box2D for
    // continuous collision.
    Body small = world.CreateBody({.position = {0.0f, 0.0f}, .bullet = true});
    world.AddBox(small, {.halfSize = {0.05f, 0.05f}}, {});
    small.SetVelocity({speed, 0.0f});
    for (int i = 0; i < 100; ++i) {
      world.Step(kDt);
      // Only the push along x is renewed; y keeps what the solver made of it.
      small.SetVelocity({speed, small.Velocity().y});  // keep pushing into the wall
    }
    EXPECT_LT(small.Position().x, 5.0f) << "at " << speed << " m/s";
  }
}

TEST(PhysicsWorld, ChainsHoldFromBothSidesUnlessOneSided) {
  PhysicsWorld world;
  Wall(world, -5.0f);
  // The box comes from the +x side, opposite to the other wall tests. Without the wall, 60 steps
  // would take it to x = -24.
  Body body = Box(world, {0.0f, 0.0f}, {-20.0f, 0.0f}, nullptr);
  for (int i = 0; i < 60; ++i) world.Step(kDt);
  EXPECT_GT(body.Position().x, -5.0f);
}

TEST(PhysicsWorld, TriggersReportEnterAndExitOnBothSides) {
  PhysicsWorld world;
  Recorder zone, car;
  Body sensor = world.CreateBody({.type = BodyType::Static, .receiver = &zone});
  world.AddBox(sensor, {.halfSize = {1.0f, 5.0f}, .center = {10.0f, 0.0f}},
               {.layer = 7, .isTrigger = true});
  Body body = Box(world, {0.0f, 0.0f}, {20.0f, 0.0f}, &car);
  // The zone spans x = 9 to 11. The box enters with its centre near 8.1, is clear again near 11.9,
  // and ends around x = 40 after 100 steps.
  for (int i = 0; i < 100; ++i) world.Step(kDt);

  EXPECT_EQ(zone.triggers, (std::vector<std::string>{"enter:1", "exit:1"}));
  EXPECT_EQ(car.triggers, (std::vector<std::string>{"enter:7", "exit:7"}));
  EXPECT_TRUE(car.hits.empty());
  EXPECT_GT(body.Position().x, 30.0f);  // a trigger never pushes
}

TEST(PhysicsWorld, IgnoredLayersPassThrough) {
  PhysicsWorld world;
  world.Layers().SetIgnore(1, 20, true);
  Recorder car;
  Wall(world, 10.0f, nullptr, 20);
  Body body = Box(world, {0.0f, 0.0f}, {20.0f, 0.0f}, &car, 1);
  for (int i = 0; i < 60; ++i) world.Step(kDt);
  EXPECT_TRUE(car.hits.empty());
  EXPECT_GT(body.Position().x, 15.0f);

  world.Layers().SetIgnore(1, 20, false);
  // The shapes already exist when the matrix changes, so their pairs have to be judged again
  // before the wall can stop the box.
  world.RefreshFilters();
  // The first run carried the box about 24 m, through the wall; it has to start again from in
  // front of it.
  body.SetTransform({0.0f, 0.0f}, 0.0f);
  body.SetVelocity({20.0f, 0.0f});
  for (int i = 0; i < 60; ++i) world.Step(kDt);
  // The box may stay against the wall for many steps, but a lasting contact counts as one enter.
  EXPECT_EQ(car.hits.size(), 1u);
}

TEST(PhysicsWorld, DestroyedBodyLeavesZoneAndIsReadAsGone) {
  PhysicsWorld world;
  Recorder zone, car;
  Body sensor = world.CreateBody({.type = BodyType::Static, .receiver = &zone});
  world.AddBox(sensor, {.halfSize = {5.0f, 5.0f}}, {.layer = 7, .isTrigger = true});
  Body body = Box(world, {0.0f, 0.0f}, {0.0f, 0.0f}, &car);
  world.Step(kDt);
  ASSERT_EQ(zone.triggers.size(), 1u);

  // The handle is passed by reference and comes back empty, which is how the caller sees that the
  // body is gone.
  world.DestroyBody(body);
  EXPECT_FALSE(body);
  world.Step(kDt);
  // The exit still names layer 1, although the body it speaks of no longer exists at this point.
  EXPECT_EQ(zone.triggers, (std::vector<std::string>{"enter:1", "exit:1"}));
  EXPECT_EQ(car.triggers.size(), 1u);  // the destroyed side hears nothing more
}

TEST(PhysicsWorld, DisabledBodyLeavesZonesAndComesBackIn) {
  PhysicsWorld world;
  Recorder zone;
  Body sensor = world.CreateBody({.type = BodyType::Static, .receiver = &zone});
  world.AddBox(sensor, {.halfSize = {5.0f, 5.0f}}, {.layer = 7, .isTrigger = true});
  Body body = Box(world, {0.0f, 0.0f}, {0.0f, 0.0f}, nullptr);
  world.Step(kDt);
  body.SetEnabled(false);
  // A step follows every switch. Box2D finds the contacts of a body that was enabled again while
  // stepping, so the second enter needs the last one.
  world.Step(kDt);
  body.SetEnabled(true);
  world.Step(kDt);
  EXPECT_EQ(zone.triggers, (std::vector<std::string>{"enter:1", "exit:1", "enter:1"}));
}

// Destroys a body from within a collision hook. Box2D is locked while its own contact callbacks
// run and forbids removing bodies then, so the world has to put off either the hook or the
// removal. Both pointers are used unchecked and must be set before the first step.
struct Destroyer final : ContactReceiver {
  PhysicsWorld* world = nullptr;
  Body* victim = nullptr;
  int hits = 0;
  void OnCollisionEnter(const Collision&) override {
    ++hits;
    world->DestroyBody(*victim);
  }
};

TEST(PhysicsWorld, HooksMayDestroyTheOtherBody) {
  PhysicsWorld world;
  Destroyer wallSide;
  Recorder car;
  wallSide.world = &world;
  Wall(world, 10.0f, &wallSide);
  Body body = Box(world, {0.0f, 0.0f}, {20.0f, 0.0f}, &car);
  // The wall needs its receiver before the box exists, so the victim is filled in afterwards. It
  // points to this test's handle, which DestroyBody empties.
  wallSide.victim = &body;
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  // One hit only: a second one would pass the emptied handle to DestroyBody again.
  EXPECT_EQ(wallSide.hits, 1);
  EXPECT_FALSE(body);
  EXPECT_EQ(world.BodyCount(), 1);
}

TEST(PhysicsWorld, RaycastFindsNearestSolidAndSkipsTriggersUnlessAsked) {
  PhysicsWorld world;
  Wall(world, 10.0f, nullptr, 3);
  Wall(world, 20.0f, nullptr, 4);
  Body sensor = world.CreateBody({.type = BodyType::Static});
  world.AddBox(sensor, {.halfSize = {1.0f, 1.0f}, .center = {5.0f, 0.0f}},
               {.layer = 9, .isTrigger = true});

  // The ray crosses the trigger at x = 4 to 6 and both walls. Box2D reports fixtures along a ray
  // in no fixed order, so the nearest has to be picked out. The distance is in metres, not a
  // fraction of the ray.
  auto hit = world.Raycast({0.0f, 0.0f}, {30.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->hit.layer, 3);
  EXPECT_NEAR(hit->distance, 10.0f, 0.05f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);

  // The mask is applied before the nearest is chosen: the wall on layer 3 is closer but does not
  // hide the one on layer 4.
  hit = world.Raycast({0.0f, 0.0f}, {30.0f, 0.0f}, {.mask = MaskOf(4)});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->hit.layer, 4);

  hit = world.Raycast({0.0f, 0.0f}, {30.0f, 0.0f}, {.triggers = true});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->hit.layer, 9);

  EXPECT_FALSE(world.Raycast({0.0f, 0.0f}, {-30.0f, 0.0f}));
}

TEST(PhysicsWorld, OverlapBoxListsWhatItTouches) {
  PhysicsWorld world;
  Box(world, {0.0f, 0.0f}, {}, nullptr, 2);
  Box(world, {10.0f, 0.0f}, {}, nullptr, 5);
  std::vector<ContactSide> found;
  // The query covers x = 0.5 to 1.5 and so cuts the first box, which ends at 0.9. The second
  // begins at 9.1.
  EXPECT_EQ(world.OverlapBox({1.0f, 0.0f}, {0.5f, 0.5f}, 0.0f, {}, found), 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].layer, 2);
  found.clear();
  // The second argument is half the size: x = -1 to 11 touches both boxes, and the mask leaves the
  // one on layer 5.
  EXPECT_EQ(world.OverlapBox({5.0f, 0.0f}, {6.0f, 1.0f}, 0.0f, {.mask = MaskOf(5)}, found), 1);
  EXPECT_EQ(world.OverlapPoint({30.0f, 0.0f}, {}, found), 0);
}

TEST(PhysicsWorld, SurfacesAreFoundUnderPointsAndReportNothing) {
  PhysicsWorld world;
  Recorder car;
  Body ground = world.CreateBody({.type = BodyType::Static});
  // An L-shaped patch of grass: concave, so it is split into triangles.
  PolygonShape grass;
  grass.points = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
  ASSERT_TRUE(world.AddPolygon(ground, grass, {.layer = 12, .isSurface = true}));
  Body body = Box(world, {1.0f, 1.0f}, {}, &car);
  world.Step(kDt);

  // The second argument is the layer returned where no surface lies under the point.
  EXPECT_EQ(body.SurfaceLayerAt({1.0f, 1.0f}, 0), 12);
  EXPECT_EQ(body.SurfaceLayerAt({1.5f, -0.5f}, 0), 0);  // beside the patch: the road
  EXPECT_TRUE(car.triggers.empty());
  // The ray at y = 5 crosses the upright arm of the L, and the box reaches only to y = 3.2. Even
  // with triggers asked for, a surface is no hit.
  EXPECT_FALSE(world.Raycast({-1.0f, 5.0f}, {5.0f, 5.0f}, {.triggers = true}));
}

TEST(PhysicsWorld, BadShapesAreLoggedAndGiveNoCollider) {
  PhysicsWorld world;
  engine::LogCapture log;
  Body body = world.CreateBody({.type = BodyType::Static});
  // A box without width has no area. The five refused calls in this test must add up to five
  // logged errors.
  EXPECT_FALSE(world.AddBox(body, {.halfSize = {0.0f, 1.0f}}, {}));
  EXPECT_FALSE(world.AddChain(body, {.points = {{0, 0}}}, {}));
  // Without the repeated point only two are left, too few to close a loop.
  EXPECT_FALSE(world.AddChain(body, {.points = {{0, 0}, {0, 0}, {1, 1}}, .loop = true}, {}));
  // The three points lie on one line and enclose nothing.
  EXPECT_FALSE(world.AddPolygon(body, {.points = {{0, 0}, {1, 1}, {2, 2}}}, {}));
  EXPECT_FALSE(world.AddCircle(body, {.radius = -1.0f}, {}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 5);
}

TEST(PhysicsWorld, ThreeDimensionalViewsMapYawAndAxes) {
  PhysicsWorld world;
  Body body = world.CreateBody({});
  world.AddBox(body, {}, {});
  // The plane's second axis is world z, and yaw 0 faces +z. A quarter turn about the up axis
  // therefore leads to +x.
  body.SetRotation3(YawRotation(0.5f * kPi));  // facing world +x
  EXPECT_NEAR(body.Forward().x, 1.0f, 1e-5f);
  const glm::vec3 forward = body.Rotation3() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
  body.SetPosition3({3.0f, 0.0f, -4.0f});
  EXPECT_EQ(body.Position(), glm::vec2(3.0f, -4.0f));
  // Only the turn about the up axis exists in the plane, so 1 and 3 are dropped and 2 stays. The
  // velocity below loses its vertical part in the same way.
  body.SetAngularVelocity3({1.0f, 2.0f, 3.0f});
  EXPECT_EQ(body.AngularVelocity3(), glm::vec3(0.0f, 2.0f, 0.0f));
  body.SetVelocity3({1.0f, 5.0f, 2.0f});
  EXPECT_EQ(body.Velocity3(), glm::vec3(1.0f, 0.0f, 2.0f));
}

}  // namespace

namespace {

TEST(PhysicsWorld, FinelySampledBordersBecomeFewerEdgesAndStillHold) {
  // A circle of radius 50 m sampled every ~0.3 m, as track tools write curves.
  std::vector<glm::vec2> circle;
  for (int i = 0; i < 1000; ++i) {
    // The last sample is i = 999, one short of a full turn, so the first point is not repeated and
    // the loop flag closes the ring.
    const float a = 2.0f * physics::kPi * float(i) / 1000.0f;
    circle.push_back({50.0f * std::cos(a), 50.0f * std::sin(a)});
  }
  physics::PhysicsWorld world;
  physics::Body walls = world.CreateBody({.type = physics::BodyType::Static});
  auto shape = world.AddChain(walls, {.points = circle, .loop = true}, {});
  ASSERT_EQ(shape.fixtures.size(), 2u);
  auto* chain = static_cast<b2ChainShape*>(shape.fixtures[0]->GetShape());
  EXPECT_LT(chain->m_count, 200);
  // No kept edge strays further from the true circle than the tolerance.
  for (int i = 0; i < chain->m_count; ++i) {
    const b2Vec2 a = chain->m_vertices[i], b = chain->m_vertices[(i + 1) % chain->m_count];
    const b2Vec2 mid = 0.5f * (a + b);
    // A chord is furthest from its arc at the middle, by about length² / (8 * 50). Spanning 11
    // samples it is 3.46 m long and strays 0.03 m, which passes; with 12 it would stray 0.0355 m
    // and fail. Eleven samples per edge would leave about 91 edges.
    EXPECT_GT(mid.Length(), 50.0f - 0.035f);
  }
  physics::Body car = world.CreateBody({.bullet = true});
  world.AddBox(car, {.halfSize = {0.9f, 2.2f}}, {});
  car.SetMass(1200.0f, 2000.0f);
  for (int i = 0; i < 200; ++i) {
    // About 1.2 m per step brings the car to the border after roughly 40 steps. Setting the
    // velocity anew every time presses it against the joints between edges for the rest of the
    // run.
    car.SetVelocity({60.0f, 10.0f});
    world.Step(0.02f);
    ASSERT_LT(glm::length(car.Position()), 50.0f) << "step " << i;
  }
}

}  // namespace

namespace {

// Box2D's step timers are ours and do nothing (src/platform/physics/detail/Box2DTimers.cpp):
// a timer reads 0 however long it runs, and so does every field of the world's profile, even
// for a step held up on purpose (a contact listener that sleeps while Box2D steps).
TEST(PhysicsWorld, Box2DTimersAreTakenOverAndTheProfileReadsZero) {
  b2Timer timer;
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_EQ(timer.GetMilliseconds(), 0.0f);

  struct SlowListener final : b2ContactListener {
    int begun = 0;
    void BeginContact(b2Contact*) override {
      ++begun;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  } slow;
  PhysicsWorld world;
  // This replaces any listener set before. Box2D keeps only the pointer, and slow is declared
  // ahead of world so that it outlives it.
  world.Raw().SetContactListener(&slow);
  Wall(world, 3.0f);
  Box(world, {0.0f, 0.0f}, {20.0f, 0.0f}, nullptr);
  for (int i = 0; i < 50 && slow.begun == 0; ++i) world.Step(kDt);
  world.Raw().SetContactListener(nullptr);

  // Without a contact the listener never slept, and zeros in the profile would prove nothing.
  ASSERT_GT(slow.begun, 0);
  // The profile describes the latest step. The loop ended right after the first contact, so that
  // is the step in which the listener slept.
  const b2Profile& p = world.Raw().GetProfile();
  for (float field : {p.step, p.collide, p.solve, p.solveInit, p.solveVelocity, p.solvePosition,
                      p.broadphase, p.solveTOI})
    EXPECT_EQ(field, 0.0f);
}

}  // namespace
