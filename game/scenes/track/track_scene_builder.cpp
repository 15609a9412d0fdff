/*
 * A track scene is made in two halves joined by one TrackSceneData. LoadTrackScene creates no game
 * objects: it parses the layout, loads the variant chains, meshes road, land and scenery from the
 * road variant and reads the textures. BuildTrackScene then queues five steps that only read that
 * data: templates and root, road and land, scenery and props, start lines and road blocks, and
 * last the race objects. The steps share the root and one SceneMaterials cache through captured
 * shared pointers, since they may outlive the call that queues them.
 */
#include "game/scenes/track/track_scene_builder.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "game/core/template_catalog.h"
#include "game/scenes/models/props.h"
#include "game/scenes/models/scenery.h"
#include "game/scenes/models/shapes.h"
#include "game/scenes/race/race_scene_objects.h"
#include "game/scenes/streaming/portion_scenes.h"
#include "game/scenes/track/start_line.h"
#include "game/scenes/track/track_mesh_set.h"
#include "game/scenes/track/track_scenery.h"
#include "game/scenes/track/track_terrain.h"
#include "game/track/brake_zone.h"
#include "game/track/race_track_manager.h"
#include "game/track/waypoints_container.h"
#include "platform/engine/time.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scenes.h"

namespace kestrova {

namespace {

// Tags the developer scenery switches look for.
const char* SceneryTag(const std::string& kind) {
  if (kind == "trees") return "Vegetation";
  if (kind == "rocks" || kind == "cliff") return "Rocks";
  return "Extra";
}

// A circuit's fields run on to the horizon, a little under its land so that they never show
// through it.
constexpr float kFarGroundMargin = 2500.0f;
constexpr float kFarGroundDrop = 4.0f;

// The textures a track scene draws with, read on the loading thread.
constexpr const char* kTextures[] = {"road_circuit", "road_coast", "grass", "gravel", "rock", "sand",
                                     "concrete",     "barrier",    "kerb",  "house",  "roof", "water"};

// Moves the sea's swell along with game time.
class SeaSwell : public Component {
 public:
  MaterialPtr material;
  void Update() override {
    if (material) material->SetFloat("_WaveTime", Time::time());
  }
};

GameObject* Child(Transform& parent, const std::string& name) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetParent(&parent, false);
  return go;
}

// One material per kind of surface in a scene: the renderer merges only what shares mesh and
// material, and a change to the road's look reaches every piece of it.
class SceneMaterials {
 public:
  explicit SceneMaterials(std::shared_ptr<const TrackSceneData> data) : data_(std::move(data)) {}
  // The kind alone is the key: the first call fixes colour and texture, and later calls get that
  // material whatever they pass. A surface that needs another look needs its own kind, as "Terrain
  // rock" and "Scenery cliff" do although both draw the rock texture.
  MaterialPtr Of(const std::string& kind, Color colour, const std::string& texture = "") {
    MaterialPtr& m = byKind_[kind];
    if (!m) {
      m = MakeMaterial(kind, colour);
      if (!texture.empty()) m->mainTexture = Texture(texture);
    }
    return m;
  }

