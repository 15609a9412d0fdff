#include "game/garage/garage_templates.h"

#include "game/core/car_custo.h"
#include "game/core/template_catalog.h"
#include "game/garage/floating_label.h"
#include "game/garage/unlockable_car.h"
#include "game/scenes/models/car_model.h"

namespace kestrova {

namespace {
// The car model under `root`, painted with the car's first paint until its CarCusto repaints it.
models::CarVisual* AddModel(GameObject& root, const CarDefinition& car) {
  models::CarStyle style = models::CarStyle::StandIn(car.ID);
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
