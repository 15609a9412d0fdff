// The game's cars from their model files: parts as renderers under the model's root, the
// wheels on steering pivots with a spinning child, levels of detail, and the procedural car
// when the file does not load.

#include <map>
#include <memory>

#include "game/scenes/models/car_model.h"
#include "game/scenes/models/car_model_levels.h"
#include "game/scenes/models/model_materials.h"
#include "platform/device/resources.h"
#include "platform/log.h"
#include "platform/models.h"

namespace kestrova::models {

namespace {

struct LoadedCar {
  Model model;
  std::vector<MaterialPtr> materials;  // one per model material, shared by every copy
  MaterialPtr lightsOn;
};

MaterialPtr ToMaterial(const ModelMaterial& m) {
  auto material = std::make_shared<Material>(m.name.empty() ? "Model" : m.name, m.baseColor);
  material->smoothness = 1 - std::clamp(m.roughness, 0.0f, 1.0f);
  material->metallic = std::clamp(m.metallic, 0.0f, 1.0f);
  material->emission = m.emissive;
  material->doubleSided = m.doubleSided;
  if (m.blend) material->blend = BlendMode::Transparent;
  return material;
}

// Each car's file is read once; a refusal is remembered too, so it is logged once.
std::shared_ptr<const LoadedCar> Load(const std::string& carId) {
  static std::map<std::string, std::shared_ptr<const LoadedCar>> cache;
  auto it = cache.find(carId);
  if (it != cache.end()) return it->second;
  std::shared_ptr<LoadedCar> car;
  const std::string path = Resources::PathOf("models/" + carId + ".glb");
  ModelResult r =
      path.empty() ? ModelResult{std::nullopt, "models/" + carId + ".glb: not a valid name"} : LoadModelFile(path);
  if (r.model && r.model->Find("LOD0") < 0) r = {std::nullopt, path + ": no LOD0 node"};
  if (!r.model) {
    Log::Error("Car model of " + carId + " did not load, drawing the simple car: " + r.error);
  } else {
    car = std::make_shared<LoadedCar>();
    car->model = std::move(*r.model);
    for (const ModelMaterial& m : car->model.materials) car->materials.push_back(ToMaterial(m));
    for (std::size_t i = 0; i < car->model.materials.size(); ++i)
      if (car->model.materials[i].name == "RearLight") {
        // Braking lights the rear lamps up well past their glow.
        auto lit = std::make_shared<Material>(*car->materials[i]);
        lit->name = "RearLightBraking";
        lit->color = {1, 0.12f, 0.08f, 1};
        lit->emission = {2.2f, 0.15f, 0.08f, 1};
        car->lightsOn = lit;
      }
  }
  cache[carId] = car;
  return car;
}

}  // namespace

class CarModelAssembly {
 public:
  CarModelAssembly(const LoadedCar& car, const CarStyle& style, GameObject& root)
      : car_(car), style_(style), visual_(*root.AddComponent<CarVisual>()), levels_(*root.AddComponent<CarLevels>()) {
    const Model& m = car_.model;
    lod_[0] = m.Find("LOD0");
    for (int k = 1; k < CarLevels::kLevels; ++k) lod_[static_cast<std::size_t>(k)] = m.Find("LOD" + std::to_string(k));
    for (int child : m.nodes[static_cast<std::size_t>(lod_[0])].children) Place(child, root, {});
  }

 private:
  // The node of the same name path under another level's node, or -1.
  int Follow(int level, const std::vector<std::string>& path) const {
    int at = lod_[static_cast<std::size_t>(level)];
    for (const std::string& name : path) {
      if (at < 0) return -1;
      int next = -1;
      for (int c : car_.model.nodes[static_cast<std::size_t>(at)].children)
        if (car_.model.nodes[static_cast<std::size_t>(c)].name == name) {
          next = c;
          break;
        }
      at = next;
    }
    return at;
  }

  void Place(int index, GameObject& parent, std::vector<std::string> path) {
    const ModelNode& node = car_.model.nodes[static_cast<std::size_t>(index)];
    path.push_back(node.name);
    GameObject* go = GameObject::Create(node.name);
    go->transform().SetParent(&parent.transform(), false);
    go->transform().SetLocalPosition(node.position);
    go->transform().SetLocalRotation(node.rotation);
    go->transform().SetLocalScale(node.scale);
    GameObject* holder = go;
    const int wheel = WheelIndex(node.name);
    if (wheel >= 0) {
      // The pivot steers; its "Tire" child spins with the parts under it.
      holder = GameObject::Create("Tire");
      holder->transform().SetParent(&go->transform(), false);
      visual_.pivots_[static_cast<std::size_t>(wheel)] = go;
      visual_.tires_[static_cast<std::size_t>(wheel)] = holder;
    }
    for (std::size_t p = 0; p < node.primitives.size(); ++p) {
      const ModelPrimitive& prim = node.primitives[p];
      GameObject* target = go;
      if (p > 0) {
        target = GameObject::Create(node.name + " " + std::to_string(p));
        target->transform().SetParent(&go->transform(), false);
      }
      MaterialPtr material = prim.material >= 0 ? car_.materials[static_cast<std::size_t>(prim.material)]
                                                : MakeMaterial("Model", Color::white());
      const bool body = node.name == "Body" && p == 0;
      if (body) material = PaintMaterial(style_.paint);
      auto* r = target->AddComponent<MeshRenderer>(prim.mesh, material);
      if (body) visual_.body_ = r;
      const std::string& mat =
          prim.material >= 0 ? car_.model.materials[static_cast<std::size_t>(prim.material)].name : "";
      // The body and the tyres make the car's shadow; the small parts would only add draws.
      r->castShadows = (body || node.name == "Tyre") && !material->transparent();
      if (mat == "RearLight" && car_.lightsOn) {
        visual_.brakeLights_ = r;
        visual_.lightsOff_ = material;
        visual_.lightsOn_ = car_.lightsOn;
      }
      if (mat == "Rubber" && node.name == "Tyre") visual_.radius_ = prim.mesh->bounds().extents.y;
      std::array<MeshPtr, CarLevels::kLevels> meshes{prim.mesh};
      for (int k = 1; k < CarLevels::kLevels; ++k) {
        const int other = Follow(k, path);
        const auto level = static_cast<std::size_t>(k);
        if (other >= 0 && p < car_.model.nodes[static_cast<std::size_t>(other)].primitives.size())
          meshes[level] = car_.model.nodes[static_cast<std::size_t>(other)].primitives[p].mesh;
        else
          meshes[level] = meshes[level - 1];  // a file without that level keeps the finer one
      }
      // Far away the cabin's inside, the plates and the mirrors are a few pixels: not drawn.
      if (node.name == "Interior" || node.name == "Plates" || node.name == "Mirrors") meshes.back() = nullptr;
      levels_.Add(r, meshes);
    }
    for (int child : node.children) Place(child, *holder, path);
  }

  static int WheelIndex(const std::string& name) {
    static const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i)
      if (name == names[i]) return i;
    return -1;
  }

  const LoadedCar& car_;
  const CarStyle& style_;
  CarVisual& visual_;
  CarLevels& levels_;
  std::array<int, CarLevels::kLevels> lod_{};
};

GameObject* BuildCarModel(const std::string& carId, const CarStyle& style, const std::string& name) {
  std::shared_ptr<const LoadedCar> car = Load(carId);
  if (!car) return BuildCarModel(style, name);
  GameObject* root = GameObject::Create(name);
  CarModelAssembly assembly(*car, style, *root);
  return root;
}

}  // namespace kestrova::models