 private:
  // Shared by name, so materials of different kinds can use one texture. A name that was not
  // loaded, or whose picture is empty, stays null and its material keeps the plain colour.
  TexturePtr Texture(const std::string& name) {
    TexturePtr& t = textures_[name];
    if (!t)
      for (const auto& [file, image] : data_->textures)
        if (file == name && !image.empty()) t = TextureFromImage(image, name, TextureWrap::Repeat);
    return t;
  }
  std::shared_ptr<const TrackSceneData> data_;
  std::map<std::string, MaterialPtr> byKind_;
  std::map<std::string, TexturePtr> textures_;
};

// The renderer is given the mesh first, because the collider then moves the pointer away; both end
// up on the same mesh. The renderer is returned so that callers can still change its shadows.
MeshRenderer* AddMesh(GameObject& go, MeshPtr mesh, MaterialPtr material, bool collider) {
  auto* renderer = go.AddComponent<MeshRenderer>(mesh, std::move(material));
  if (collider) go.AddComponent<MeshCollider>()->sharedMesh = std::move(mesh);
  return renderer;
}

// A mesh of the scene as its own object, unless the mesh came out empty.
MeshRenderer* AddPart(Transform& parent, const Mesh& mesh, const char* tag, MaterialPtr material, bool collider) {
  // Callers that go on to use the renderer must test for this null: the kerbs on a coast, for one,
  // are an empty mesh and get no object.
  if (mesh.triangles.empty()) return nullptr;
  GameObject* go = Child(parent, mesh.name);
  go->tag = tag;
  return AddMesh(*go, std::make_shared<const Mesh>(mesh), std::move(material), collider);
}

// The function captures the shared data and an index, not a reference, so the template stays
// usable after the scene's steps have dropped their own hold on the data.
Prefab VariantTemplate(std::shared_ptr<const TrackSceneData> data, size_t index) {
  return Prefab(data->variants[index].name, [data, index](GameObject& root) {
    const TrackChainFile& file = data->variants[index];
    auto* manager = root.AddComponent<RaceTrackManager>();
    // Assigns only the chain part of the manager, through its base class; whatever the component
    // itself adds is left as it was.
    static_cast<RaceTrackChain&>(*manager) = file.chain;
    auto* waypoints = root.AddComponent<WaypointsContainer>();
    waypoints->mode = file.waypoints.mode;
    waypoints->preferredNodeIndex = file.waypoints.preferredNodeIndex;
    // A test drive's brake zones come and go with its track model.
    for (const TrackBrakeZoneEntry& z : data->layout.brakeZones) {
      if (z.variant != file.name) continue;
      GameObject* zone = Child(root.transform(), "BrakeZone " + std::to_string(z.interfaceIndex));
      zone->transform().SetPosition(z.position);
      zone->transform().SetRotation(Quaternion::AngleAxis(z.yawDegrees, Vector3::up()));
      auto* box = zone->AddComponent<BoxCollider>();
      box->isTrigger = true;
      box->size = z.size;
      zone->AddComponent<BrakeZone>()->targetSpeed = z.targetSpeed;
    }
  });
}

std::string ReadText(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream text;
  if (ok) text << in.rdbuf();
  return text.str();
}

}  // namespace

// Returns an object even on failure, with the reason in error and the rest only partly filled, so
// error must be tested before anything else is used. One bad chain fails the whole scene.
std::shared_ptr<TrackSceneData> LoadTrackScene(const std::string& dataDir, const std::string& scene) {
  auto data = std::make_shared<TrackSceneData>();
  const std::string layoutPath = dataDir + "/tracks/" + scene + ".json";
  bool readable = false;
  std::string text = ReadText(layoutPath, readable);
  if (!readable) {
    data->error = layoutPath + ": cannot be read";
    return data;
  }
  TrackSceneLayoutResult layout = ParseTrackSceneLayout(text, layoutPath);
  if (!layout.ok) {
    data->error = layout.error;
    return data;
  }
  data->layout = std::move(layout.layout);
  const TrackChainFile* road = nullptr;
  for (const TrackVariantEntry& v : data->layout.variants) {
    TrackChainLoadResult chain = LoadTrackChainFile(dataDir + "/" + v.chain);
    if (!chain.ok) {
      data->error = chain.error;
      return data;
    }
    data->error = CheckStartInterface(v, chain.file.chain.GetInterfaceCount(), layoutPath);
    if (!data->error.empty()) return data;
    // Pushed in layout order with no gaps, so variants[i] and layout.variants[i] describe the same
    // variant; the road lookup and the start lines index both lists with one i.
    data->variants.push_back(std::move(chain.file));
  }
  // Searched only once the list is complete, as a push_back could move the elements and leave road
  // dangling.
  for (size_t i = 0; i < data->variants.size(); ++i)
    if (data->layout.variants[i].name == data->layout.roadVariant) road = &data->variants[i];
  TrackMeshOptions options;
  options.interfacesPerPiece = data->layout.interfacesPerPortion;
  data->pieces = BuildTrackPieces(road->chain, options);
  // Decided by the name in the layout, not by the scene argument: "Coast_Road_new" contains the
  // word and gets a sea, while "Race_Circuit" does not and gets far ground and kerbs.
  data->coast = data->layout.scene.find("Coast") != std::string::npos;
  TrackTerrainOptions land;
  land.sea = data->coast;
  const TrackTerrain terrain(road->chain, data->layout.scenery, land);
  data->grass = terrain.GrassTiles();
  data->rock = terrain.RockTiles();
  data->sand = terrain.SandTiles();
  if (data->coast)
    data->sea = terrain.SeaMesh();
  else
    data->ground = BuildGroundMesh(road->chain, kFarGroundMargin, kFarGroundDrop);
  // Kerbs belong to a race circuit; a public road keeps its plain edge lines.
  if (!data->coast) data->kerbs = BuildKerbMesh(road->chain);
  data->runOff = BuildRunOffMesh(road->chain, data->layout.scenery);
  const TrackVariantEntry* roadEntry = data->layout.FindVariant(data->layout.roadVariant);
  data->grid = BuildGridMesh(road->chain, roadEntry ? roadEntry->startInterface : 0);
  data->portals = BuildTunnelPortals(road->chain, data->layout.scenery);
  for (const TrackSceneryRange& range : data->layout.scenery) {
    Mesh mesh = BuildSceneryMesh(road->chain, range);
    // Kinds other than cliff and tunnel give an empty mesh, as does a range outside the chain, so
    // neither reaches the scenery step.
    if (!mesh.triangles.empty()) data->scenery.emplace_back(range.kind, std::move(mesh));
  }
  data->props = PlaceProps(road->chain, data->layout.scenery, terrain);
  for (const char* name : kTextures) {
    const std::string path = dataDir + "/textures/" + name + ".png";
    // A missing texture leaves its surfaces in their plain colour.
    if (std::ifstream(path)) data->textures.emplace_back(name, ReadPng(path));
  }
  return data;
}

