// What a frame would draw: culling by frustum and layer, batching, ordering, shadows by quality.
#include <gtest/gtest.h>

#include "platform/rendering.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

// One mesh is built on the first call and handed out from then on, so the boxes of these tests
// share it and can be batched. Editing it in place would change it for later tests too; a test
// that needs its own shape copies it first.
MeshPtr UnitBox() {
  static MeshPtr box = [] {
    Mesh m;
    // Four corners are enough here: they reach from -0.5 to 0.5 on each axis, so the bounds are
    // those of a unit cube although just two triangles are drawn.
    m.vertices = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return std::make_shared<Mesh>(m);
  }();
  return box;
}

class RenderQueueTest : public ::testing::Test {
 protected:
  // The world member already exists when this runs, so objects can be created. The camera keeps
  // its starting place and looks along +z, which is why the tests put boxes they want seen at
  // positive z. The far plane at 200 sets the depth limit for culling.
  void SetUp() override {
    QualitySettings::Reset();
    Input::Get().SetScreen(640, 360);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<Camera>();
    camera->farClipPlane = 200;
  }
  // Quality settings are static and outlive the fixture; without the reset, a level or shadow
  // switch chosen by one test would carry over into the next.
  void TearDown() override { QualitySettings::Reset(); }

  // Makes a box ready to be planned and returns its renderer, so that a test can later move it,
  // give it a parent or swap its mesh.
  MeshRenderer* Box(Vector3 at, MaterialPtr material, int layer = 0) {
    GameObject* go = GameObject::Create("Box");
    go->layer = layer;
    go->transform().SetPosition(at);
    return go->AddComponent<MeshRenderer>(UnitBox(), std::move(material));
  }

  testing::TestWorld world;
  Camera* camera = nullptr;
};

TEST_F(RenderQueueTest, CullsWhatIsOutsideTheFrustumOrTheLayerMask) {
  auto mat = MakeMaterial("m", Color::red());
  Box({0, 0, 10}, mat);     // ahead: drawn
  Box({0, 0, -10}, mat);    // behind
  Box({0, 0, 500}, mat);    // past the far plane
  Box({80, 0, 10}, mat);    // far to the right
  Box({0, 0, 12}, mat, 8);  // ahead, but on a layer the camera hides
  // The mask has one bit per layer. Clearing bit 8 hides the box on layer 8, while layer 0, where
  // the others are, stays visible.
  camera->cullingMask = ~(1u << 8);

  FramePlan plan = PlanFrame(640, 360);
  ASSERT_EQ(plan.cameras.size(), 1u);
  // Of the five boxes, one is visible and three fail the frustum: z = -10, z = 500 beyond the far
  // plane at 200, and x = 80 at a depth of 10. The fifth is in neither count.
  EXPECT_EQ(plan.cameras[0].visibleRenderers, 1);
  EXPECT_EQ(plan.cameras[0].culledRenderers, 3);  // the hidden layer is not even tested
}

TEST_F(RenderQueueTest, RepeatedMeshAndMaterialBecomeOneInstancedBatch) {
  auto red = MakeMaterial("red", Color::red());
  auto blue = MakeMaterial("blue", Color::blue());
  for (int i = 0; i < 10; ++i) Box({float(i) - 5, 0, 20}, red);
  Box({0, 2, 20}, blue);

  FramePlan plan = PlanFrame(640, 360);
  const CameraPass& pass = plan.cameras.at(0);
  ASSERT_EQ(pass.opaque.size(), 2u);
  // The two batches may come in either order, so the instances are summed over both: 10 red boxes
  // and 1 blue make 11. The check for the red material below looks in both places for the same
  // reason.
  std::size_t instances = pass.opaque[0].models.size() + pass.opaque[1].models.size();
  EXPECT_EQ(instances, 11u);
  bool redBatch = pass.opaque[0].material == red.get() ? true : pass.opaque[1].material == red.get();
  EXPECT_TRUE(redBatch);
}

