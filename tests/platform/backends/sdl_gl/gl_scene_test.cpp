// The window build draws what the model describes: sky, ground and a box where they project,
// shadows by quality, render textures on the interface, an interface panel with text, and
// screenshots.
#include <filesystem>
#include <functional>

#include "game/scenes/models/shapes.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "platform/ui.h"
#include "tests/platform/backends/sdl_gl/gl_fixture.h"

namespace kestrova::testing {
namespace {

// The vertices are white, so the colour on screen is the one the material gives. Sizes are half
// extents from the centre: a half height of 0.05 at y = 0 puts the top face at y = 0.05.
MeshPtr Box(Vector3 half) {
  Mesh m;
  models::AppendBox(m, {}, half, Color::white());
  return std::make_shared<Mesh>(std::move(m));
}

// The object goes into the fixture's world, which TearDown drops while the GL context is still
// there. The caller gets the renderer back so that it can change the material or the transform
// between frames.
MeshRenderer* Place(MeshPtr mesh, Color color, Vector3 at, int layer = 0) {
  GameObject* go = GameObject::Create("Thing");
  go->layer = layer;
  go->transform().SetPosition(at);
  return go->AddComponent<MeshRenderer>(std::move(mesh), MakeMaterial("m", color));
}

// Flat light: colours come out as authored up to 0.8; brighter ones go through the tone map's
// shoulder, which shows a full 1 as kToneMappedOne.
constexpr float kToneMappedOne = 0.926f;
// These settings belong to the process, not to the test. The fixture resets them in SetUp and
// TearDown, so nothing here has to be put back.
void FlatLight() {
  RenderSettings::current().ambientLight = Color::white();
  RenderSettings::current().fog = false;
}

TEST_F(GlWindowTest, DrawsTheSkyTheGroundAndABoxWhereTheyProject) {
  FlatLight();
  // Top and horizon share one colour, so the probe near the top edge does not depend on where the
  // gradient stands in that row.
  RenderSettings::current().skyTopColor = RenderSettings::current().skyHorizonColor = {0.2f, 0.4f, 0.9f, 1};
  Camera* cam = MakeCamera(CameraClearFlags::Skybox);
  cam->transform().SetPosition({0, 2, 0});
  Place(Box({200, 0.05f, 200}), {0.1f, 0.6f, 0.1f, 1}, {0, 0, 0});
  Place(Box({1, 1, 1}), {0.9f, 0.1f, 0.1f, 1}, {3, 2, 10});

  Image frame = Frame();
  ASSERT_EQ(frame.width, kWidth);
  EXPECT_TRUE(Near(frame.At(kWidth / 2, 2), {0.2f, 0.4f, 0.9f, 1})) << "sky at the top";
  EXPECT_TRUE(Near(frame.At(kWidth / 2, kHeight - 3), {0.1f, 0.6f, 0.1f, 1})) << "ground at the bottom";
  // Screen points count y from the bottom while image rows count from the top, hence kHeight - 1 -
  // y wherever a projected point is looked up.
  Vector3 p = cam->WorldToScreenPoint({3, 2, 10});
  EXPECT_TRUE(Near(frame.At(int(p.x), kHeight - 1 - int(p.y)), {0.9f, 0.1f, 0.1f, 1})) << "box where it projects";
  // The mirrored spot at x = -3 must not be red. Without this check a box drawn across the view,
  // or on both sides, would pass.
  Vector3 beside = cam->WorldToScreenPoint({-3, 2, 10});
  EXPECT_FALSE(Near(frame.At(int(beside.x), kHeight - 1 - int(beside.y)), {0.9f, 0.1f, 0.1f, 1}));
  // One call for the ground and one for the box. The sky is counted apart from the scene.
  EXPECT_EQ(renderer->stats().sceneDrawCalls, 2);
  EXPECT_EQ(renderer->stats().otherDrawCalls, 1);  // the sky
}

TEST_F(GlWindowTest, TheSunCastsShadowsOnlyWhereTheQualityAllows) {
  RenderSettings::current().fog = false;
  Camera* cam = MakeCamera(CameraClearFlags::SolidColor);
  cam->transform().SetPosition({0, 14, 3});
  cam->transform().SetRotation(Quaternion::Euler({90, 0, 0}));  // straight down
  Place(Box({50, 0.05f, 50}), Color::white(), {0, 0, 0});
  // The pole stands from y = 0 to y = 6 and reaches z = 1. With the sun at 45 degrees its shadow
  // runs on the ground from z = 1 to about z = 7, so the probe at z = 3.5 lies well inside it.
  Place(Box({1, 3, 1}), Color::white(), {0, 3, 0});
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(Quaternion::Euler({45, 0, 0}));  // shining down and along +z
  sun->AddComponent<Light>()->shadowStrength = 1;

  // The pole's shadow falls on the ground beyond it along +z.
  Vector3 s = cam->WorldToScreenPoint({0, 0.05f, 3.5f});
  int sx = int(s.x), sy = kHeight - 1 - int(s.y);
  // The probe has to be on the screen before it is used as a pixel index.
  ASSERT_TRUE(sx > 0 && sx < kWidth && sy > 0 && sy < kHeight);
  QualitySettings::SetQualityLevel(0);
  // Level 0 gives the brightness of the lit ground. The other levels are measured against it at
  // the same pixel, so the test needs no absolute light value.
  float lit = Frame().At(sx, sy).r;
  for (int level : {1, 2}) {
    QualitySettings::SetQualityLevel(level);
    Image frame = Frame();
    // More than a fifth darker counts as shadow, which leaves room for soft edges and for light
    // that still reaches the ground.
    EXPECT_LT(frame.At(sx, sy).r, lit * 0.8f) << "level " << level;
    EXPECT_GT(renderer->stats().shadowDrawCalls, 0);
  }
}

TEST_F(GlWindowTest, ACameraDrawsIntoARenderTextureThatARawImageShows) {
  FlatLight();
  MakeCamera(CameraClearFlags::SolidColor, Color::black());
  auto target = std::make_shared<RenderTexture>(64, 64);
  GameObject* photo = GameObject::Create("Photo Camera");
  photo->transform().SetPosition({0, 0, 100});
  auto* photoCam = photo->AddComponent<Camera>();
  photoCam->clearFlags = CameraClearFlags::SolidColor;
  photoCam->backgroundColor = {0, 0, 1, 1};
  photoCam->targetTexture = target;
  // The mask has one bit per layer, so bit 9 alone limits this camera to objects on layer 9.
  photoCam->cullingMask = 1u << 9;
  photoCam->depth = -1;
  // The box is four units in front of the photo camera and on its axis, so it covers the middle of
  // the texture and leaves the corners to the background.
  Place(Box({0.5f, 0.5f, 0.5f}), {1, 0, 0, 1}, {0, 0, 104}, 9);  // only the photo camera sees it

  ui::Canvas* canvas = ui::CreateCanvas("Canvas");
  // One canvas unit is one pixel in this mode, so the rectangle set below can be checked directly
  // as pixels.
  canvas->scaleMode = ui::ScaleMode::ConstantPixelSize;
  GameObject* shown = ui::CreateUIObject("Photo", &canvas->gameObject());
  auto& rt = *shown->GetComponent<ui::RectTransform>();
  rt.SetAnchors({0, 0}, {0, 0});
  rt.pivot = {0, 0};
  rt.anchoredPosition = {20, 20};
  // With anchors and pivot at the bottom left, position 20 and size 100 cover columns 20 to 120.
  // The centre is then column 70, 70 pixels up from the bottom.
  rt.sizeDelta = {100, 100};
  shown->AddComponent<ui::RawImage>()->texture = target;
  auto ui = UiRenderer::Create(renderer->resources());
  ASSERT_TRUE(ui);
  renderer->SetInterfaceDrawer([&](int w, int h) { return ui->Draw(w, h); });

  Image frame = Frame();
  // Rows are top-down: the image spans rows kHeight-120 .. kHeight-20.
  EXPECT_TRUE(Near(frame.At(70, kHeight - 70), {kToneMappedOne, 0, 0, 1})) << "the box in the middle of the picture";
  // Five pixels in from the picture's corner. A cleared background keeps its full 1, while the lit
  // box comes out as kToneMappedOne; the two differ by 0.074, more than the tolerance of 0.03.
  EXPECT_TRUE(Near(frame.At(25, kHeight - 25), {0, 0, 1, 1})) << "the photo camera's background at a corner";
  EXPECT_TRUE(Near(frame.At(200, 100), Color::black())) << "the main camera does not see layer 9";
  EXPECT_EQ(target->renderedFrames(), 1u);
  EXPECT_EQ(renderer->stats().uiDrawCalls, 1);
  // The drawer refers to the local ui, and the renderer outlives this function, so the drawer is
  // emptied before ui goes away.
  renderer->SetInterfaceDrawer({});
}

TEST_F(GlWindowTest, AnInterfacePanelShowsItsTextInOneOrTwoDrawCalls) {
  MakeCamera(CameraClearFlags::SolidColor, Color::black());
  ui::Canvas* canvas = ui::CreateCanvas("Canvas");
  canvas->scaleMode = ui::ScaleMode::ConstantPixelSize;
  GameObject* panel = ui::CreateUIObject("Panel", &canvas->gameObject());
  auto& rt = *panel->GetComponent<ui::RectTransform>();
  rt.SetAnchors({0, 0}, {0, 0});
  rt.pivot = {0, 0};
  rt.anchoredPosition = {40, 60};
  rt.sizeDelta = {240, 80};
  panel->AddComponent<ui::Image>()->color = {0.1f, 0.2f, 0.5f, 1};
  GameObject* label = ui::CreateUIObject("Label", panel);
  label->GetComponent<ui::RectTransform>()->Stretch();
  auto* text = label->AddComponent<ui::Text>();
  text->text = "Été Œuvre ĳs";
  text->fontSize = 32;
  text->alignment = ui::TextAnchor::MiddleCenter;
  text->color = Color::white();
  auto ui = UiRenderer::Create(renderer->resources());
  ASSERT_TRUE(ui);
  // Asking the font directly names a missing character as the cause, where the pixel count below
  // would only show less text.
  for (char32_t c : {U'é', U'Œ', U'ĳ', U'€', U'’'}) EXPECT_TRUE(ui->font().Has(c));
  renderer->SetInterfaceDrawer([&](int w, int h) { return ui->Draw(w, h); });

  Image frame = Frame();
  int white = 0, panelColour = 0;
  // These bounds are the panel's own rectangle: 60 to 140 pixels up from the bottom, columns 40 to
  // 280.
  for (int y = kHeight - 140; y < kHeight - 60; ++y)
    for (int x = 40; x < 280; ++x) {
      Color c = frame.At(x, y);
      // Each comparison adds 0 or 1. Blended pixels at the edges of the letters may count as
      // neither text nor panel, so the checks below are lower bounds and not exact sums.
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      panelColour += Near(c, {0.1f, 0.2f, 0.5f, 1});
    }
  EXPECT_GT(white, 150) << "text pixels inside the panel";
  // The panel has 240 * 80 = 19200 pixels, and at least half of them must keep its colour. A text
  // background painted over the panel would fail here.
  EXPECT_GT(panelColour, 240 * 80 / 2) << "the panel around them";
  EXPECT_TRUE(Near(frame.At(10, 10), Color::black())) << "nothing outside the panel";
  EXPECT_EQ(renderer->stats().uiDrawCalls, 1);  // panel and text share the atlas
  renderer->SetInterfaceDrawer({});
}

TEST_F(GlWindowTest, MaterialsBlendEmitAndDissolveByTheirParameters) {
  FlatLight();
  RenderSettings::current().ambientLight = Color::black();  // only emission and blending show
  Camera* cam = MakeCamera(CameraClearFlags::SolidColor, {0, 0, 1, 1});
  MeshRenderer* box = Place(Box({1, 1, 1}), {1, 0, 0, 1}, {0, 0, 6});
  // A reference to the material the box draws with, so a change to it shows in the next frame
  // without placing the box again.
  Material& m = *box->material();
  Vector3 p = cam->WorldToScreenPoint({0, 0, 6});
  int x = int(p.x), y = kHeight - 1 - int(p.y);

  struct Case {
    const char* name;
    std::function<void(Material&)> set;
    Color expected;
  };
  // Without light an opaque box is black and the background is blue, so black means the box is
  // there and blue means it is gone. The two dissolve cases at the end rely on that.
  const Case cases[] = {
      {"unlit and opaque: black", [](Material&) {}, Color::black()},
      {"emission shows without light",
       [](Material& mm) {
         mm.emission = {0, 1, 0, 1};
       },
       {0, kToneMappedOne, 0, 1}},
      {"_Glow scales the emission",
       [](Material& mm) {
         // Green 1 times 0.5 is 0.5. That is below 0.8, where the tone map leaves colours alone,
         // so the expected value is 0.5 itself, while the full emission above shows as
         // kToneMappedOne.
         mm.emission = {0, 1, 0, 1}, mm.SetFloat("_Glow", 0.5f);
       },
       {0, 0.5f, 0, 1}},
      {"half transparent over blue",
       [](Material& mm) {
         // The unlit red adds nothing, and half of the blue behind it comes through: 0.5 * 0 + 0.5
         // * 1 = 0.5.
         mm.color = {1, 0, 0, 0.5f}, mm.blend = BlendMode::Transparent;
       },
       {0, 0, 0.5f, 1}},
      {"dissolved away", [](Material& mm) { mm.SetFloat("_DissolveAmount", -400); }, {0, 0, 1, 1}},
      {"dissolved back in", [](Material& mm) { mm.SetFloat("_DissolveAmount", 400); }, Color::black()},
  };
  for (const Case& c : cases) {
    // Overwrites the material in place, so the box keeps the same object and no emission, blend
    // mode or parameter is left from the case before.
    m = Material("m", {1, 0, 0, 1});
    c.set(m);
    EXPECT_TRUE(Near(Frame().At(x, y), c.expected)) << c.name;
  }
}

TEST_F(GlWindowTest, AScreenshotSavesTheFrameAsDrawn) {
  MakeCamera(CameraClearFlags::SolidColor, {1, 0.5f, 0, 1});
  auto path = (std::filesystem::temp_directory_path() / "kestrova_shot_test.png").string();
  bool saved = false;
  // This only asks for the picture. The file is written and the callback run in the course of the
  // next Frame, so saved is checked after that call.
  renderer->CaptureScreenshot(path, [&](bool ok) { saved = ok; });
  Image frame = Frame();
  ASSERT_TRUE(saved);
  Image file = ReadPng(path);
  ASSERT_EQ(file.width, kWidth);
  ASSERT_EQ(file.height, kHeight);
  // Every byte has to match, since PNG loses nothing. This also holds the file to the same row
  // order as the image read back.
  EXPECT_EQ(file.rgba, frame.rgba);
  EXPECT_TRUE(Near(file.At(5, 5), {1, 0.5f, 0, 1}));
  std::filesystem::remove(path);
}

TEST_F(GlWindowTest, GlossyMetalReflectsTheSkyAndAPolishedFloorMirrorsTheScene) {
  // No sun and no ambient light: whatever shows is reflected or emitted.
  RenderSettings& rs = RenderSettings::current();
  rs.fog = false;
  rs.ambientLight = Color::black();
  // The sky has one colour in all directions, so the result does not depend on which way the
  // surface reflects.
  rs.skyTopColor = rs.skyHorizonColor = rs.skyGroundColor = {0.2f, 0.4f, 0.9f, 1};
  // The camera clears to black and not to the sky, so blue at the probed pixel can only come from
  // the reflection.
  Camera* cam = MakeCamera(CameraClearFlags::SolidColor, Color::black());
  cam->transform().SetPosition({0, 1, 0});
  MeshRenderer* box = Place(Box({0.5f, 0.5f, 0.5f}), Color::white(), {0, 1, 6});
  const Vector3 p = cam->WorldToScreenPoint({0, 1, 6});
  const int x = int(p.x), y = kHeight - 1 - int(p.y);
  struct Case {
    const char* name;
    float metallic, smoothness;
    bool reflects;
  };
  for (const Case& c :
       {Case{"polished chrome shows the sky", 1, 0.95f, true}, Case{"matte paint does not", 0, 0.1f, false}}) {
    box->material()->metallic = c.metallic;
    box->material()->smoothness = c.smoothness;
    // The sky's blue is 0.9 and the threshold 0.3, so a weakened reflection still counts.
    // Comparing the two bools covers both cases in one line.
    EXPECT_EQ(Frame().At(x, y).b > 0.3f, c.reflects) << c.name;
  }

  // A red lamp over a black polished floor: its mirror image lies under it.
  box->material()->metallic = 0;
  box->material()->emission = {1, 0, 0, 1};
  auto floor = MakeMaterial("Floor", Color::black());
  floor->SetFloat("_Reflection", 1);
  GameObject* ground = GameObject::Create("Floor");
  // Centre -0.01 plus half height 0.01 puts the floor's surface at y = 0, which is the plane of
  // the mirror.
  ground->transform().SetPosition({0, -0.01f, 10});
  ground->AddComponent<MeshRenderer>(Box({20, 0.01f, 20}), floor);
  // The lamp at y = 1 has its mirror image at y = -1. The line from the camera at y = 1 to that
  // point meets the floor at z = 3, so the floor is what this pixel shows.
  const Vector3 image = cam->WorldToScreenPoint({0, -1, 6});
  const int ix = int(image.x), iy = kHeight - 1 - int(image.y);
  rs.floorReflection = true;
  EXPECT_GT(Frame().At(ix, iy).r, 0.3f) << "the floor mirrors the lamp";
  // Only the setting changes between the two frames, so the red in the first one is the mirror's
  // doing and not the material's.
  rs.floorReflection = false;
  EXPECT_LT(Frame().At(ix, iy).r, 0.05f) << "without the mirror the floor is black";
}

TEST_F(GlWindowTest, AntiAliasingSmoothsTheStairStepsOfASlantedEdge) {
  RenderSettings::current().fog = false;
  RenderSettings::current().ambientLight = Color::black();
  MakeCamera(CameraClearFlags::SolidColor, Color::black());
  MeshRenderer* box = Place(Box({1, 1, 1}), Color::black(), {0, 0, 6});
  box->material()->emission = Color::white();
  // At 27 degrees no edge of the front face runs along the pixel rows or columns, so all four
  // edges cross pixels partway.
  box->transform().SetRotation(Quaternion::Euler(0, 0, 27));
  auto partial = [&] {
    Image frame = Frame();
    int n = 0;
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        float v = frame.At(px, py).g;
        // Inside the box the value is about kToneMappedOne and outside it is 0, so anything
        // between 0.1 and 0.8 is a pixel the edge covers in part.
        n += v > 0.1f && v < 0.8f;
      }
    return n;
  };
  QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(partial(), 0) << "without anti-aliasing every pixel is in or out";
  QualitySettings::Reset();
  // The next check only means something if the default quality has more than one sample, so this
  // is settled first.
  ASSERT_GT(QualitySettings::antiAliasing(), 1);
  EXPECT_GT(partial(), 40) << "with it the edges have pixels part covered";
}

}  // namespace
}  // namespace kestrova::testing
