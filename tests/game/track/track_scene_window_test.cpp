// The circuit from above a straight: road where the road projects, grass beside it beyond
// the wall. The frame is written to track_start.png in the working folder for a look.
#include <fstream>
#include <sstream>

#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "game/track/track_scene_layout.h"
#include "tests/platform/backends/sdl_gl/gl_fixture.h"

namespace kestrova::testing {
namespace {

// Compares neighbouring channels only, so red and blue may differ by almost 0.14. Brightness is
// not tested: black and white pass as well.
bool Grey(Color c) { return std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.08f; }

TEST_F(GlWindowTest, TheCircuitDrawsItsRoadAndGroundWhereTheyProject) {
  RegisterTrackScenes(world->engine(), KESTROVA_SOURCE_DATA_DIR);
  ASSERT_NE(world->scenes().LoadScene("Race_Circuit"), nullptr);
  // Look along a straight: the first interface from which the lanes stay at top speed.
  const RaceTrackManager& track = *RaceTrackManager::instance();
  int straight = 0;
  // Only lane 0 is asked. The search below tests interfaces i and i + 10, not those between, and
  // if no pair qualifies it ends at the first index whose i + 10 reaches the interface count.
  auto top = [&](int i) { return track.GetInterface(i)->GetRaceLineNode(0)->speed() >= track._autopop_MaxSpeed; };
  while (straight + 10 < track.GetInterfaceCount() && !(top(straight) && top(straight + 10))) ++straight;
  const TrackInterface& start = *track.GetInterface(straight);
  Camera* cam = MakeCamera(CameraClearFlags::Skybox);
  cam->transform().SetPosition(start.position() - start.look() * 12.0f + Vector3{0, 10, 0});
  cam->transform().LookAt(start.position() + start.look() * 30.0f);

  // The camera must have its final pose by now, because the samples below project world points
  // through that same pose into this image.
  Image frame = Frame();
  WritePng("track_start.png", frame);
  auto at = [&](Vector3 world) {
    Vector3 p = cam->WorldToScreenPoint(world);
    // Screen y counts up from the bottom while image rows count down from the top, so y = 0 reads
    // row kHeight - 1.
    return frame.At(int(p.x), kHeight - 1 - int(p.y));
  };
  Color road = at(start.position() + start.look() * 25.0f + start.right());
  Color grass = at(start.position() + start.look() * 25.0f - start.right() * 30.0f - Vector3{0, 0.3f, 0});
  EXPECT_TRUE(Grey(road)) << road.r << " " << road.g << " " << road.b;
  EXPECT_GT(grass.g, grass.r + 0.05f) << grass.r << " " << grass.g << " " << grass.b;
}

TEST_F(GlWindowTest, TheCoastRoadTunnelRoofsTheRoad) {
  RegisterTrackScenes(world->engine(), KESTROVA_SOURCE_DATA_DIR);
  ASSERT_NE(world->scenes().LoadScene("Coast_Road_new"), nullptr);
  const RaceTrackManager& track = *RaceTrackManager::instance();
  std::ifstream in(std::string(KESTROVA_SOURCE_DATA_DIR) + "/tracks/Coast_Road_new.json");
  std::stringstream text;
  text << in.rdbuf();
  TrackSceneLayoutResult layout = ParseTrackSceneLayout(text.str(), "Coast_Road_new.json");
  ASSERT_TRUE(layout.ok) << layout.error;
  // Stays -1 when the layout has no tunnel; with several, the last one listed wins. The check for
  // at least 3 catches the missing tunnel and also keeps first - 3 from going negative.
  int first = -1;
  for (const TrackSceneryRange& r : layout.layout.scenery)
    if (r.kind == "tunnel") first = r.firstInterface;
  ASSERT_GE(first, 3);
  // Look into the tunnel from three interfaces before its mouth.
  const TrackInterface& mouth = *track.GetInterface(first);
  const TrackInterface& before = *track.GetInterface(first - 3);
  const TrackInterface& inside = *track.GetInterface(first + 4);
  Camera* cam = MakeCamera(CameraClearFlags::Skybox);
  cam->transform().SetPosition(before.position() + Vector3{0, 3, 0});
  cam->transform().LookAt(mouth.position() + Vector3{0, 3, 0});

  Image frame = Frame();
  WritePng("coast_tunnel.png", frame);
  // The camera is 3 above the road and aims at a point 3 above the mouth, so a point 6.4 above the
  // road further in appears on the underside of the roof.
  Vector3 p = cam->WorldToScreenPoint(inside.position() + Vector3{0, 6.4f, 0});
  Color roof = frame.At(int(p.x), kHeight - 1 - int(p.y));
  EXPECT_TRUE(Grey(roof)) << roof.r << " " << roof.g << " " << roof.b;
  // A pale sky could pass as grey too, so the limit on blue is what tells the roof from it.
  EXPECT_LT(roof.b, 0.7f) << "sky instead of the roof";
}

}  // namespace
}  // namespace kestrova::testing