TEST_F(RenderQueueTest, BlendedSurfacesDrawFarToNearAfterTheOpaqueOnes) {
  auto glass = MakeMaterial("glass", {1, 1, 1, 0.5f});
  glass->blend = BlendMode::Transparent;
  auto glass2 = MakeMaterial("glass2", {1, 1, 1, 0.5f});
  glass2->blend = BlendMode::Transparent;
  // Created out of depth order on purpose of the sort: far to near it gives 30 (glass), 16 and 15
  // (glass2), 5 (glass). Joining the two glass boxes would draw the one at 5 before those at 15
  // and 16, so they must stay in separate batches.
  Box({0, 0, 5}, glass);
  Box({0, 0, 30}, glass);
  Box({0, 0, 15}, glass2);
  Box({0, 0, 16}, glass2);

  FramePlan plan = PlanFrame(640, 360);
  const CameraPass& pass = plan.cameras.at(0);
  EXPECT_TRUE(pass.opaque.empty());
  // The two glass2 boxes are neighbours in depth and share a batch; the glass ones are not.
  ASSERT_EQ(pass.transparent.size(), 3u);
  // Row 3 of a model matrix holds the translation, so m[3][2] is the box's world z.
  EXPECT_FLOAT_EQ(pass.transparent[0].models[0].m[3][2], 30);
  ASSERT_EQ(pass.transparent[1].models.size(), 2u);
  // Instances inside a batch keep the far to near order as well: 16 comes before 15.
  EXPECT_FLOAT_EQ(pass.transparent[1].models[0].m[3][2], 16);
  EXPECT_FLOAT_EQ(pass.transparent[2].models[0].m[3][2], 5);
}

TEST_F(RenderQueueTest, ShadowsFollowTheQualityLevelAndTheSwitch) {
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(Quaternion::Euler({50, 30, 0}));
  sun->AddComponent<Light>();
  Box({0, 0, 10}, MakeMaterial("m", Color::white()));

  // What a quality level should give. For a level without shadows the loop stops after the enabled
  // check, so the soft and resolution values of that row are not compared.
  struct Case {
    int level;
    bool enabled, soft;
    int resolution;
  };
  for (const Case& c : {Case{0, false, false, 0}, Case{1, true, false, 1024}, Case{2, true, true, 2048}}) {
    QualitySettings::SetQualityLevel(c.level);
    FramePlan plan = PlanFrame(640, 360);
    EXPECT_EQ(plan.shadow.enabled, c.enabled) << "level " << c.level;
    if (!c.enabled) continue;
    EXPECT_EQ(plan.shadow.soft, c.soft) << "level " << c.level;
    EXPECT_EQ(plan.shadow.resolution, c.resolution) << "level " << c.level;
    EXPECT_EQ(plan.shadow.casters.size(), 1u);
  }
  // A developer switch may turn them off on any level.
  QualitySettings::SetQualityLevel(2);
  // Set after the level, the switch replaces the shadow mode the level brought: first no shadows
  // at all, then hard ones on a level that would give soft ones.
  QualitySettings::SetShadows(ShadowQuality::Disable);
  EXPECT_FALSE(PlanFrame(640, 360).shadow.enabled);
  QualitySettings::SetShadows(ShadowQuality::HardOnly);
  EXPECT_FALSE(PlanFrame(640, 360).shadow.soft);
}

TEST_F(RenderQueueTest, CamerasDrawInDepthOrderAndARequestedPhotoDrawsOnce) {
  auto target = std::make_shared<RenderTexture>(128, 64);
  GameObject* photo = GameObject::Create("Photo");
  auto* photoCam = photo->AddComponent<Camera>();
  photoCam->targetTexture = target;
  photoCam->depth = -5;
  // A disabled camera is left out of the plan until Render() asks for it, so the first plan holds
  // just the main camera and the overlay.
  photoCam->SetEnabled(false);
  GameObject* overlay = GameObject::Create("Overlay");
  overlay->AddComponent<Camera>()->depth = 3;

  EXPECT_EQ(PlanFrame(640, 360).cameras.size(), 2u);
  // The request lasts for one plan: the camera count goes 2, 3 and back to 2. The plan is kept in
  // a variable because planning again would already drop the photo.
  photoCam->Render();
  FramePlan plan = PlanFrame(640, 360);
  ASSERT_EQ(plan.cameras.size(), 3u);
  EXPECT_EQ(plan.cameras[0].camera, photoCam);
  // A camera with a target texture gets its viewport from the texture's size, 128 by 64, not from
  // the 640 by 360 screen.
  EXPECT_EQ(plan.cameras[0].viewport, (Rect{0, 0, 128, 64}));
  EXPECT_EQ(plan.cameras[1].camera, camera);
  EXPECT_EQ(PlanFrame(640, 360).cameras.size(), 2u);
}