// Expects data whose error is empty: the first step instantiates the road variant's template, and
// later ones index the variants without checking error again. The order of the steps matters,
// since the second adds the TrackMeshes component that the third fetches, and both hang their
// objects under the root made by the first.
void BuildTrackScene(SceneBuild& build, std::shared_ptr<const TrackSceneData> data) {
  // The steps may run over several frames; each finds the scene's root through this.
  auto track = std::make_shared<Ref<GameObject>>();
  auto materials = std::make_shared<SceneMaterials>(data);
  build.AddStep([data, track] {
    GameObject* root = GameObject::Create("Track");
    *track = root;
    // The variant templates, by the names the challenge records use.
    for (size_t i = 0; i < data->variants.size(); ++i) TemplateCatalog::Register(VariantTemplate(data, i));
    // The scene's own track model until a race launch puts the challenge's variant in its place.
    Instantiate(*TemplateCatalog::Find(data->layout.roadVariant));
  });
  build.AddStep([data, track, materials] {
    GameObject* root = track->get();
    if (!root) return;
    // Collects the meshes by the same pointers the renderers hold: road pieces and ground in this
    // step, scenery in the next.
    auto* meshes = root->AddComponent<TrackMeshes>();
    GameObject* roadParent = Child(root->transform(), "Road");
    const MaterialPtr roadMaterial = materials->Of("Road", Color::white(), data->coast ? "road_coast" : "road_circuit");
    const MaterialPtr wallMaterial = materials->Of("Walls", Color::white(), "barrier");
    // A track cut into portion scenes leaves its road and walls to them.
    const bool streamed = AddPortionStreaming(*root, data->layout.scene, roadMaterial, wallMaterial);
    for (const TrackMeshPiece& piece : data->pieces) {
      // When streamed, no piece is made here and the pieces list stays empty; the Road object then
      // gets only kerbs and grid paint from this step.
      if (streamed) break;
      std::string range = std::to_string(piece.firstSection) + "-" + std::to_string(piece.lastSection);
      auto road = std::make_shared<const Mesh>(piece.road);
      auto walls = std::make_shared<const Mesh>(piece.walls);
      GameObject* roadGo = Child(roadParent->transform(), "Road " + range);
      roadGo->tag = "Road";
      AddMesh(*roadGo, road, roadMaterial, true);
      GameObject* wallGo = Child(roadParent->transform(), "Walls " + range);
      wallGo->tag = "RoadSide";
      AddMesh(*wallGo, walls, wallMaterial, true);
      meshes->pieces.push_back({piece.firstSection, piece.lastSection, road, walls});
    }
    AddPart(roadParent->transform(), data->kerbs, "Road", materials->Of("Kerbs", Color::white(), "kerb"), false);
    AddPart(roadParent->transform(), data->grid, "Road", materials->Of("Grid paint", Color::white()), false);
    // The land: a collider wherever a car may leave the road; the far ground and the sea are
    // only seen.
    GameObject* land = Child(root->transform(), "Ground");
    // Rock is lightened: in the low sun of the tracks its texture alone reads as black.
    for (auto [tiles, texture, tint] : {std::tuple{&data->grass, "grass", Color{0.92f, 0.95f, 0.9f, 1}},
                                        {&data->rock, "rock", Color{1.45f, 1.4f, 1.3f, 1}},
                                        {&data->sand, "sand", Color::white()}}) {
      const MaterialPtr material = materials->Of(std::string("Terrain ") + texture, tint, texture);
      for (const Mesh& tile : *tiles)
        if (MeshRenderer* r = AddPart(land->transform(), tile, "Untagged", material, true)) r->castShadows = false;
    }
    AddPart(land->transform(), data->runOff, "RoadSide", materials->Of("Run-off", Color::white(), "gravel"), false);
    // The loader fills either ground or sea, never both, so at most one of this block and the
    // sea's below sets meshes->ground.
    if (MeshRenderer* r = AddPart(land->transform(), data->ground, "Untagged",
                                  materials->Of("Far ground", Color{0.85f, 0.9f, 0.82f, 1}, "grass"), false)) {
      r->castShadows = false;
      meshes->ground = r->mesh;
    }
    const MaterialPtr water = materials->Of("Sea", Color::white(), "water");
    water->smoothness = 0.8f;
    water->SetFloat("_Waves", 0.35f);
    if (MeshRenderer* r = AddPart(land->transform(), data->sea, "Extra", water, false)) {
      r->castShadows = false;
      meshes->ground = r->mesh;
      // The same material the renderer draws with, so the time set by SeaSwell shows on the water.
      r->gameObject().AddComponent<SeaSwell>()->material = water;
    }
  });
  build.AddStep([data, track, materials] {
    GameObject* root = track->get();
    if (!root) return;
    auto* meshes = root->GetComponent<TrackMeshes>();
    GameObject* sceneryParent = Child(root->transform(), "Scenery");
    models::ApplySky(data->coast ? models::SkyLook::Coast : models::SkyLook::Circuit);
    models::BuildSun()->transform().SetParent(&root->transform());
    for (size_t i = 0; i < data->scenery.size(); ++i) {
      const auto& [kind, mesh] = data->scenery[i];
      auto shared = std::make_shared<const Mesh>(mesh);
      GameObject* go = Child(sceneryParent->transform(), mesh.name);
      go->tag = SceneryTag(kind);
      const char* texture = kind == "cliff" ? "rock" : (kind == "tunnel" ? "concrete" : "");
      // Both solid kinds start half a metre outside the road walls, within a car's reach, so they
      // get colliders.
      AddMesh(*go, shared, materials->Of("Scenery " + kind, SceneryColor(kind), texture),
              kind == "tunnel" || kind == "cliff");
      meshes->scenery.push_back(shared);
    }
    AddPart(sceneryParent->transform(), data->portals, "Extra", materials->Of("Portals", Color::white(), "concrete"),
            true);
    // The repeated pieces: one shared mesh and material a kind, so each kind draws instanced.
    std::map<std::string, GameObject*> groups;
    // A group is made for each kind even when the layout places none of it, so the lookup below
    // fails only for a kind that PropKinds does not list.
    for (const models::PropKind& kind : models::PropKinds()) {
      GameObject* group = Child(sceneryParent->transform(), std::string("Props ") + kind.name);
      group->tag = kind.tag;
      groups[kind.name] = group;
    }
    // A material of its own, because emission and glow would otherwise light up each prop sharing
    // it.
    const MaterialPtr lampGlow = materials->Of("Lamps", Color::white());
    lampGlow->emission = Color{1.0f, 0.85f, 0.55f, 1};
    lampGlow->SetFloat("_Glow", 1.5f);
    for (const PropPlacement& p : data->props) {
      MeshPtr mesh = models::PropMesh(p.kind);
      auto group = groups.find(p.kind);
      // Skips a placement whose kind has no mesh or group. Past this point the search below must
      // succeed, as the groups were named from the same list, so kind is not null when it is read.
      if (!mesh || group == groups.end()) continue;
      const models::PropKind* kind = nullptr;
      for (const models::PropKind& k : models::PropKinds())
        if (p.kind == k.name) kind = &k;
      GameObject* go = Child(group->second->transform(), p.kind);
      go->tag = kind->tag;
      go->transform().SetPosition(p.position);
      go->transform().SetRotation(Quaternion::AngleAxis(p.yawDegrees, Vector3::up()));
      go->transform().SetLocalScale(Vector3::one() * p.scale);
      const bool lit = p.kind == "tunnel_light";
      MeshRenderer* r =
          AddMesh(*go, mesh, lit ? lampGlow : materials->Of("Prop " + p.kind, Color::white(), kind->texture), false);
      r->castShadows = !lit && p.kind != "bush";
    }
  });
  build.AddStep([data, track, materials] {
    GameObject* root = track->get();
    if (!root) return;
    // Fallback for a slot that no variant claims: its line is placed at interface 0 of the road
    // variant.
    const RaceTrackChain* road = nullptr;
    for (const TrackChainFile& f : data->variants)
      if (f.name == data->layout.roadVariant) road = &f.chain;
    // Five start lines in the order A (and any other), B, C, D, C reversed.
    GameObject* lines = Child(root->transform(), "StartLines");
    // The position in this array is the layout's startLineIndex, so reordering the names would
    // move variants to the wrong lines.
    const char* slots[5] = {"StartLine_A", "StartLine_B", "StartLine_C", "StartLine_D", "StartLine_CRev"};
    const MeshPtr lineMesh = StartLineMesh();
    const MaterialPtr lineMaterial = materials->Of("Start line", Color::white());
    for (int slot = 0; slot < 5; ++slot) {
      const RaceTrackChain* chain = road;
      int at = 0;
      // The first variant in layout order wins when several share a slot: with indices 0, 0, 1 the
      // second variant has no say in where the line for slot 0 goes.
      for (size_t i = 0; i < data->variants.size(); ++i)
        if (data->layout.variants[i].startLineIndex == slot) {
          chain = &data->variants[i].chain;
          at = data->layout.variants[i].startInterface;
          break;
        }
      GameObject* line = Child(lines->transform(), slots[slot]);
      // The loader checked every start interface; a line without one stays at the origin.
      if (const TrackInterface* start = chain ? chain->GetInterface(at) : nullptr)
        PlaceStartLine(line->transform(), *start);
      AddMesh(*line, lineMesh, lineMaterial, false);
    }
    GameObject* blocks = Child(root->transform(), "Blockers_Race");
    // Each road block becomes two objects with the same pose, a drawn one under Blockers_Race and
    // a solid one here, so either parent can be switched without the other. The index in the names
    // pairs them.
    GameObject* colliders = Child(root->transform(), "BlockersColliderParent");
    // Blocks of one size share a box, so that they are drawn together.
    std::map<std::tuple<float, float, float>, MeshPtr> boxes;
    const MaterialPtr blockMaterial = materials->Of("Road block", Color{0.9f, 0.2f, 0.1f, 1});
    for (size_t i = 0; i < data->layout.roadBlocks.size(); ++i) {
      const TrackRoadBlock& b = data->layout.roadBlocks[i];
      Quaternion yaw = Quaternion::AngleAxis(b.yawDegrees, Vector3::up());
      // Keyed on the exact three lengths, so a block of 4.1 by 1 by 2 does not share with one of 4
      // by 1 by 2. The reference points into the map, so filling it keeps the mesh for the next
      // block.
      MeshPtr& box = boxes[{b.size.x, b.size.y, b.size.z}];
      if (!box) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Road block";
        // Half the size goes in here and the full size into the collider: a 4 by 1 by 2 block
        // passes 2, 0.5, 1 and then 4, 1, 2. The box is centred on zero, so its place comes from
        // the object.
        models::AppendBox(*mesh, Vector3::zero(), b.size * 0.5f, Color::white());
        box = std::move(mesh);
      }
      GameObject* visible = Child(blocks->transform(), "Block " + std::to_string(i));
      visible->transform().SetPosition(b.position);
      visible->transform().SetRotation(yaw);
      AddMesh(*visible, box, blockMaterial, false);
      GameObject* solid = Child(colliders->transform(), "BlockCollider " + std::to_string(i));
      solid->transform().SetPosition(b.position);
      solid->transform().SetRotation(yaw);
      solid->AddComponent<BoxCollider>()->size = b.size;
    }
  });
  // The race session's objects go last: they look up the start lines and road blocks.
  build.AddStep([data] { AddRaceSceneObjects(data->layout); });
}

}  // namespace kestrova
