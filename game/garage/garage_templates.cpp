#include "game/garage/garage_templates.h"

#include <map>

#include "game/core/car_custo.h"
#include "game/core/template_catalog.h"
#include "game/garage/floating_label.h"
#include "game/garage/unlockable_car.h"
#include "game/scenes/models/car_model.h"

namespace kestrova {

namespace {
// The stand-in body of each car, drawn when its model file does not load; unknown codes get the
// coupé.
models::CarStyle StyleOf(const std::string& id) {
  static const std::map<std::string, models::CarStyle> styles = {
      {"Q17", {models::CarShape::Coupe, {}, 4.3f, 1.85f, 0.34f}},
      {"RZ64", {models::CarShape::Coupe, {}, 4.1f, 1.80f, 0.33f}},
      {"DRN", {models::CarShape::Coupe, {}, 4.5f, 1.82f, 0.34f}},
      {"Q58", {models::CarShape::Sedan, {}, 4.8f, 1.88f, 0.35f}},
      {"HL5", {models::CarShape::Hatch, {}, 4.0f, 1.75f, 0.32f}},
      {"MIRO", {models::CarShape::Hatch, {}, 3.8f, 1.70f, 0.31f}},
      {"KB2", {models::CarShape::Coupe, {}, 4.6f, 1.95f, 0.36f}},
  };
  auto it = styles.find(id);
  return it == styles.end() ? models::CarStyle{} : it->second;
}

// The car model under `root`, painted with the car's first paint until its CarCusto repaints it.
models::CarVisual* AddModel(GameObject& root, const CarDefinition& car) {
  models::CarStyle style = StyleOf(car.ID);
  if (!car.carPaints.empty()) style.paint = car.carPaints.front().uiColor;
  GameObject* model = models::BuildCarModel(car.ID, style, car.ID + " Model");
  model->transform().SetParent(&root.transform(), false);
  return model->GetComponent<models::CarVisual>();
}

void RegisterIfAbsent(Prefab prefab) {
  if (!TemplateCatalog::Find(prefab.name())) TemplateCatalog::Register(std::move(prefab));
}
}  // namespace

void RegisterGarageTemplates(const std::vector<const CarDefinition*>& cars) {
  for (const CarDefinition* car : cars) {
    if (!car) continue;
    // The showroom models are the garage's own; a preview may come from the ghosts' templates.
    TemplateCatalog::Register(Prefab(car->garagePrefab, [car](GameObject& root) {
      models::CarVisual* visual = AddModel(root, *car);
      auto* custo = root.AddComponent<CarCusto>();
      custo->carDefRef = car;
      custo->mesh = visual ? visual->body() : nullptr;
      custo->materialID = 0;
    }));
    RegisterIfAbsent(Prefab(car->ghostPrefab, [car](GameObject& root) {
      AddModel(root, *car);
      models::ApplyGhostLook(root);
    }));
  }
}

Prefab HiddenBonusCarTemplate(const CarDefinition* bonus) {
  return Prefab("HiddenVelisa", [bonus](GameObject& root) {
    if (!bonus) return;
    models::CarVisual* visual = AddModel(root, *bonus);
    // Under a dark cover until the points unlock it.
    if (visual && visual->body()) {
      auto cover = MakeMaterial("BonusCarCover", {0.05f, 0.05f, 0.06f, 1});
      cover->smoothness = 0.9f;
      visual->body()->SetMaterial(cover);
    }
    auto* custo = root.AddComponent<UnlockableCar>();
    custo->carDefRef = bonus;
    custo->playable = false;
  });
}

Prefab CarLabelTemplate() {
  return Prefab("CarUnlockText", [](GameObject& root) {
    root.tag = CarCusto::kLabelTag;
    root.AddComponent<FloatingLabel>();
  });
}

}  // namespace kestrova