// The plan is kept and refilled each frame, and the renderers keep their world boxes: what
// moved, changed parent or changed mesh since the last frame is planned where it is now.
TEST_F(RenderQueueTest, ARefilledPlanFollowsMovesParentsAndMeshes) {
  auto mat = MakeMaterial("m", Color::red());
  MeshRenderer* box = Box({0, 0, 10}, mat);
  GameObject* holder = GameObject::Create("Holder");
  FramePlan plan;
  // Refills the same plan on each call, so a stale box or a leftover batch from the previous call
  // would show up in the count.
  auto visible = [&] {
    PlanFrame(plan, 640, 360);
    return plan.cameras.at(0).visibleRenderers;
  };
  ASSERT_EQ(visible(), 1);
  box->transform().SetPosition({0, 0, -10});
  EXPECT_EQ(visible(), 0);
  // The holder still stands at the origin, so the box keeps its z of -10 under it. Moving the
  // holder to 20 then puts the box at 20 - 10 = 10 without touching the box's own transform.
  box->transform().SetParent(&holder->transform());
  holder->transform().SetPosition({0, 0, 20});  // the parent carries it back in front
  EXPECT_EQ(visible(), 1);
  EXPECT_FLOAT_EQ(plan.cameras[0].opaque.at(0).models.at(0).m[3][2], 10);

  // A long mesh reaching into view from behind the camera.
  holder->transform().SetPosition({0, 0, -30});
  EXPECT_EQ(visible(), 0);
  // The rod is a copy because its vertices are changed below, and UnitBox() is shared with the
  // other tests. Swapping in an equal shape leaves the box out of view.
  auto rod = std::make_shared<Mesh>(*UnitBox());
  box->mesh = rod;
  EXPECT_EQ(visible(), 0);
  // With the holder at -30 the box sits at z = -40, so this vertex reaches -40 + 45 = 5, in front
  // of the camera. The vertex count is unchanged, so nothing tells the mesh that its bounds are
  // out of date until RecalculateBounds().
  rod->vertices[2] = {0.5f, 0.5f, 45};
  EXPECT_EQ(visible(), 0) << "changed vertices: the box is kept until recalculated";
  rod->RecalculateBounds();
  EXPECT_EQ(visible(), 1);
}

// Asking for a's bounds before copying matters: b must work out its own box after its vertex
// changes, not reuse the one a has already computed.
TEST(MeshBounds, CopiesAndAppendsHaveTheirOwnBox) {
  Mesh a;
  a.vertices = {{0, 0, 0}, {1, 2, 3}};
  EXPECT_EQ(a.bounds().max(), (Vector3{1, 2, 3}));
  Mesh b = a;
  b.vertices[1] = {-4, 0, 0};
  EXPECT_EQ(b.bounds().min(), (Vector3{-4, 0, 0}));
  EXPECT_EQ(a.bounds().min(), (Vector3{0, 0, 0}));
  // b's points land at (0, 10, 0) and (-4, 10, 0), so the largest y grows to 10 while x and z keep
  // a's 1 and 3.
  a.Append(b, Matrix4x4::TRS({0, 10, 0}, {}, Vector3::one()));  // a grown list is noticed
  EXPECT_EQ(a.bounds().max(), (Vector3{1, 10, 3}));
  // A mesh without vertices reports a box of zero size.
  EXPECT_EQ(Mesh{}.bounds().size(), Vector3::zero());
}

TEST_F(RenderQueueTest, ViewportRectsSplitTheScreen) {
  // The rect is in fractions of the screen: x = 0.5 * 640 = 320, width 320, full height 360. The
  // aspect follows this viewport, not the whole screen.
  camera->rect = {0.5f, 0, 0.5f, 1};
  FramePlan plan = PlanFrame(640, 360);
  EXPECT_EQ(plan.cameras.at(0).viewport, (Rect{320, 0, 320, 360}));
  EXPECT_FLOAT_EQ(camera->aspect(), 320.0f / 360.0f);
}

// Projects a point, shoots a ray back through its pixel and walks the ray by the distance from
// camera to point. That returns to the start only if the ray begins at the camera's position and
// has a direction of length one.
TEST_F(RenderQueueTest, ScreenPointsAndRaysAgree) {
  camera->transform().SetPosition({1, 2, 3});
  camera->transform().SetRotation(Quaternion::Euler({10, 25, 0}));
  Vector3 world{4, 1, 20};
  Vector3 screen = camera->WorldToScreenPoint(world);
  Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
  Vector3 back = ray.GetPoint(Vector3::Distance(camera->transform().position(), world));
  EXPECT_NEAR(back.x, world.x, 1e-3);
  EXPECT_NEAR(back.y, world.y, 1e-3);
  EXPECT_NEAR(back.z, world.z, 1e-3);
  // A positive depth means that the point lies in front of the camera.
  EXPECT_GT(screen.z, 0);
}

}  // namespace
}  // namespace kestrova
