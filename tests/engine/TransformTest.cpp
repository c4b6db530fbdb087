/*
 * Checks how transforms combine parent and child poses, change parents, look at targets, find
 * children by path and flag changes. Angles are in degrees and forward is +z. Tests set poses
 * through one call and read them back through others, so a wrong order of scale, rotation and
 * translation shows up as a wrong position. Comparisons allow a small error because rotations go
 * through floating-point trigonometry.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "EngineFixture.h"

namespace {

using enginetest::EngineTest;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPoseComposesParentPositionRotationAndScale) {
  auto& parent = world.CreateObject("parent");
  auto& child = world.CreateObject("child", &parent.transform());
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});  // forward becomes +x
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  ExpectNear(parent.transform().forward(), {1, 0, 0});
  ExpectNear(parent.transform().right(), {0, 0, -1});
  // Scale comes first, then rotation, then translation: (0,0,1) becomes (0,0,2), then (2,0,0),
  // then (12,0,0).
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  ExpectNear(parent.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // Directions turn with the parent but ignore its scale of 2 and its position, so the length
  // stays 1.
  ExpectNear(parent.transform().TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(parent.transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1});
  child.transform().SetPosition({10, 0, 4});
  // The inverse path: the offset (0,0,4) turned back by 90 degrees is (-4,0,0), and halved by the
  // scale it is (-2,0,0).
  ExpectNear(child.transform().localPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOnlyWhenAsked) {
  auto& parent = world.CreateObject("parent");
  parent.transform().SetPosition({5, 0, 0});
  parent.transform().SetEulerAngles({0, 45, 0});
  auto& a = world.CreateObject("a");
  auto& b = world.CreateObject("b");
  a.transform().SetPosition({1, 2, 3});
  b.transform().SetPosition({1, 2, 3});
  // Keeping the world pose rewrites the local one to cancel the parent's offset and 45 degree
  // turn. The call for b keeps the local values instead, so b moves in the world.
  a.transform().SetParent(&parent.transform(), true);
  b.transform().SetParent(&parent.transform(), false);
  ExpectNear(a.transform().position(), {1, 2, 3});
  ExpectNear(a.transform().eulerAngles(), {0, 0, 0});
  ExpectNear(b.transform().localPosition(), {1, 2, 3});
  EXPECT_EQ(parent.transform().childCount(), 2u);
  // With no second argument the world pose is kept, as the unchanged position shows.
  a.transform().SetParent(nullptr);
  ExpectNear(a.transform().position(), {1, 2, 3});
  EXPECT_EQ(parent.transform().childCount(), 1u);
}

TEST_F(TransformTest, ParentingIntoOwnSubtreeIsRefused) {
  auto& a = world.CreateObject("a");
  auto& b = world.CreateObject("b", &a.transform());
  engine::LogCapture log;
  // Would make a its own ancestor, so it is refused and a stays a root.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(TransformTest, LookAtFacesTheTargetAndEulerRoundTrips) {
  auto& go = world.CreateObject("cam");
  go.transform().SetPosition({0, 0, 0});
  go.transform().LookAt(glm::vec3{-3, 0, 0});
  ExpectNear(go.transform().forward(), {-1, 0, 0});
  ExpectNear(go.transform().up(), {0, 1, 0});
  ExpectNear(go.transform().eulerAngles(), {0, 270, 0}, 1e-3f);
  for (glm::vec3 e : {glm::vec3{10, 20, 30}, glm::vec3{350, 100, 5}, glm::vec3{0, 180, 0}}) {
    const glm::quat q = engine::Transform::Euler(e);
    const glm::quat back = engine::Transform::Euler(engine::Transform::ToEuler(q));
    // Compares rotations and not angles, since several angle triples can describe one rotation.
    // The absolute value is needed because q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
  }
  // The target is the object's own position, so the direction has length zero and can't be
  // normalized.
  go.transform().LookAt(go.transform().position());  // no direction: unchanged, no NaN
  ExpectNear(go.transform().forward(), {-1, 0, 0});
}

TEST_F(TransformTest, FindByPathAndTranslateInLocalAxes) {
  auto& root = world.CreateObject("car");
  auto& body = world.CreateObject("Body", &root.transform());
  world.CreateObject("Wheel", &body.transform());
  // Each part of the path names a direct child of the one before; a part that isn't found gives
  // null.
  EXPECT_EQ(root.transform().Find("Body/Wheel")->gameObject().name(), "Wheel");
  EXPECT_EQ(root.transform().Find("Body/Nope"), nullptr);
  root.transform().SetEulerAngles({0, 90, 0});
  // Moves along the object's own axes: after a 90 degree turn, 2 forward is 2 along world x.
  root.transform().Translate({0, 0, 2});
  ExpectNear(root.transform().position(), {2, 0, 0});
}

}  // namespace

namespace {

TEST_F(TransformTest, HasChangedMarksOwnPoseChangesUntilCleared) {
  auto& go = world.CreateObject("car");
  EXPECT_FALSE(go.transform().hasChanged());
  go.transform().SetPosition({1, 0, 0});
  EXPECT_TRUE(go.transform().hasChanged());
  // The flag stays set until it is cleared by hand, so a reader must reset it to notice the next
  // change.
  go.transform().SetHasChanged(false);
  go.transform().position();  // reading changes nothing
  EXPECT_FALSE(go.transform().hasChanged());
  go.transform().Rotate({0, 10, 0});
  EXPECT_TRUE(go.transform().hasChanged());
}

}  // namespace
