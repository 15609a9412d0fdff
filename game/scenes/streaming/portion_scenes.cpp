/*
 * Cuts a closed road chain into pieces and serves each piece as a scene that loads on its own.
 * Registration reads the layout and the chain, keeps the track in a shared map and registers one
 * scene per piece; when such a scene loads, a prepare function makes its meshes and trigger
 * measures, and a build step turns them into objects. Scene names count from the race's start, so
 * the piece behind a name is worked out at load time from an anchor and a direction. Registration
 * must come first, then the streaming call that sets both, then the portion loads.
 */
#include "game/scenes/streaming/portion_scenes.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "game/core/game_manager.h"
#include "game/core/scene_names.h"
#include "game/streaming/rtl_manager.h"
#include "game/track/track_chain_file.h"
#include "game/track/track_meshes.h"
#include "game/track/track_scene_layout.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scenes.h"

namespace kestrova {

namespace {

// Storing the closing section as the interface count keeps first <= last: with 40 interfaces a
// last piece may be 31 … 40, never 31 … 0, so loops can simply count up.
struct PieceRange {
  int first = 0, last = 0;  // sections first … last; last equal to the interface count is section 0
};

// One streamed track: its road chain, how it is cut, and where this race starts numbering.
struct PortionTrack {
  std::string dataDir;
  TrackSceneLayout layout;
  RaceTrackChain road;
  std::vector<PieceRange> pieces;
  int anchorPiece = 0;                     // the piece that is CORE
  int direction = 1;                       // -1: the race drives against the chain
  MaterialPtr roadMaterial, wallMaterial;  // the track scene's; main thread only
};

// Guards the map and each track's anchorPiece and direction. The layout, road and pieces do not
// change once a track is in the map, so they are read without the lock.
std::mutex gMutex;
std::map<std::string, std::shared_ptr<PortionTrack>> gTracks;

std::shared_ptr<PortionTrack> TrackOf(const std::string& scene) {
  std::lock_guard lock(gMutex);
  auto it = gTracks.find(scene);
  return it == gTracks.end() ? nullptr : it->second;
}

// 0 gives "CORE", 7 gives "07", 12 gives "12".
std::string IdOf(int k) {
  if (k == 0) return "CORE";
  char text[8];
  std::snprintf(text, sizeof text, "%02d", k);
  return text;
}

// The remainder of a negative number is negative in C++, hence the second step: -1 of 5 gives -1,
// then 4. n must not be 0.
int WrapIndex(int i, int n) { return ((i % n) + n) % n; }

int PieceOfSection(const PortionTrack& t, int section) {
  const int n = t.road.GetInterfaceCount();
  for (std::size_t p = 0; p < t.pieces.size(); ++p) {
    // Section 0 is looked up under the number the pieces store for it, the interface count.
    const int s = section == 0 ? n : section;
    if (s >= t.pieces[p].first && s <= t.pieces[p].last) return static_cast<int>(p);
  }
  return 0;
}

// The piece holding the k-th portion of this race, CORE being k = 0.
PieceRange PieceOf(const PortionTrack& t, int k, int anchor, int direction) {
  const int n = static_cast<int>(t.pieces.size());
  // With 5 pieces, anchor 1 and direction -1, portion 2 is index 1 - 2 = -1, which wraps to piece
  // 4.
  return t.pieces[static_cast<std::size_t>(WrapIndex(anchor + direction * k, n))];
}

// Carries one portion from PreparePortion to the build step. sections and widths run in parallel,
// one entry per road section.
struct PortionData {
  std::string scene;  // the track scene
  std::string id, prev, next;
  PieceRange range;
  Mesh road, walls;
  std::vector<std::pair<Vector3, Vector3>> sections;  // from and to interface positions
  std::vector<float> widths;
};

// The look of a portion without its track scene (tests, tools): plain colours.
MaterialPtr Fallback(const char* kind, Color colour) {
  // One material per kind, shared by every portion that falls back to it; the colour counts only
  // on the first call for a kind.
  static std::map<std::string, MaterialPtr> materials;
  MaterialPtr& m = materials[kind];
  if (!m) m = MakeMaterial(kind, colour);
  return m;
}

void BuildPortion(SceneBuild& build) {
  auto data = build.data<PortionData>();
  // Null when the track was not registered at prepare time; the scene then stays empty.
  if (!data) return;
  build.AddStep([data] {
    // Looked up here and not in the prepare, because the materials may be touched on the main
    // thread only.
    std::shared_ptr<PortionTrack> track = TrackOf(data->scene);
    MaterialPtr roadMaterial = track ? track->roadMaterial : nullptr;
    MaterialPtr wallMaterial = track ? track->wallMaterial : nullptr;
    if (!roadMaterial) roadMaterial = Fallback("Road", Color{0.22f, 0.22f, 0.24f, 1});
    if (!wallMaterial) wallMaterial = Fallback("Walls", Color{0.85f, 0.85f, 0.82f, 1});
    // Everything of a portion is on the "Road" layer, which the cars' sensors do not see: a
    // portion that arrives in some frame must not change what a computer driver does.
    const int roadLayer = LayerMask::NameToLayer("Road");
    GameObject* root = GameObject::Create("Portion " + data->id);
    root->layer = roadLayer;
    // The portion registers with the manager when it wakes; its fields are set by then.
    auto* portion = root->AddComponent<RTPortion>();
    portion->ID = data->id;
    portion->stdPrevPortionID = data->prev;
    portion->stdNextPortionID = data->next;
    const std::string range = std::to_string(data->range.first) + "-" + std::to_string(data->range.last);
    // The meshes are moved out of the data, so one prepared portion can be built only once.
    // Renderer and collider then share the same mesh.
    auto road = std::make_shared<const Mesh>(std::move(data->road));
    auto walls = std::make_shared<const Mesh>(std::move(data->walls));
    GameObject* roadGo = GameObject::Create("Road " + range);
    roadGo->transform().SetParent(&root->transform(), false);
    roadGo->tag = "Road";
    roadGo->layer = roadLayer;
    roadGo->AddComponent<MeshRenderer>(road, roadMaterial);
    roadGo->AddComponent<MeshCollider>()->sharedMesh = road;
    GameObject* wallGo = GameObject::Create("Walls " + range);
    wallGo->transform().SetParent(&root->transform(), false);
    wallGo->tag = "RoadSide";
    wallGo->layer = roadLayer;
    wallGo->AddComponent<MeshRenderer>(walls, wallMaterial);
    wallGo->AddComponent<MeshCollider>()->sharedMesh = walls;
    for (std::size_t i = 0; i < data->sections.size(); ++i) {
      const auto [from, to] = data->sections[i];
      GameObject* volume = GameObject::Create("Portion trigger");
      volume->layer = roadLayer;
      volume->transform().SetParent(&root->transform(), false);
      volume->transform().SetPosition((from + to) * 0.5f);
      // Interfaces closer than about 0.001 apart give no usable direction, so the box keeps its
      // default rotation.
      if ((to - from).sqrMagnitude() > 1e-6f) volume->transform().SetRotation(Quaternion::LookRotation(to - from));
      auto* box = volume->AddComponent<BoxCollider>();
      box->isTrigger = true;
      // A section 10 wide and 20 long gets a box of 16 x 14 x 20.5: 3 to spare on each side, 7
      // above and below the road, and 0.25 past each end so that neighbouring boxes overlap.
      box->size = {data->widths[i] + 6, 14, Vector3::Distance(from, to) + 0.5f};
      volume->AddComponent<RTPortionTrigger>();
    }
  });
}

std::shared_ptr<void> PreparePortion(const std::string& scene, int k) {
  std::shared_ptr<PortionTrack> t = TrackOf(scene);
  if (!t) return nullptr;
  int anchor, direction;
  {
    // Both values are copied under one lock so that they belong to the same race. TrackOf takes
    // the same mutex, so it must not be called inside this block.
    std::lock_guard lock(gMutex);
    anchor = t->anchorPiece;
    direction = t->direction;
  }
  const int count = static_cast<int>(t->pieces.size());
  auto data = std::make_shared<PortionData>();
  data->scene = scene;
  data->id = IdOf(k);
  // Neighbours follow the race's numbering, not the chain's: with 5 pieces CORE has next "01" and
  // prev "04", whichever way the race drives.
  data->next = IdOf(WrapIndex(k + 1, count));
  data->prev = IdOf(WrapIndex(k - 1, count));
  data->range = PieceOf(*t, k, anchor, direction);
  data->road = BuildRoadMesh(t->road, data->range.first, data->range.last);
  data->walls = BuildWallMesh(t->road, data->range.first, data->range.last, TrackMeshOptions{}.wallHeight);
  const int n = t->road.GetInterfaceCount();
  for (int s = data->range.first; s <= data->range.last; ++s) {
    // Section s runs from interface s - 1 to s. With 40 interfaces the closing section 40 runs
    // from 39 to 0.
    const TrackInterface* from = t->road.GetInterface(WrapIndex(s - 1, n));
    const TrackInterface* to = t->road.GetInterface(WrapIndex(s, n));
    data->sections.emplace_back(from->position(), to->position());
    // The wider end decides, so the trigger spans the road where it narrows or widens.
    data->widths.push_back(std::max(from->width(), to->width()));
  }
  return data;
}

// Where the selected challenge starts on the road chain, and which way it drives.
void Anchor(PortionTrack& t) {
  // Without a challenge for this scene, the race starts at the start interface of the variant the
  // road was cut from.
  std::string variant = t.layout.roadVariant;
  int spawn = 0;
  if (const TrackVariantEntry* v = t.layout.FindVariant(variant)) spawn = v->startInterface;
  GameManager* gm = GameManager::instance();
  if (const ChallengeDefinition* c = gm ? gm->SelectedChallenge() : nullptr; c && c->sceneName == t.layout.scene) {
    variant = c->trackManager;
    spawn = c->playerSpawnInterface;
  }
  const TrackVariantEntry* entry = t.layout.FindVariant(variant);
  TrackChainLoadResult chain;
  // The spawn number counts along the variant's own chain, so that chain is loaded when it is not
  // the road's. If loading fails, the number is read on the road chain.
  if (entry && variant != t.layout.roadVariant) chain = LoadTrackChainFile(Files::Join(t.dataDir, entry->chain));
  const RaceTrackChain& driven = chain.ok ? chain.file.chain : t.road;
  const TrackInterface* start = driven.GetInterface(spawn);
  // Leaving early keeps the anchor and direction as they were: piece 0 and forwards on a newly
  // registered track.
  if (!start) return;
  // Matched by position, since the two chains may number the same spot differently.
  const int section = t.road.GetInterface(start->position());
  if (section == RaceTrackChain::kNoInterface) return;
  const TrackInterface* roadAt = t.road.GetInterface(section);
  std::lock_guard lock(gMutex);
  t.anchorPiece = PieceOfSection(t, section);
  // Opposite headings give a negative dot product, which means the race drives against the chain.
  t.direction = roadAt && Vector3::Dot(roadAt->look(), start->look()) < 0 ? -1 : 1;
}

}  // namespace

std::string PortionTrackID(const std::string& trackScene) {
  return trackScene == scene_names::kCoastRoad ? "Seaside" : "";
}

bool RegisterPortionScenes(Engine& engine, const std::string& dataDir, const std::string& trackScene) {
  const std::string trackID = PortionTrackID(trackScene);
  if (trackID.empty()) {
    Log::Error("Portion scenes of " + trackScene + " not registered: the scene is not cut into portions");
    return false;
  }
  auto track = std::make_shared<PortionTrack>();
  track->dataDir = dataDir;
  const std::string layoutPath = Files::Join(dataDir, "tracks/" + trackScene + ".json");
  TextFile text = Files::ReadAllText(layoutPath);
  TrackSceneLayoutResult layout = text ? ParseTrackSceneLayout(text.text, layoutPath) : TrackSceneLayoutResult{};
  const TrackVariantEntry* road = layout.ok ? layout.layout.FindVariant(layout.layout.roadVariant) : nullptr;
  TrackChainLoadResult chain = road ? LoadTrackChainFile(Files::Join(dataDir, road->chain)) : TrackChainLoadResult{};
  // Each step above yields an empty result when the one before it failed, so this single check
  // covers the layout file, its parsing and the chain.
  if (!chain.ok) {
    Log::Error("Portion scenes of " + trackScene + " not registered: " +
               (!text        ? text.error
                : !layout.ok ? layout.error
                             : chain.error));
    return false;
  }
  track->layout = std::move(layout.layout);
  track->road = std::move(chain.file.chain);
  for (const TrackMeshPiece& piece :
       BuildTrackPieces(track->road, {.interfacesPerPiece = track->layout.interfacesPerPortion}))
    track->pieces.push_back(
        {piece.firstSection, piece.lastSection == 0 ? track->road.GetInterfaceCount() : piece.lastSection});
  {
    // Put in the map only when complete, so other threads never see a half-filled track.
    std::lock_guard lock(gMutex);
    gTracks[trackScene] = track;
  }
  // The scene keeps k and not a piece: "Seaside_01" may hold a different stretch in the next race.
  for (int k = 0; k < static_cast<int>(track->pieces.size()); ++k)
    engine.scenes().RegisterScene(
        trackID + "_" + IdOf(k),
        SceneDefinition{[trackScene, k] { return PreparePortion(trackScene, k); }, BuildPortion});
  return true;
}

bool AddPortionStreaming(GameObject& trackRoot, const std::string& trackScene, MaterialPtr road, MaterialPtr walls) {
  std::shared_ptr<PortionTrack> t = TrackOf(trackScene);
  if (!t) return false;
  // Anchor and materials are set before the manager exists, so the portions it brings in belong to
  // this race.
  Anchor(*t);
  t->roadMaterial = std::move(road);
  t->wallMaterial = std::move(walls);
  GameObject* holder = GameObject::Create("RTLManager");
  holder->transform().SetParent(&trackRoot.transform(), false);
  auto* manager = holder->AddComponent<RTLManager>();
  manager->raceTrackID = PortionTrackID(trackScene);
  return true;
}

// Depends on the number of pieces alone, not on the anchor; empty when the track is not
// registered.
std::vector<std::string> PortionIDs(const std::string& trackScene) {
  std::vector<std::string> ids;
  if (std::shared_ptr<PortionTrack> t = TrackOf(trackScene))
    for (int k = 0; k < static_cast<int>(t->pieces.size()); ++k) ids.push_back(IdOf(k));
  return ids;
}

}  // namespace kestrova
