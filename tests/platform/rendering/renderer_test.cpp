// The drawing service's counts, materials' parameters, textures and picture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rendering.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

TEST(HeadlessRendererTest, RecordsDrawCallsPerBatchAndPass) {
  testing::TestWorld world;
  // Reset selects the top quality level, where shadows are on; the shadow counts below depend on
  // it.
  QualitySettings::Reset();
  HeadlessRenderer renderer;
  world.engine().AddSystem(&renderer);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->AddComponent<Camera>();
  GameObject::Create("Sun")->AddComponent<Light>()->transform().SetRotation(Quaternion::Euler({60, 0, 0}));
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->triangles = {0, 1, 2};
  auto mat = MakeMaterial("m", Color::white());
  for (int i = 0; i < 4; ++i) {
    GameObject* go = GameObject::Create("Tri");
    go->transform().SetPosition({float(i), 0, 10});
    go->AddComponent<MeshRenderer>(mesh, mat);
  }
  world.Step();
  const RenderStats& s = renderer.stats();
  EXPECT_EQ(s.cameras, 1);
  // The four objects share one mesh and one material, so they go out as a single instanced draw.
  EXPECT_EQ(s.sceneDrawCalls, 1);
  EXPECT_EQ(s.shadowDrawCalls, 1);
  EXPECT_EQ(s.instances, 8);  // 4 in the view, 4 in the shadow map
  // Triangles are counted per instance: 8 instances of a one-triangle mesh. The total of draw
  // calls is the scene's one plus the shadow map's one.
  EXPECT_EQ(s.triangles, 8);
  EXPECT_EQ(s.drawCalls, 2);
  EXPECT_EQ(renderer.framesRecorded(), 1);
  // The engine holds a plain pointer, and the renderer, declared after the world, is destroyed
  // before it. It has to be taken out first.
  world.engine().RemoveSystem(&renderer);
}

TEST(HeadlessRendererTest, AScreenshotWithoutAPictureReportsFailure) {
  testing::TestWorld world;
  HeadlessRenderer renderer;
  world.engine().AddSystem(&renderer);
  // saved starts as true, so finding it false shows that the callback really reported a failure.
  bool called = false, saved = true;
  renderer.CaptureScreenshot("/tmp/never.png", [&](bool ok) { called = true, saved = ok; });
  world.Step();
  EXPECT_TRUE(called);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(world.log().Contains("Screenshot not saved"));
  world.engine().RemoveSystem(&renderer);
}

TEST(MaterialTest, NamedFloatsKeepTheirValuesAndFallBack) {
  Material m;
  EXPECT_FALSE(m.HasFloat("_DissolveAmount"));
  // An unset name gives the caller's fallback; once a value is set, the same fallback is ignored.
  EXPECT_FLOAT_EQ(m.GetFloat("_DissolveAmount", -400), -400);
  m.SetFloat("_DissolveAmount", 12.5f);
  EXPECT_TRUE(m.HasFloat("_DissolveAmount"));
  EXPECT_FLOAT_EQ(m.GetFloat("_DissolveAmount", -400), 12.5f);
}

TEST(MeshRendererTest, WorldBoundsFollowTheTransform) {
  testing::TestWorld world;
  auto mesh = std::make_shared<Mesh>();
  // Half sizes are 1 along x and 2 along z. The quarter turn about up swaps them, and the position
  // moves the centre to x = 10.
  mesh->vertices = {{-1, 0, -2}, {1, 1, 2}};
  GameObject* go = GameObject::Create("Thing");
  go->transform().SetPosition({10, 0, 0});
  go->transform().SetRotation(Quaternion::AngleAxis(90, Vector3::up()));
  auto* r = go->AddComponent<MeshRenderer>(mesh, MakeMaterial("m", Color::white()));
  Bounds b = r->worldBounds();
  EXPECT_NEAR(b.extents.x, 2, 1e-4);  // the long side now runs along x
  EXPECT_NEAR(b.extents.z, 1, 1e-4);
  EXPECT_NEAR(b.center.x, 10, 1e-4);
  // Switching the object off takes its renderer out of the static list, which is empty because
  // this was the only one.
  go->SetActive(false);
  EXPECT_TRUE(MeshRenderer::active().empty());
}

TEST(ImageFileTest, PngRoundTripsAndABadFileIsReported) {
  Image img{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 0)};
  // Pixel (1, 1) of a picture 3 wide is number 1 * 3 + 1 = 4, and at four bytes a pixel its red
  // byte is at 16; its alpha byte follows at 19.
  img.rgba[4 * 4 + 0] = 200;  // (1, 1) red
  img.rgba[4 * 4 + 3] = 255;
  auto path = (std::filesystem::temp_directory_path() / "kestrova_png_test.png").string();
  ASSERT_TRUE(WritePng(path, img));
  Image back = ReadPng(path);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  // The tolerance is far below one step of 1/255, so the byte must come back from the file
  // unchanged.
  EXPECT_NEAR(back.At(1, 1).r, 200 / 255.0f, 1e-6);

  LogCapture log;
  // The file exists and opens, so the failure comes from its content. The stream lives in its own
  // block to be written out and closed before the read.
  std::filesystem::path junk = std::filesystem::temp_directory_path() / "kestrova_not_a_png.png";
  { std::ofstream(junk) << "not a picture"; }
  EXPECT_TRUE(ReadPng(junk.string()).empty());
  EXPECT_TRUE(log.Contains("Picture could not be read"));
  // A folder that does not exist gives a plain false from the writer.
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", img));
  std::filesystem::remove(path);
  std::filesystem::remove(junk);
}

TEST(QualitySettingsTest, LevelsClampAndCarryTheirShadows) {
  QualitySettings::Reset();
  int top = static_cast<int>(QualitySettings::levels().size()) - 1;
  EXPECT_EQ(QualitySettings::GetQualityLevel(), top);
  // Levels out of range are pulled to the nearest end: -3 becomes 0 and 99 becomes the top. Each
  // change of level also replaces the shadow mode, from none at the bottom to soft at the top and
  // hard one step below it.
  QualitySettings::SetQualityLevel(-3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
  QualitySettings::SetQualityLevel(99);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), top);
  EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::All);
  QualitySettings::DecreaseLevel();
  EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
  // The level is static, so it is put back for the tests that follow.
  QualitySettings::Reset();
}

}  // namespace
}  // namespace kestrova
